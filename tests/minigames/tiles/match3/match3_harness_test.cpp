// The engine played whole through the harness on the sample level: seeded generators, a
// scripted player, the grid full at every rest, one shuffle, every piece home, and frames
// compared with reviewed pictures.

#include "render/images/image_lib.h"
#include "swrender/sw_tri.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"
#include "tools/match3_sim/match3_harness.h"
#include "tools/match3_sim/scripted_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kSample = "minigames/match3/sample_many.xml";
// The sample is laid out over the whole screen.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class Match3HarnessTest : public match3_test::Match3Test {
protected:
    void SetUp() override {
        Match3Test::SetUp();
        SWTri_InitDrawFuncs();
        Kit::SeedRand(1);
        platform::SRand(1);
    }
    // The 1024 × 768 screen on the simulator's slate background against the reviewed picture
    // tests/data/match3/<name>.png (QUENDAL_UPDATE_REFERENCES writes it instead). A channel may
    // round by a step or two between build types and a few particle edges may differ more; no
    // more than that.
    static void compareFrame(match3sim::Match3Harness& harness, const std::string& name) {
        match3_test::Canvas canvas(kWidth, kHeight);
        std::fill(canvas.image->GetBits(), canvas.image->GetBits() + kWidth * kHeight, 0xFF262A36u);
        canvas.image->CommitBits();
        harness.draw(&canvas.g);
        const std::string path = std::string(TEST_DATA_DIR) + "/match3/" + name + ".png";
        ImageLib::Image frame(kWidth, kHeight);
        std::copy(canvas.image->GetBits(), canvas.image->GetBits() + frame.mBits.size(), frame.mBits.begin());
        if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            EXPECT_TRUE(ImageLib::WritePNGImage(path, frame)) << path;
            return;
        }
        const auto reference = ImageLib::ReadPNG(path);
        ASSERT_NE(reference, nullptr) << path;
        ASSERT_EQ(reference->GetWidth(), kWidth);
        ASSERT_EQ(reference->GetHeight(), kHeight);
        int differing = 0;
        for (std::size_t i = 0; i < frame.mBits.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8) {
                const int got = static_cast<int>((frame.mBits[i] >> shift) & 0xFFu);
                const int want = static_cast<int>((reference->GetBits()[i] >> shift) & 0xFFu);
                if (std::abs(got - want) > 3) {
                    ++differing;
                    break;
                }
            }
        EXPECT_LE(differing, 200) << name;
    }
};

} // namespace

TEST_F(Match3HarnessTest, TheSampleIsPlayedUntilEveryPieceIsHome) {
    match3sim::Match3Harness harness(kSample);
    ASSERT_EQ(harness.grid->width, 8);
    ASSERT_EQ(harness.types.types.size(), 6u);
    // The initial fill: a full grid without runs and no piece yet.
    EXPECT_EQ(harness.elementCount(), 64);
    EXPECT_TRUE(harness.grid->collectMatches().empty());
    EXPECT_EQ(harness.keyPieces->waitingPieces.size(), 4u);

    match3sim::ScriptedPlayer player;
    const std::set<int> frames = {1, 60, 160};
    while (!player.finished(harness) && player.ticks < 60000) {
        player.step(harness);
        if (frames.count(player.ticks) != 0)
            compareFrame(harness, "run_tick_" + std::to_string(player.ticks));
    }
    ASSERT_TRUE(player.finished(harness)) << player.ticks << " ticks";
    EXPECT_GT(player.moves, 4);
    ASSERT_FALSE(player.restCounts.empty());
    for (std::size_t i = 0; i < player.restCounts.size(); ++i)
        EXPECT_EQ(player.restCounts[i], 64) << "rest " << i;
    // The shuffle midway sent the resting piece back and refilled the whole grid from above.
    EXPECT_TRUE(player.shuffled);
    EXPECT_EQ(harness.shufflesDone, 1);
    EXPECT_EQ(player.waitingAfterShuffle, player.waitingBeforeShuffle + 1);
    EXPECT_EQ(harness.piecesPlaced, 5);
    for (const auto& piece : harness.keyPieces->allPieces) {
        EXPECT_EQ(piece->graphic->mLeftTop, Vec2f(piece->endX, piece->endY));
        EXPECT_EQ(piece->graphic->mXScale, 1.0f);
    }
    // The tick after the last landing turns the flight's sound down.
    harness.update();
    EXPECT_EQ(mApp->mSounds->getVolume("object_fly"), 0.0f);
}

TEST_F(Match3HarnessTest, ASelectedElementLeavingPlayIsDeselectedFirst) {
    match3sim::Match3Harness harness(kSample);
    // Matched: the board's match handler clears the selection before the element fades.
    GameMatch3::Match3Element* picked = harness.grid->getCell(3, 3);
    harness.click(static_cast<int>(harness.cellCenter(3, 3).x), static_cast<int>(harness.cellCenter(3, 3).y));
    ASSERT_EQ(harness.selection->selected, picked);
    harness.onMatch(3, 3, picked);
    EXPECT_EQ(harness.selection->selected, nullptr);
    ASSERT_TRUE(picked->particles);
    EXPECT_TRUE(picked->particles->isStopped());
    match3_test::Canvas canvas(kWidth, kHeight);
    for (int i = 0; i < 40; ++i) {
        harness.update();
        harness.draw(&canvas.g);
    }
    // Flown away: the shuffle clears it too.
    for (int i = 0; i < 400 && !harness.isAtRest(); ++i)
        harness.update();
    ASSERT_TRUE(harness.isAtRest());
    GameMatch3::Match3Element* second = harness.grid->getCell(0, 0);
    harness.click(static_cast<int>(harness.cellCenter(0, 0).x), static_cast<int>(harness.cellCenter(0, 0).y));
    ASSERT_EQ(harness.selection->selected, second);
    ASSERT_TRUE(harness.requestShuffle());
    EXPECT_EQ(harness.selection->selected, nullptr);
    for (int i = 0; i < 120; ++i) {
        harness.update();
        harness.draw(&canvas.g);
    }
    EXPECT_EQ(harness.shufflesDone, 1);
}

TEST_F(Match3HarnessTest, ClicksSelectSwapAndMissAsTheBoardsDo) {
    match3sim::Match3Harness harness(kSample);
    const auto clickCell = [&](int column, int row) {
        const Vec2f at = harness.cellCenter(column, row);
        harness.click(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    harness.click(208 - 10, 120); // 10 pixels left of the grid: column −1, nothing
    EXPECT_EQ(harness.selection->selected, nullptr);
    clickCell(2, 2);
    clickCell(2, 2); // the selected one again: deselected
    EXPECT_EQ(harness.selection->selected, nullptr);
    clickCell(2, 2);
    clickCell(5, 5); // not a neighbour: only the selection goes
    EXPECT_EQ(harness.selection->selected, nullptr);
    EXPECT_FALSE(harness.swapper->isRunning());
    // A swap that makes no run goes there and back.
    match3sim::Swap swap;
    bool found = false;
    for (int x = 0; x + 1 < 8 && !found; ++x)
        for (int y = 0; y < 8 && !found; ++y) {
            GameMatch3::Match3Grid& grid = *harness.grid;
            GameMatch3::Match3Element* a = grid.getCell(x, y);
            GameMatch3::Match3Element* b = grid.getCell(x + 1, y);
            grid.setCell(x, y, b);
            grid.setCell(x + 1, y, a);
            found = grid.collectMatches().empty();
            grid.setCell(x, y, a);
            grid.setCell(x + 1, y, b);
            if (found) swap = {x, y, x + 1, y};
        }
    ASSERT_TRUE(found);
    GameMatch3::Match3Element* a = harness.grid->getCell(swap.columnA, swap.rowA);
    clickCell(swap.columnA, swap.rowA);
    clickCell(swap.columnB, swap.rowB);
    EXPECT_TRUE(harness.swapper->isRunning());
    EXPECT_EQ(harness.selection->selected, nullptr);
    for (int i = 0; i < 100; ++i)
        harness.update();
    EXPECT_EQ(harness.grid->getCell(swap.columnA, swap.rowA), a);
    EXPECT_EQ(harness.swapper->undoFirst, nullptr);
    EXPECT_EQ(harness.matched, 0);
}

TEST_F(Match3HarnessTest, ALevelWithoutAPlayableGridHasNothingToPlay) {
    writeFile("bad.xml", R"(<Element type="a" coeff="1" path="m3/a.png" width="40" height="40"/>
        <Grid width="65" height="8" x="0" y="0"/><KeyPieces max_at_a_time="1"><piece path="m3/b.png"/></KeyPieces>)");
    match3sim::Match3Harness harness("bad.xml");
    EXPECT_EQ(harness.grid->width, 0);
    EXPECT_EQ(harness.gridDrawer->geometry.cellWidth, 1);
    match3sim::ScriptedPlayer player;
    match3_test::Canvas canvas;
    for (int i = 0; i < 50; ++i) {
        player.step(harness);
        harness.draw(&canvas.g);
    }
    EXPECT_EQ(player.moves, 0);

    // A file without types leaves every cell empty.
    writeFile("none.xml", R"(<Grid width="3" height="3" cel_width="10" cel_height="10"/>)");
    match3sim::Match3Harness empty("none.xml");
    EXPECT_EQ(empty.elementCount(), 0);
    EXPECT_TRUE(empty.requestShuffle());
    for (int i = 0; i < 200; ++i)
        empty.update();
    EXPECT_EQ(empty.elementCount(), 0);
}
