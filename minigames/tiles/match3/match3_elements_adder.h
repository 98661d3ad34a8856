#pragma once

// GameMatch3::Match3ElementsAdder: plans the grid as it will be once everything has landed and
// draws the new elements that fill it so that they make no run of their own.

#include "minigames/tiles/match3/match3_grid.h"

#include <vector>

class GridSwapper;
class Match3ElementTypes;

namespace GameMatch3 {

class Match3FallingElements;
class NewKeyPieceInFalling;

class Match3ElementsAdder {
public:
    Match3ElementsAdder(Match3FallingElements* falling, const Match3ElementTypes* types, Match3Grid* grid,
                        GridSwapper* swapper, NewKeyPieceInFalling* keyPieceAdder);
    virtual ~Match3ElementsAdder() = default;

    // preparePlan, generateNew, handOut.
    virtual void fill();
    // The plan: the grid, the swap pair back in its cells, the falling elements stacked above
    // the first occupied (or swapping, or fading) row of their column; topEmptyRows from it.
    void preparePlan();
    // New elements into the plan's top gaps, each drawn again while it makes a run the plan
    // did not have (a run through its own cell: Match3Grid::inRun). The redraw is bounded: 4 random draws per
    // type, then each type of weight above 0 once in table order; when every one makes a run the last draw
    // stays (the check after landing removes that run like any other).
    void generateNew();
    // The new elements of the plan to the falling set, per column lowest first.
    void handOut();
    // height − falling in the column − in the grid's column, one less in a column of a
    // running swap.
    [[nodiscard]] int newElementsFor(int column) const;

    Match3Grid* grid = nullptr;                    // not owned
    GridSwapper* swapper = nullptr;                // not owned
    Match3FallingElements* falling = nullptr;      // not owned
    const Match3ElementTypes* types = nullptr;     // not owned
    NewKeyPieceInFalling* keyPieceAdder = nullptr; // not owned; this refill does not consult it
    Match3Grid planGrid;                           // shares pointers, owns none
    std::vector<int> topEmptyRows;
};

} // namespace GameMatch3
