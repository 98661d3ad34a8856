// "Sample Maze" of data/ played headless on the executable's wiring, through the input queue:
// built by the factory's "Maze" creator, the view centred on the start cell and the minimap
// showing only it; the hint once recharged (two steps towards the exit, blinking for five
// seconds; a second press changes nothing); the clicks of a way the test computes from the
// loaded maze, each within the click's reach and on the screen, the party walking with its
// footsteps and uncovering the minimap until it stops in the exit; the continue button and the
// next level, the guide praising the way out. Then again, skipped where the party stands: the
// guide's closing line then leaves the labyrinth without a word of praise.

#include "tests/app/maze_way.h"
#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/texts.h"
#include "minigames/puzzles/maze/maze_board.h"
#include "render/images/memory_image.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sequence.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using GameMaze::Maze;
using GameMaze::MazeBoard;
using tbapp_test::GameRunTest;

constexpr const char* kMazeLevel = "Sample Maze";
constexpr int kCell = Maze::kCellSize;
using maze_way::CellPos;

class MazeRun : public GameRunTest {
protected:
    static MazeBoard* board(TbApp& app) { return dynamic_cast<MazeBoard*>(app.getCurrentWidget()); }
    static int mapAlpha(Maze& m, CellPos cell) {
        Kit::MemoryImage* map = m.minimapImage();
        const int mc = m.minimapCellSize();
        const int x = 1 + cell.first * mc + mc / 2;
        const int y = 1 + cell.second * mc + mc / 2;
        return static_cast<int>(map->GetBits()[static_cast<std::size_t>(y) * map->mWidth + x] >> 24);
    }
    // The press on the continue button ("level_win"), then the text of the guide's closing line
    // as the player reads it: its bubble on the screen, typed whole. "" when none comes.
    std::string continueToTheClosingLine(TbApp& app, FourStateButton* cont) {
        if (cont == nullptr) return {};
        (void)takePlays(app);
        click(app, screenCentre(*cont));
        EXPECT_TRUE(played(takePlays(app), "level_win"));
        const auto bubble = [&]() -> DialogFrameDiag* {
            auto* shown = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
            auto* player = shown != nullptr ? dynamic_cast<DialogSequence*>(shown->dialogs()) : nullptr;
            if (player == nullptr || !player->isShowing() || player->bubbles().empty()) return nullptr;
            DialogFrameDiag* last = player->bubbles().back().get();
            return last->mParent != nullptr && last->mVisible && !last->isTyping() ? last : nullptr;
        };
        if (!waitUntil(app, [&] { return bubble() != nullptr; })) return {};
        (void)drawFrame(app);
        return bubble()->mDialogLines;
    }
};

TEST_F(MazeRun, TheHintAndTheClicksWalkThePartyOutThenTheSkipEndsIt) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, kMazeLevel);
    // --- 1. the factory's board; the view on the start cell, the minimap showing only it ---
    MazeBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    // The goal, from the level's story file, written where the puzzle leaves room.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), "Lead the party through the labyrinth to its exit.");
    EXPECT_EQ(b->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    Maze& m = b->maze();
    ASSERT_TRUE(m.isLoaded());
    EXPECT_EQ(m.width(), 4);
    EXPECT_EQ(m.height(), 4);
    EXPECT_EQ(m.partyX(), m.startColumn() * kCell + kCell / 2);
    EXPECT_EQ(m.partyY(), m.startRow() * kCell + kCell / 2);
    const CellPos start{m.startColumn(), m.startRow()};
    ASSERT_NE(m.minimapImage(), nullptr);
    EXPECT_EQ(mapAlpha(m, start), 255);
    for (int r = 0; r < m.height(); ++r) {
        for (int c = 0; c < m.width(); ++c) {
            if (CellPos(c, r) != start) {
                EXPECT_EQ(mapAlpha(m, {c, r}), 0) << c << ", " << r;
            }
        }
    }
    // The soft edge: three pixels right of the start square, 255 less three tenths.
    {
        Kit::MemoryImage* map = m.minimapImage();
        const int mc = m.minimapCellSize();
        const int x = 1 + (start.first + 1) * mc + 3;
        const int y = 1 + start.second * mc + mc / 2;
        EXPECT_EQ(static_cast<int>(map->GetBits()[static_cast<std::size_t>(y) * map->mWidth + x] >> 24),
                  255 - 76);
    }
    ASSERT_EQ(m.party()->heroes.size(), 2u);
    compareFrame(*app, "maze_start");

    // --- 2. the hint once recharged: two steps towards the exit, for five seconds ---
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 3000));
    const std::vector<CellPos> way = maze_way::wayToTheExit(m);
    ASSERT_GE(way.size(), 3u);
    (void)takePlays(*app);
    click(*app, screenCentre(*hint));
    EXPECT_TRUE(played(takePlays(*app), "hint_minigame"));
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    ASSERT_FALSE(b->hintPath().empty());
    EXPECT_EQ(b->hintPath().back().endX, way[1].first * kCell + kCell / 2);
    EXPECT_EQ(b->hintPath().back().endY, way[1].second * kCell + kCell / 2);
    EXPECT_NEAR(b->hintTimer(), MazeBoard::kHintDuration, 0.02f);
    // A second press while it shows changes nothing.
    click(*app, screenCentre(*hint));
    EXPECT_FALSE(played(takePlays(*app), "hint_minigame"));
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    seconds(*app, 0.5f);
    compareFrame(*app, "maze_hint");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->hintPath().empty(); }, 500));
    EXPECT_LT(b->hintTimer(), 0.0f);

    // --- 3. the clicks along the way: footsteps, the minimap uncovered, the stop in the exit ---
    std::size_t at = 0;
    bool pictured = false;
    while (!b->wasSkipped()) {
        const CellPos party{m.partyColumn(), m.partyRow()};
        at = maze_way::nextClick(way, at, party);
        ASSERT_LT(at, way.size());
        ASSERT_NE(way[at], party);
        (void)takePlays(*app);
        click(*app, maze_way::onScreen(m, way[at]));
        ASSERT_FALSE(m.moveQueue().empty()) << way[at].first << ", " << way[at].second;
        EXPECT_TRUE(played(takePlays(*app), "maze_steps"));
        if (!pictured && at > 0) {
            seconds(*app, 0.6f);
            compareFrame(*app, "maze_mid_walk");
            // The view has scrolled, walls run under the lower band: the goal's lines stand on
            // their own plate there, its edge columns in the plate's colour (181A22, give or take
            // the rounding of the colour) whatever lies below.
            {
                const Kit::Rect goal = b->goalRect();
                EXPECT_TRUE(b->hasGoalPlate());
                const platform::Frame& frame = drawFrame(*app);
                const auto onPlate = [](std::uint32_t p) {
                    const int channels[3] = {0x18, 0x1A, 0x22};
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(static_cast<int>((p >> (16 - 8 * c)) & 0xFFu) - channels[c]) > 1)
                            return false;
                    return true;
                };
                int off = 0;
                for (int y = goal.mY; y < goal.mY + goal.mHeight; ++y)
                    for (int x : {goal.mX, goal.mX + goal.mWidth - 1})
                        off += onPlate(frame.pixels[static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(frame.width) +
                                                    static_cast<std::size_t>(x)])
                                   ? 0
                                   : 1;
                EXPECT_EQ(off, 0);
            }
            pictured = true;
        }
        ASSERT_TRUE(stepUntil(
            *app, [&] { return m.moveQueue().empty(); }, 1500));
        EXPECT_EQ(CellPos(m.partyColumn(), m.partyRow()), way[at]);
        tbapp_test::stepGame(*app, 0);
    }
    EXPECT_EQ(CellPos(m.partyColumn(), m.partyRow()), CellPos(m.exitColumn(), m.exitRow()));
    EXPECT_TRUE(m.cell(start.first, start.second).revealed);
    for (const CellPos& c : way) {
        EXPECT_TRUE(m.cell(c.first, c.second).revealed) << c.first << ", " << c.second;
        EXPECT_EQ(mapAlpha(m, c), 255);
    }
    // The guide praises the way out.
    EXPECT_EQ(continueToTheClosingLine(*app, continueShown(*app, *b)),
              app->texts->getText("SAMPLE_MAZE_DIALOG_END"));
    leaveForTheNextLevel(*app, kMazeLevel);

    // --- 4. again, skipped once the skip has recharged: the party stays where it stands ---
    enterLevelAlone(*app, kMazeLevel);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 2300));
    const int x = b->maze().partyX();
    const int y = b->maze().partyY();
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_TRUE(b->wasSkipped());
    FourStateButton* cont = continueShown(*app, *b);
    EXPECT_EQ(b->maze().partyX(), x);
    EXPECT_EQ(b->maze().partyY(), y);
    // Nobody found the exit: the closing line leaves the labyrinth without praise.
    const std::string closing = continueToTheClosingLine(*app, cont);
    EXPECT_EQ(closing, app->texts->getText("SAMPLE_MAZE_DIALOG_SKIPPED"));
    EXPECT_NE(closing, app->texts->getText("SAMPLE_MAZE_DIALOG_END"));
    leaveForTheNextLevel(*app, kMazeLevel);
}

} // namespace
