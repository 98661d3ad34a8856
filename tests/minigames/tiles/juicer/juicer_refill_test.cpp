// The half-match refill: planted patterns, the random fill with repair, the drop after a reshuffle.

#include "minigames/tiles/juicer/juicer_elements_adder.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using GameMatch3::Match3Grid;
using GameMatch3Juicer::HALF_MATCH;

namespace {

constexpr int kTop = 100;
constexpr int kCell = 50;

class Quiet : public GameMatch3::Match3FallingElementsHandler, public GameMatch3::Match3RemoverHandler {
public:
    void onAllFallen() override {}
    void onAllRemoved() override {}
    void onKeyPieceReleased(GameMatch3::KeyPiece*) override {}
    void onElementRemoved(GameMatch3::Match3Element*) override {}
};

// The machines the juicer board wires around its grid, on a table of `typeCount` types
// "a", "b", … without pictures.
struct Rig {
    Rig(int width, int height, int typeCount, const XmlNode& selectionNode)
        : grid(width, height), gridDrawer(0, kTop, kCell, kCell, nullptr), swapper(&grid, 0.3f, nullptr),
          selection(selectionNode, &types, &gridDrawer), remover(0.3f, &gridDrawer, &quiet),
          falling(&grid, &gridDrawer, &selection, &swapper, &remover, &quiet, kTop - 60, 1000, 2000, 100),
          adder(&falling, &types, &grid, &swapper, nullptr) {
        for (int i = 0; i < typeCount; ++i)
            types.add(std::string(1, static_cast<char>('a' + i)), 1);
    }
    ~Rig() {
        GameMatch3::deleteGridElements(grid, &swapper);
        // The planning grid shares or holds elements only while a test left it so.
    }
    void seed(std::uint32_t s) {
        platform::SRand(s);
        Kit::SeedRand(s);
    }

    Match3ElementTypes types;
    Match3Grid grid;
    Quiet quiet;
    GameMatch3::Match3GridDrawer gridDrawer;
    GridSwapper swapper;
    GameMatch3::Match3Selection selection;
    GameMatch3::Match3Remover remover;
    GameMatch3::Match3FallingElements falling;
    GameMatch3Juicer::JuicerElementsAdder adder;
};

class JuicerRefillTest : public match3_test::Match3Test {
protected:
    XmlNode selectionNode() { return element(R"(<Selection width="50" height="50"/>)", "Selection"); }
};

std::string typeAt(const Match3Grid& grid, int x, int y) {
    const GameMatch3::Match3Element* e = grid.getCell(x, y);
    return e != nullptr ? e->type : std::string("<none>");
}

bool full(const Match3Grid& grid) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (grid.getCell(x, y) == nullptr) return false;
    return true;
}

// The pattern's shape: four cells on one row from firstCell to lastCell, the odd cell (second or
// third) listed first with type B, the others left to right with type A != B. When all four still
// hold their types, swapping the odd cell with the end beyond its partner makes a run of three.
void checkPattern(Match3Grid& grid, const HALF_MATCH& p) {
    ASSERT_EQ(p.cells.size(), 4u);
    EXPECT_EQ(p.firstCell.mY, p.lastCell.mY);
    EXPECT_EQ(p.lastCell.mX - p.firstCell.mX, 3);
    EXPECT_TRUE(p.oddCell.mX == p.firstCell.mX + 1 || p.oddCell.mX == p.firstCell.mX + 2);
    EXPECT_EQ(p.cells[0].column, p.oddCell.mX);
    const std::string b = p.cells[0].type;
    const std::string a = p.cells[1].type;
    EXPECT_NE(a, b);
    int x = p.firstCell.mX;
    for (std::size_t i = 1; i < 4; ++i, ++x) {
        if (x == p.oddCell.mX) ++x;
        EXPECT_EQ(p.cells[i].column, x);
        EXPECT_EQ(p.cells[i].row, p.firstCell.mY);
        EXPECT_EQ(p.cells[i].type, a);
    }
    bool intact = true;
    for (const HALF_MATCH::Cell& c : p.cells)
        intact = intact && typeAt(grid, c.column, c.row) == c.type;
    if (!intact) return;
    const int partner = p.oddCell.mX == p.firstCell.mX + 1 ? p.firstCell.mX : p.lastCell.mX;
    const int y = p.oddCell.mY;
    GameMatch3::Match3Element* odd = grid.getCell(p.oddCell.mX, y);
    GameMatch3::Match3Element* end = grid.getCell(partner, y);
    grid.setCell(p.oddCell.mX, y, end);
    grid.setCell(partner, y, odd);
    EXPECT_GE(grid.collectMatches().size(), 3u);
    grid.setCell(p.oddCell.mX, y, odd);
    grid.setCell(partner, y, end);
}

TEST_F(JuicerRefillTest, FirstFillPlantsPatternsAndLeavesNoRun) {
    struct Case {
        const char* name;
        int typeCount, patterns;
        std::size_t expected;
    };
    const Case cases[] = {
        {"six types", 6, 3, 3},
        {"five types: the A types differ", 5, 3, 3},
        // The pool is down to one name at the third stretch and starts afresh.
        {"as many types as patterns", 3, 3, 3},
        {"no patterns", 6, 0, 0},
        {"one type plants nothing", 1, 3, 0},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            Rig rig(7, 7, c.typeCount, selectionNode());
            rig.seed(seed);
            std::vector<HALF_MATCH> patterns(2); // emptied first
            rig.adder.fullfillGenerationGrid(3, c.patterns, &rig.grid, false, &patterns);
            EXPECT_TRUE(full(rig.grid));
            EXPECT_EQ(patterns.size(), c.expected);
            if (c.typeCount > 1) {
                EXPECT_TRUE(rig.grid.collectMatches().empty());
            }
            std::set<std::string> typesA;
            for (const HALF_MATCH& p : patterns) {
                checkPattern(rig.grid, p);
                typesA.insert(p.cells[1].type);
            }
            if (c.typeCount == 5) {
                EXPECT_EQ(typesA.size(), 3u);
            }
            EXPECT_EQ(rig.falling.fallingCount(), 0);
        }
    }
}

TEST_F(JuicerRefillTest, StretchesThatDoNotFitAreLeftOut) {
    Rig rig(4, 2, 6, selectionNode());
    rig.seed(5);
    std::vector<HALF_MATCH> patterns;
    rig.adder.fullfillGenerationGrid(3, 3, &rig.grid, false, &patterns);
    EXPECT_EQ(patterns.size(), 2u);
    EXPECT_TRUE(full(rig.grid));
    // A count from a level file far beyond the grid: one stretch per row of 4, nothing sized by
    // the count itself. The fill takes an emptied grid (the elements are the caller's).
    GameMatch3::deleteGridElements(rig.grid, &rig.swapper);
    rig.adder.fullfillGenerationGrid(3, 2000000000, &rig.grid, false, &patterns);
    EXPECT_EQ(patterns.size(), 2u);
    EXPECT_TRUE(full(rig.grid));
}

// The reshuffle: the planning grid, dropped. The same seeds without the drop give the plan, so
// each column's falling list holds the plan's column top row first, and once landed the grid is
// the plan upside down: rows stay whole and no run appears.
TEST_F(JuicerRefillTest, ReshuffleDropsWholeRowsIntoTheFallingSet) {
    Rig rig(7, 7, 6, selectionNode());
    rig.seed(11);
    rig.adder.fullfillGenerationGrid(3, 3, nullptr, false, nullptr);
    std::vector<std::string> plan = letters(rig.adder.planGrid);
    GameMatch3::deleteGridElements(rig.adder.planGrid, nullptr);

    rig.seed(11);
    rig.adder.fullfillGenerationGrid(3, 3, nullptr, true, nullptr);
    EXPECT_EQ(rig.falling.fallingCount(), 49);
    EXPECT_EQ(letters(rig.adder.planGrid), std::vector<std::string>(7, "......."));
    EXPECT_EQ(letters(rig.grid), std::vector<std::string>(7, "......."));
    for (int x = 0; x < 7; ++x) {
        const auto& column = rig.falling.fallingColumns[static_cast<std::size_t>(x)];
        ASSERT_EQ(column.size(), 7u);
        for (std::size_t j = 0; j < 7; ++j)
            EXPECT_EQ(column[j]->element->type[0], plan[j][static_cast<std::size_t>(x)]) << x << "," << j;
    }
    for (int tick = 0; tick < 3000 && rig.falling.fallingCount() > 0; ++tick)
        rig.falling.update(0.01f);
    std::reverse(plan.begin(), plan.end());
    EXPECT_EQ(letters(rig.grid), plan);
    EXPECT_TRUE(rig.grid.collectMatches().empty());
}

} // namespace
