// Falling and refill: gravity, landing, delays, the refill plan and its new elements.

#include "minigames/tiles/match3/match3_elements_adder.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GameMatch3::Match3Element;
using GameMatch3::Match3Grid;

namespace {

// y of row 0's top edge. Row r starts at kTop + r · kCell, so row 4 is at 300.
constexpr int kTop = 100;
constexpr int kCell = 50;

// Listens to both the falling set and the remover, but records just the moments when everything
// has landed.
class Recorder : public GameMatch3::Match3FallingElementsHandler, public GameMatch3::Match3RemoverHandler {
public:
    void onAllFallen() override { fallenAt.push_back(step); }
    void onAllRemoved() override {}
    void onKeyPieceReleased(GameMatch3::KeyPiece*) override {}
    void onElementRemoved(Match3Element*) override {}
    std::vector<int> fallenAt;
    // Advanced by Rig::settle() alone; a test that calls falling.update() directly leaves it as it
    // was.
    int step = 0;
};

// The machines a board wires around one grid; the grid's elements are deleted with it.
struct Rig {
    // With the default speeds, in pixels per second, an element moves 1 pixel in its first 0.01 s
    // tick and gains 10 in speed with each tick. fallFromY defaults to 40, which is 60 pixels
    // above the grid and so more than one cell.
    Rig(Match3Grid& grid, const Match3ElementTypes& types, const XmlNode& selectionNode,
        float initialSpeed = 100, float maxSpeed = 2000, float acceleration = 1000,
        float fallFromY = kTop - 60)
        : grid(grid), gridDrawer(0, kTop, kCell, kCell, types.drawer), swapper(&grid, 0.3f, nullptr),
          selection(selectionNode, &types, &gridDrawer), remover(0.3f, &gridDrawer, &recorder),
          falling(&grid, &gridDrawer, &selection, &swapper, &remover, &recorder, fallFromY, acceleration,
                  maxSpeed, initialSpeed),
          adder(&falling, &types, &grid, &swapper, nullptr) {}
    // Runs before the members are destroyed, so the swapper is still alive when it is passed. The
    // grid itself belongs to the fixture and outlives the rig.
    ~Rig() { GameMatch3::deleteGridElements(grid, &swapper); }
    // Every row of every column from the bottom up, then the start delays, as a board does
    // after a removal.
    void dropAll() {
        // Bottom up matters: makeFall() needs a free cell below, and that cell becomes free when
        // the element under it has started to fall. From the top down, a stack above a hole would
        // lose just its lowest element.
        for (int x = 0; x < grid.width; ++x)
            for (int y = grid.height - 1; y >= 0; --y)
                falling.makeFall(x, y);
        // Comes last, because a delay depends on the element's place in its finished column.
        falling.setStartDelays();
    }
    // Ticks of 0.01 s until nothing falls (at most limit).
    int settle(int limit = 2000) {
        int ticks = 0;
        // The limit of 2000 ticks, or 20 s, keeps a test from hanging when an element does not
        // land.
        while (falling.fallingCount() > 0 && ticks < limit) {
            // Counted before update(), so a landing reported from inside it is recorded under the
            // same number that settle() returns.
            ++recorder.step;
            falling.update(0.01f);
            ++ticks;
        }
        return ticks;
    }
    // Heights in the order of the falling column, which after dropAll() is lowest element first.
    std::vector<float> ys(int column) const {
        std::vector<float> out;
        for (const auto& holder : falling.fallingColumns[static_cast<std::size_t>(column)])
            out.push_back(holder->y);
        return out;
    }
    std::vector<float> delays(int column) const {
        std::vector<float> out;
        for (const auto& holder : falling.fallingColumns[static_cast<std::size_t>(column)])
            out.push_back(holder->delay);
        return out;
    }

    // Members are built in this order, and the later ones receive pointers to the earlier ones:
    // falling needs the drawer, swapper, selection, remover and recorder, and adder needs falling.
    // Keep the order when adding a member.
    Match3Grid& grid;
    Recorder recorder;
    GameMatch3::Match3GridDrawer gridDrawer;
    GridSwapper swapper;
    GameMatch3::Match3Selection selection;
    GameMatch3::Match3Remover remover;
    GameMatch3::Match3FallingElements falling;
    GameMatch3::Match3ElementsAdder adder;
};

class Match3FallingTest : public match3_test::Match3Test {
protected:
    XmlNode selectionNode() {
        // The particle child gives a selected element its sparkle, which the selection test looks
        // for.
        return element(
            R"(<Selection path="m3/a.png" width="50" height="50"><selection_particle path="ps/fountain.ps"/></Selection>)",
            "Selection");
    }
    // Removes the element of the cell from the grid and deletes it.
    static void knockOut(Match3Grid& grid, int x, int y) {
        // Takes ownership first, and the cell is cleared before gone deletes the element at the
        // end of the scope, so the grid is not left pointing at a deleted one.
        std::unique_ptr<Match3Element> gone(grid.getCell(x, y));
        grid.setCell(x, y, nullptr);
    }
};

} // namespace

TEST_F(Match3FallingTest, AColumnRefillsFromTheHolesUp) {
    Match3Grid& grid = gridFrom({"a", "b", "c", "a", "b", "c", "a", "b"});
    Rig rig(grid, mTypes, selectionNode());
    (void)mApp->takeSounds();
    // Empties rows 5 to 7, leaving a, b, c, a, b in rows 0 to 4 with three holes under them.
    for (int y = 5; y < 8; ++y)
        knockOut(grid, 0, y);
    rig.dropAll();
    // Five fall, lowest first, each starting 0.1 s after the one below.
    EXPECT_EQ(rig.delays(0), (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
    // Rows 4 down to 0 at 100 + 50 · row; starting to fall does not move an element by itself.
    EXPECT_EQ(rig.ys(0), (std::vector<float>{300, 250, 200, 150, 100}));
    // Falling elements leave the grid. The planner must therefore count them as well: 8 rows less
    // 5 falling gives the 3 new ones, not 8.
    EXPECT_EQ(grid.countInColumn(0), 0);
    EXPECT_EQ(rig.adder.newElementsFor(0), 3);
    rig.adder.fill();
    const std::vector<float> ys = rig.ys(0);
    ASSERT_EQ(ys.size(), 8u);
    // New holders are appended behind the five old ones, at indexes 5 to 7. Keeping them at least
    // a cell apart prevents overlap during the fall.
    for (std::size_t j = 5; j < 8; ++j) {
        EXPECT_LE(ys[j], static_cast<float>(kTop - 60)) << j; // at fallFromY or higher
        EXPECT_LE(ys[j], ys[j - 1] - kCell) << j;             // a cell above the one below
    }
    const int ticks = rig.settle();
    EXPECT_EQ(grid.countInColumn(0), 8);
    EXPECT_EQ(rig.recorder.fallenAt, std::vector<int>{ticks}); // once, in the step of the last landing
    EXPECT_EQ(soundsNaming("play collide").size(), 8u);
    // The five old ones kept their order under the new ones.
    EXPECT_EQ(letters(grid)[3] + letters(grid)[4] + letters(grid)[5] + letters(grid)[6] + letters(grid)[7],
              "abcab");
    // Landing has to update the element's own row along with the cell it is stored in.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(grid.getCell(0, y)->row, y);
    // A later step with nothing falling tells nobody.
    rig.falling.update(0.01f);
    EXPECT_EQ(rig.recorder.fallenAt.size(), 1u);
}

TEST_F(Match3FallingTest, ARefillOfFivePlaysCollideFiveTimesAndTheSoundLivesWithTheSet) {
    Match3Grid& grid = gridFrom({".", ".", ".", ".", ".", "a", "b", "c"});
    {
        Rig rig(grid, mTypes, selectionNode());
        // The sound is registered while a falling set exists and is gone again once the rig's
        // scope closes, as the last check shows.
        EXPECT_EQ(mApp->mSounds->pathOf("collide"), "sounds/collide.ogg");
        (void)mApp->takeSounds();
        // No dropAll() is needed: the three old elements already rest on the bottom rows, so just
        // the five new ones land and sound.
        rig.adder.fill();
        EXPECT_EQ(rig.falling.fallingCount(), 5);
        rig.settle();
        EXPECT_EQ(soundsNaming("play collide").size(), 5u);
        EXPECT_EQ(grid.countInColumn(0), 8);
    }
    EXPECT_EQ(mApp->mSounds->pathOf("collide"), "");
}

TEST_F(Match3FallingTest, TheBottomRowNeverFallsAndAFallNeedsAFreeCellBelow) {
    Match3Grid& grid = gridFrom({"a", "b", ".", "c"});
    Rig rig(grid, mTypes, selectionNode());
    rig.falling.makeFall(0, 3); // the bottom row
    rig.falling.makeFall(0, 0); // (0, 1) is taken
    rig.falling.makeFall(0, 2); // empty cell
    // A column or row outside the grid is ignored.
    rig.falling.makeFall(-1, 0);
    rig.falling.makeFall(0, 4);
    EXPECT_EQ(rig.falling.fallingCount(), 0);
    // Row 1 qualifies, since row 2 below it is empty.
    rig.falling.makeFall(0, 1);
    EXPECT_EQ(rig.falling.fallingCount(), 1);
}

TEST_F(Match3FallingTest, AnElementLandsAboveACellBeingRemoved) {
    Match3Grid& grid = gridFrom({"a", ".", "b"});
    Rig rig(grid, mTypes, selectionNode());
    Match3Element* fading = grid.getCell(0, 2);
    // The cell is emptied before the remover takes ownership. From here on the grid shows a hole
    // in row 2, and just the remover knows that an element is still fading there.
    grid.setCell(0, 2, nullptr);
    rig.remover.add(std::unique_ptr<Match3Element>(fading));
    rig.falling.makeFall(0, 0);
    (void)mApp->takeSounds();
    // settle() ticks the falling set and not the remover, so the removal stays in progress for the
    // whole fall and the element has to stop in row 1.
    rig.settle();
    EXPECT_EQ(letters(grid), (std::vector<std::string>{".", "a", "."}));
    EXPECT_EQ(soundsNaming("play collide").size(), 1u);
}

TEST_F(Match3FallingTest, ADelayedHolderWhoseCellBelowIsTakenLandsAtOnce) {
    Match3Grid& grid = gridFrom({"a", ".", "b"});
    Rig rig(grid, mTypes, selectionNode());
    rig.falling.makeFall(0, 0);
    // Set by hand, since a single makeFall() without setStartDelays() leaves nothing to wait for.
    rig.falling.fallingColumns[0][0]->delay = 0.5f;
    place(grid, 0, 1, "c");
    // A single tick of 0.01 s, far less than the delay, so the landing cannot come from the delay
    // running out. The element goes back to row 0, where it started.
    rig.falling.update(0.01f);
    EXPECT_EQ(rig.falling.fallingCount(), 0);
    EXPECT_EQ(letters(grid), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(rig.recorder.fallenAt.size(), 1u);
}

TEST_F(Match3FallingTest, SpeedGrowsPerTickAndAnInitialSpeedAboveTheMaximumIsCut) {
    struct Case {
        const char* name;
        float initial, max, acceleration;
        float y1, speed1, y2;
    };
    // Each tick moves first and changes the speed afterwards. Growing: 100 · 0.01 moves 1 pixel,
    // the speed becomes 110, and the next tick moves 1.1. Capped: 110 is cut to 105, so the second
    // move is 1.05. In the last case the first tick still moves 5 pixels at 500, and from then on
    // the cut speed of 300 moves 3.
    const Case cases[] = {
        {"growing", 100, 2000, 1000, kTop + 1.0f, 110, kTop + 2.1f},
        {"capped", 100, 105, 1000, kTop + 1.0f, 105, kTop + 2.05f},
        {"initial above max", 500, 300, 1000, kTop + 5.0f, 300, kTop + 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match3Grid& grid = gridFrom({"a", ".", ".", ".", ".", "b"});
        Rig rig(grid, mTypes, selectionNode(), c.initial, c.max, c.acceleration);
        rig.falling.makeFall(0, 0);
        // The reference stays valid because the free rows below keep the element falling through
        // both ticks.
        auto& holder = *rig.falling.fallingColumns[0][0];
        rig.falling.update(0.01f);
        EXPECT_NEAR(holder.y, c.y1, 1e-3);
        EXPECT_NEAR(holder.speed, c.speed1, 1e-3);
        rig.falling.update(0.01f);
        EXPECT_NEAR(holder.y, c.y2, 1e-3);
    }
}

TEST_F(Match3FallingTest, AFallLongerThanTheRowsLeftEndsInTheBottomRow) {
    // 50 pixels a tick: from row 0 past the bottom of a four-row column in one step.
    Match3Grid& grid = gridFrom({"a", ".", ".", "."});
    Rig rig(grid, mTypes, selectionNode(), 5000, 5000, 0);
    rig.falling.makeFall(0, 0);
    // Placed at 200, the top of row 2. One tick of 5000 · 0.01 = 50 pixels takes it to 250, the
    // level of the bottom row, where it has to land.
    rig.falling.fallingColumns[0][0]->y = kTop + 2 * kCell;
    rig.falling.update(0.01f);
    EXPECT_EQ(letters(grid), (std::vector<std::string>{".", ".", ".", "a"}));
    EXPECT_EQ(grid.getCell(0, 3)->row, 3);
}

TEST_F(Match3FallingTest, RowsAboveTheGridAreNegative) {
    Match3Grid& grid = gridFrom({".", "."});
    struct Case {
        float y;
        int row;
    };
    // Half a pixel above the grid is already row −1, so the result is not simply rounded towards
    // zero. Exactly one cell height above, at y = 50, counts as row −2.
    const Case cases[] = {
        {kTop - 1.0f, -1},         {kTop, 0},          {kTop + 0.5f, 0},         {kTop - 0.5f, -1},
        {kTop - kCell + 1.0f, -1}, {kTop - kCell, -2}, {kTop + kCell - 1.0f, 0}, {kTop + kCell, 1}};
    for (const Case& c : cases) {
        // The case's y is passed as fallFromY, which is where the first new element of an empty
        // column starts.
        Rig rig(grid, mTypes, selectionNode(), 100, 2000, 1000, c.y);
        rig.falling.addNewElement(0, mTypes.createElement("a"));
        EXPECT_EQ(rig.falling.rowOf(0, 0), c.row) << c.y;
        rig.falling.clearAll();
    }
    // A column outside the grid deletes the element (the sanitizer's leak check sees it).
    Rig rig(grid, mTypes, selectionNode());
    rig.falling.addNewElement(1, mTypes.createElement("a"));
    rig.falling.addNewElement(-1, mTypes.createElement("a"));
    EXPECT_EQ(rig.falling.fallingCount(), 0);
}

TEST_F(Match3FallingTest, ASelectedElementThatStartsToFallLosesItsFrameButKeepsItsDyingSparkle) {
    Match3Grid& grid = gridFrom({"a", "."});
    Rig rig(grid, mTypes, selectionNode());
    // Remains valid after makeFall(): the element passes to the falling set and is not deleted.
    Match3Element* picked = grid.getCell(0, 0);
    rig.selection.select(picked);
    ASSERT_TRUE(picked->particles);
    rig.falling.makeFall(0, 0);
    EXPECT_EQ(rig.selection.selected, nullptr);
    ASSERT_TRUE(picked->particles);
    // Stopped but still attached, so the sparks already in the air can burn out while the element
    // falls.
    EXPECT_TRUE(picked->particles->isStopped());
}

TEST_F(Match3FallingTest, ARunningSwapInTheColumnPlansOneElementFewer) {
    struct Case {
        const char* name;
        int ax, ay, bx, by;
    };
    // Column 0 has one hole, at the top, and the others are full. The horizontal swap involves
    // columns 0 and 1, the vertical one two cells of column 0.
    const Case cases[] = {{"horizontal", 0, 2, 1, 2}, {"vertical", 0, 2, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match3Grid& grid = gridFrom({".bc", "abc", "cab", "bca"});
        Rig rig(grid, mTypes, selectionNode());
        EXPECT_EQ(rig.adder.newElementsFor(0), 1);
        rig.swapper.start(c.ax, c.ay, c.bx, c.by);
        ASSERT_TRUE(rig.swapper.isRunning());
        rig.adder.fill();
        // The elements being swapped still count for their columns, so column 0 gets the one
        // element for its real hole and column 1 gets none.
        EXPECT_EQ(rig.falling.fallingColumns[0].size(), 1u);
        EXPECT_EQ(rig.falling.fallingColumns[1].size(), 0u);
        // Each entry is the lowest row of the empty stretch at the top of the plan, or −1 for a
        // column that needs nothing.
        EXPECT_EQ(rig.adder.topEmptyRows, (std::vector<int>{0, -1, -1}));
    }
}

TEST_F(Match3FallingTest, FallingElementsArePlannedAboveTheFirstOccupiedRow) {
    Match3Grid& grid = gridFrom({"a", "b", ".", ".", "c"});
    Rig rig(grid, mTypes, selectionNode());
    rig.dropAll();
    rig.adder.preparePlan();
    // The plan shows where things will end up: a and b, still falling, already stand in rows 2 and
    // 3 on top of the resting c. The lowest empty row is then 1, which means two new elements, for
    // rows 0 and 1.
    EXPECT_EQ(letters(rig.adder.planGrid), (std::vector<std::string>{".", ".", "a", "b", "c"}));
    EXPECT_EQ(rig.adder.topEmptyRows, std::vector<int>{1});
    EXPECT_EQ(rig.adder.newElementsFor(0), 2);
}

TEST_F(Match3FallingTest, TheRefillNeverAddsARunThePlanDidNotHave) {
    Match3ElementTypes six;
    for (const char* type : {"a", "b", "c", "d", "e", "f"})
        six.add(type, 1);
    // Makes the last type, "f", half as likely as the others, so unequal weights are covered too.
    six.weights[5] = 0.5f;
    // Each seed gives a different random grid, and the trace names the seed that failed.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Kit::SeedRand(seed);
        platform::SRand(seed);
        Match3Grid& grid = gridFrom(
            {"........", "........", "........", "........", "........", "........", "........", "........"});
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (platform::Rand() % 3 != 0) {
                    Match3Element* element = six.createRandomElement().release();
                    element->column = x;
                    element->row = y;
                    grid.setCell(x, y, element);
                }
        Rig rig(grid, six, selectionNode());
        rig.dropAll();
        // The refill is run in separate steps here rather than through fill(), so that the plan
        // can be inspected before and after the new elements are put into it.
        rig.adder.preparePlan();
        // May be above zero, as the random elements can already line up once they have fallen. The
        // refill is answerable just for runs it adds, so the count is compared with this one and
        // not with 0.
        const int before = rig.adder.planGrid.findMatches(nullptr);
        rig.adder.generateNew();
        EXPECT_EQ(rig.adder.planGrid.findMatches(nullptr), before);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                EXPECT_NE(rig.adder.planGrid.getCell(x, y), nullptr);
        // Passes the planned elements to the falling set; until then they exist in the plan alone.
        rig.adder.handOut();
        rig.settle();
        // Samples the two outer columns: 8 elements in each make 16.
        EXPECT_EQ(grid.countInColumn(0) + grid.countInColumn(7), 16);
    }
}

TEST_F(Match3FallingTest, ACellThatEveryTypeWouldTurnIntoARunIsStillFilled) {
    Match3ElementTypes two;
    two.add("a", 1);
    two.add("b", 1);
    // Whatever comes into the top-left cell completes a row of b or a column of a.
    Match3Grid& grid = gridFrom({".bb", "acc", "acc"});
    Rig rig(grid, two, selectionNode());
    // With no harmless type left, the search still has to end and leave an element in the cell.
    rig.adder.fill();
    EXPECT_EQ(rig.falling.fallingCount(), 1);
    rig.settle();
    ASSERT_NE(grid.getCell(0, 0), nullptr);
    EXPECT_EQ(grid.getCell(0, 0)->type, "b"); // each type tried once in table order; the last stays
}

TEST_F(Match3FallingTest, AForcedRunInOneCellDoesNotMakeTheRestOfTheRefillGiveUp) {
    Match3ElementTypes two;
    two.add("a", 1);
    two.add("b", 1);
    // The top-left cell is forced into a run, as above; the top-right one takes "a" freely,
    // while "b" would complete the column of b below it.
    Match3Grid& grid = gridFrom({".bbc.", "accab", "accab"});
    Rig rig(grid, two, selectionNode());
    rig.adder.fill();
    // One new element for each of the two holes in the top row.
    EXPECT_EQ(rig.falling.fallingCount(), 2);
    rig.settle();
    ASSERT_NE(grid.getCell(0, 0), nullptr);
    ASSERT_NE(grid.getCell(4, 0), nullptr);
    EXPECT_EQ(grid.getCell(0, 0)->type, "b");
    // Shows that the search starts afresh for each cell: had the failure in column 0 carried over,
    // this corner could have kept a "b" and completed its column.
    EXPECT_EQ(grid.getCell(4, 0)->type, "a");
}
