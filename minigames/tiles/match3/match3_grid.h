#pragma once

// GameMatch3::Match3Grid: the grid of match-3 elements with its run finder, which detects rows
// and columns of three or more equal elements. Also the grid's size as a level gives it and
// the one helper that deletes what a grid still holds when its owner goes, and the questions the
// boards ask of a grid (the moves it offers, whether planted cells are still intact).

#include "base/geometry.h"
#include "minigames/tiles/match3/grid.h"
#include "minigames/tiles/match3/match3_element.h"

#include <string>
#include <unordered_set>
#include <vector>

class GridSwapper;
class XmlNode;

namespace GameMatch3 {

class Match3MatchHandler {
public:
    virtual void onMatch(int column, int row, Match3Element* element) = 0;

protected:
    ~Match3MatchHandler() = default;
};

// One possible swap: the two cells, and whether the element the search moved is of the special type.
struct CandidateMove {
    Kit::TPoint<int> first;
    Kit::TPoint<int> second;
    bool movesSpecial = false;
};

// A cell that should hold an element of a type.
struct Match3TypedCell {
    std::string type;
    int column = 0;
    int row = 0;
};

class Match3Grid : public Grid<Match3Element> {
public:
    using Grid<Match3Element>::Grid;
    ~Match3Grid() override = default;

    // Four scans, (1, 0), (−1, 0), (0, 1), (0, −1), from every cell column by column, each
    // listing a whole run of at least three equal types once, in the order first reached.
    // The handler (may be null) hears every listed element after the list is complete, so it
    // may empty cells. Answers the number listed.
    int findMatches(Match3MatchHandler* handler);
    // The list alone, in the same order.
    [[nodiscard]] std::vector<Match3Element*> collectMatches() const;
    // A row or column of at least three equal types passes through the cell (false for an
    // empty one). Only such a run can list an element that was just put in an empty cell, so
    // this tells whether that element grew findMatches' count without scanning the grid.
    [[nodiscard]] bool inRun(int x, int y) const;
    // The list an exchange of two cells would make; the grid is left as it was. Empty when
    // either cell is empty or outside the grid.
    [[nodiscard]] std::vector<Match3Element*> matchesAfterExchange(int ax, int ay, int bx, int by);

    // The elements the grid holds.
    [[nodiscard]] int elementCount() const;
    // The run an element moved into `moving` would stand in, counted along one axis: 0 without
    // an element there, else 1 plus, on each side, sideX[0] when it holds the element's type
    // and then sideX[1] when it does too (1 to 5). The sides are the cells in the order counted.
    [[nodiscard]] int runLength(Kit::TPoint<int> moving, const Kit::TPoint<int> sideA[2],
                                const Kit::TPoint<int> sideB[2]) const;
    // Every neighbour swap after which the moved element stands in a run of exactly `length`
    // (counted by runLength along the axis across the swap, then along the swap), cells column
    // by column, rows top down, the vertical pair before the horizontal one; movesSpecial when
    // the moved element is of `specialType`.
    [[nodiscard]] std::vector<CandidateMove> candidateMoves(int length, const std::string& specialType) const;
    // Every cell holds an element of its type (false for no cells).
    [[nodiscard]] bool holdsTypes(const std::vector<Match3TypedCell>& cells) const;
};

// The scan of one run from one cell in one direction.
class Match3Matcher {
public:
    Match3Matcher(const Match3Grid* grid, int x, int y, int dx, int dy, int minLength = 3)
        : grid(grid), x(x), y(y), dx(dx), dy(dy), minLength(minLength) {}
    virtual ~Match3Matcher() = default;
    // Appends the elements of the run (those not listed yet) when it is at least minLength.
    void collectRun(std::vector<Match3Element*>& list) const;
    // The same, with `listed` holding what the list holds (kept so): a grid of few types lists
    // most of its cells, and searching the list for each would make a scan quadratic in them.
    void collectRun(std::vector<Match3Element*>& list,
                    std::unordered_set<const Match3Element*>& listed) const;

    const Match3Grid* grid;
    int x;
    int y;
    int dx;
    int dy;
    int minLength;
};

// Both present, different, and side by side in a row or a column (no diagonals).
[[nodiscard]] bool areAdjacent(const Match3Element* a, const Match3Element* b);

// The largest grid side a level may ask for.
inline constexpr int kMaxGridSide = 64;

// "width" and "height" of a "Grid" element, each accepted from 1 to kMaxGridSide; anything
// else gives 0 × 0 (one log line), a grid with nothing to play.
void readGridSize(const XmlNode& gridNode, int& width, int& height);

// Deletes every element the grid holds and, when a swap runs, the two elements it lifted out
// of the grid (held by nobody else), and empties both. For the board's real grid only, never
// for a planning grid, which shares the real grid's pointers.
void deleteGridElements(Match3Grid& grid, GridSwapper* swapper);

} // namespace GameMatch3
