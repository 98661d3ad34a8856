#pragma once

// GameMatch3Juicer::JuicerElementsAdder: the juicer's refill. Besides the engine's refill it can
// fill a whole grid so that it holds a number of planted half matches (four cells in a row, three
// of one type and one of another, such that one swap makes a run of three) and no ready run.

#include "base/geometry.h"
#include "minigames/tiles/match3/match3_elements_adder.h"

#include <string>
#include <vector>

namespace GameMatch3Juicer {

// One planted pattern. Points are (column, row), row 0 at the top.
struct HALF_MATCH {
    using Cell = GameMatch3::Match3TypedCell;
    std::vector<Cell> cells; // the odd cell first, then the three others from left to right
    Kit::TPoint<int> firstCell;
    Kit::TPoint<int> lastCell;
    Kit::TPoint<int> oddCell;
};

class JuicerElementsAdder : public GameMatch3::Match3ElementsAdder {
public:
    using GameMatch3::Match3ElementsAdder::Match3ElementsAdder;
    ~JuicerElementsAdder() override = default;

    // Empties `grid` (the planning grid when null; elements are not deleted), plants
    // patternCount stretches of minRun + 1 cells along rows through the segment placer (those it
    // cannot place are left out), fills the rest at random and refills every run that forms
    // (at most 100000 passes). With `drop`, every element then goes to the falling set, column by
    // column from the top, and leaves the grid. `halfMatches`, when given, receives the patterns.
    //
    // Types are drawn from a pool of the table's names: type A leaves the pool, type B stays. A
    // stretch that starts with fewer than two names in the pool refills it from the whole table,
    // so type B never equals type A; a table of fewer than two types plants nothing.
    void fullfillGenerationGrid(int minRun, int patternCount, GameMatch3::Match3Grid* target, bool drop,
                                std::vector<HALF_MATCH>* halfMatches);
};

} // namespace GameMatch3Juicer
