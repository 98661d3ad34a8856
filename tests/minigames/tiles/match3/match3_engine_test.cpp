// The questions the boards ask of a grid, and the engine's point-to-cell lookup.

#include "minigames/tiles/match3/match3_engine.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GameMatch3::CandidateMove;
using GameMatch3::Match3Grid;

namespace {

// Adds nothing to Match3Test but gives these tests their own suite name. Grids are written as rows
// of letters, one letter for the type of each element and a dot for an empty cell, with column 0
// on the left and row 0 on top.
class Match3GridQuestionsTest : public match3_test::Match3Test {};

// "c,r-c,r" per move, a '*' when the moved element is of the special type, moves separated by
// spaces.
std::string describe(const std::vector<CandidateMove>& moves) {
    // The moves are joined in the order given, so comparing the text also checks the order in
    // which the grid lists them. A swap of (2, 0) and (3, 0) that moves a special element reads
    // "2,0-3,0*".
    std::string out;
    for (const CandidateMove& m : moves) {
        if (!out.empty()) out += ' ';
        out += std::to_string(m.first.mX) + "," + std::to_string(m.first.mY) + "-" +
               std::to_string(m.second.mX) + "," + std::to_string(m.second.mY) + (m.movesSpecial ? "*" : "");
    }
    return out;
}

} // namespace

TEST_F(Match3GridQuestionsTest, MovesToARunOfThreeAndTheElementCount) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* special;
        const char* moves;
        int elements;
    };
    // In "aaba" swapping the last two cells gives "aaab". In "aab" over "bba" one vertical swap
    // completes a row of a and a row of b, so the same pair is listed once for each moved element,
    // and the b carries the star. In "aabaa" the b can go either way: "abaaa" or "aaaba".
    const Case cases[] = {
        {"no move", {"abc"}, "c", "", 3},
        {"an empty cell moves nothing", {"a.b"}, "c", "", 2},
        {"the odd one out swapped with the last", {"aaba"}, "c", "2,0-3,0", 4},
        {"the moved element is special", {"ccac"}, "c", "2,0-3,0*", 4},
        {"in a column", {"a", "a", "b", "a"}, "c", "0,2-0,3", 4},
        {"both ends of one pair, across rows", {"aab", "bba"}, "b", "2,0-2,1 2,0-2,1*", 6},
        {"from either side, leftmost pair first", {"aabaa"}, "c", "1,0-2,0 2,0-3,0", 5},
        {"an empty grid", {}, "c", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match3Grid& grid = gridFrom(c.rows);
        // The 3 is the run length a swap has to reach.
        EXPECT_EQ(describe(grid.candidateMoves(3, c.special)), c.moves);
        EXPECT_EQ(grid.elementCount(), c.elements);
    }
}

TEST_F(Match3GridQuestionsTest, PlantedCellsAreIntactWhileEachHoldsItsType) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<GameMatch3::Match3TypedCell> cells;
        bool intact;
    };
    // Cells are written as type, column, row. In the second case column 3 holds a b, not an a. In
    // the fourth the first cell matches, so the answer rests on column 4, one past the last
    // column. An empty list counts as not intact, although no cell contradicts it.
    const Case cases[] = {
        {"every cell of its type", {"abab"}, {{"b", 1, 0}, {"a", 0, 0}, {"a", 2, 0}}, true},
        {"one of another type", {"abab"}, {{"b", 1, 0}, {"a", 0, 0}, {"a", 3, 0}}, false},
        {"one empty", {"a.ab"}, {{"b", 1, 0}, {"a", 0, 0}}, false},
        {"one outside the grid", {"abab"}, {{"a", 0, 0}, {"a", 4, 0}}, false},
        {"no cells", {"abab"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridFrom(c.rows).holdsTypes(c.cells), c.intact);
    }
}

namespace {

// The engine with nothing added: a shuffle's end refills.
class PlainEngine final : public GameMatch3::Match3Engine {
public:
    void onShuffleDone() override { onAllRemoved(); }
};

} // namespace

TEST_F(Match3GridQuestionsTest, AScreenPointNamesTheCellUnderIt) {
    XmlDocument level;
    // The element types and the grid are joined into one level text, because buildGrid() is handed
    // the whole document.
    ASSERT_TRUE(level.loadFromText(
        std::string(match3_test::kElementsXml) +
            R"(<Grid width="3" height="2" x="100" y="50" cel_width="40" cel_height="30"/>)",
        "level.xml"));
    PlainEngine engine;
    engine.buildGrid(level);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            // The grid stores plain pointers, so the element is released from its unique_ptr
            // before it goes into a cell. Column and row are set by hand, as the checks at the end
            // read them back.
            GameMatch3::Match3Element* e = mTypes.createElement("a").release();
            e->column = x;
            e->row = y;
            engine.grid->setCell(x, y, e);
        }
    struct Case {
        int x;
        int y;
        int column; // −1: no element
        int row;
    };
    // The cells cover x from 100 to 219 and y from 50 to 109, with the right and bottom edges
    // excluded: 220 already misses. At x = 99 the offset of −1 divided by 40 truncates to 0, so a
    // plain division would wrongly name column 0. The two extreme x values guard the offset
    // arithmetic against overflow, and the smallest int is written as a difference because its
    // digits alone do not fit an int.
    const Case cases[] = {
        {100, 50, 0, 0},
        {139, 79, 0, 0},
        {140, 80, 1, 1},
        {219, 109, 2, 1},
        {220, 50, -1, 0},
        {99, 50, -1, 0},
        {100, 49, -1, 0},
        {60, 50, -1, 0},
        {100, 20, -1, 0},
        {2147483647, 50, -1, 0},
        {-2147483647 - 1, 50, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        GameMatch3::Match3Element* e = engine.elementAt(c.x, c.y);
        // A negative column marks a miss, and the row of such a case is not looked at.
        if (c.column < 0) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->column, c.column);
            EXPECT_EQ(e->row, c.row);
        }
    }
}
