// The juicer in the game: the factory's "Match3" creator on the executable's wiring, and
// "Sample Juicer" of data/ played headless through the input queue: the hint button once
// recharged, then a solver with its own swap search plays by clicks and by a drag until every
// glass has left, when the grid stands still and the continue button comes: its press plays the
// level's win and the guide's closing line, then the next level; and a second run ended by the
// skip button, the same way.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "effects/graphic.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory2.h"
#include "game/texts.h"
#include "minigames/tiles/juicer/juicer_board.h"
#include "story/tutorial/tutorial_sequence.h"

#include "base/mersenne_twister.h"
#include "platform/crt_random.h"
#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using GameMatch3Juicer::Match3;
using tbapp_test::GameRunTest;

const std::string kJuicerLevel = "Sample Juicer";

class JuicerRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startSample() {
        auto app = startActiveAtTheMainMenu();
        // The next level on the chain is not built ahead: its board's load would draw from the
        // shared generators on the loading thread while this run plays from its seeds.
        app->nextLevelPreload = false;
        Kit::SeedRand(5);
        platform::SRand(5);
        app->goToLevel(kJuicerLevel, 0);
        runUpdates(
            *app,
            [&] {
                closeWaitingJournal(*app);
                return shown(*app);
            },
            3000);
        EXPECT_TRUE(shown(*app));
        return app;
    }
    static bool shown(TbApp& app) {
        return app.currentLevelName == kJuicerLevel && board(app) != nullptr &&
               app.loadingScreen == nullptr && !app.journalShown && !app.transition;
    }
    static Match3* board(TbApp& app) { return dynamic_cast<Match3*>(app.getCurrentWidget()); }
    static bool atRest(const Match3& b) {
        return b.falling->fallingCount() == 0 && b.remover->empty() && !b.swapper->isRunning() &&
               !b.shuffleRemover->active && !b.swapInProgress;
    }
    static Kit::Point cellPoint(const Match3& b, int x, int y) {
        const Vec2f c = b.gridDrawer->geometry.cellCenter(x, y);
        return {static_cast<int>(c.x), static_cast<int>(c.y)};
    }
    // The player's own search: the first neighbour pair, column by column, whose exchange makes
    // a run.
    static bool findSwap(const Match3& b, int& ax, int& ay, int& bx, int& by) {
        GameMatch3::Match3Grid& cells = *b.grid;
        const auto makesRun = [&](int x0, int y0, int x1, int y1) {
            return !cells.matchesAfterExchange(x0, y0, x1, y1).empty();
        };
        for (int x = 0; x < cells.width; ++x)
            for (int y = 0; y < cells.height; ++y)
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}})
                    if (makesRun(x, y, x + dx, y + dy)) {
                        ax = x;
                        ay = y;
                        bx = x + dx;
                        by = y + dy;
                        return true;
                    }
        return false;
    }
    // A help sequence that runs is closed by clicks, as a player would; the names of those seen
    // are kept.
    void passHelp(TbApp& app, Match3& b) {
        if (b.help() != nullptr && b.help()->isRunning()) {
            helpsSeen.push_back(b.help()->currentName());
            if (b.help()->currentName() == "tut_glassFull") glassFullTip = glassFullHelpPoint(b);
        }
        for (int i = 0; i < 20 && b.help() != nullptr && b.help()->isRunning(); ++i) {
            click(app, 512, 384);
            seconds(app, 0.3f);
        }
    }
    // Whether an element's picture is moved by an effector now (the hint's wiggle).
    static bool wiggling(const Match3& b, const Kit::TPoint<int>& cell) {
        const GameMatch3::Match3Element* e = b.grid->getCell(cell.mX, cell.mY);
        return e != nullptr && e->graphic && !e->graphic->effectorsFinished();
    }
    // The level's line of the statistics file: the first "LevelEnd" after its name.
    static std::string statisticsLine(TbApp& app) {
        const std::string statistics = readFile(app.profiles->getFolder() + "statistics.xml");
        const std::size_t end =
            statistics.find("<LevelEnd ", statistics.find("name=\"" + kJuicerLevel + "\""));
        return end == std::string::npos ? std::string()
                                        : statistics.substr(end, statistics.find('\n', end) - end);
    }

    // Once every glass has left, the continue button slides in and the grid takes no more
    // swaps; the press on the button plays "level_win", then the guide's closing line (the text
    // `closing`: a skipped juicer's does not praise), clicked through, and the chain goes on to
    // the next level with the sample completed.
    void endsByContinue(TbApp& app, Match3& b, const std::string& closing) {
        Kit::Widget* button = b.continueButton();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(stepUntil(
            app, [&] { return button->mVisible; }, 600));
        seconds(app, 1.0f); // its slide
        EXPECT_FALSE(b.isCompletionStarted());
        click(app, cellPoint(b, 3, 3));
        EXPECT_EQ(b.selection->selected, nullptr);
        std::vector<std::string> plays = takePlays(app);
        click(app, centreOf(*button));
        const std::vector<std::string> lines = clickThroughDialog(app, [&] {
            for (const std::string& p : takePlays(app))
                plays.push_back(p);
            closeWaitingJournal(app);
            return app.currentLevelName != kJuicerLevel;
        });
        ASSERT_NE(app.currentLevelName, kJuicerLevel);
        EXPECT_TRUE(played(plays, "level_win"));
        EXPECT_NE(std::find(lines.begin(), lines.end(), app.texts->getText(closing)), lines.end());
        if (closing != "SAMPLE_JUICER_DIALOG_END") {
            EXPECT_EQ(std::find(lines.begin(), lines.end(), app.texts->getText("SAMPLE_JUICER_DIALOG_END")),
                      lines.end());
        }
        EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(kJuicerLevel));
    }

    // The point the first tip of the glass-full help shows its arrow at.
    static Kit::Point glassFullHelpPoint(Match3& b) {
        auto* player = dynamic_cast<TutorialSequence*>(b.help());
        if (player == nullptr) return {-1, -1};
        const int sequence = player->findSequenceIndex("tut_glassFull");
        const auto& groups = player->groups(sequence);
        if (groups.empty() || groups.front()->frames.empty()) return {-1, -1};
        return {groups.front()->frames.front()->x, groups.front()->frames.front()->y};
    }

    std::vector<std::string> helpsSeen;
    std::optional<Kit::Point> glassFullTip;
    // The glasses where the level file stands them (the one that filled leaves afterwards).
    static constexpr int kGlassLeft[3] = {640, 750, 860};
    static constexpr int kGlassTop = 470;
    static constexpr int kGlassHeight = 100;
};

TEST_F(JuicerRun, TheFactorysMatch3BuildsTheJuicer) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    auto game = std::make_unique<LevelFactory2>(app.get(), "./levels.xml");
    std::unique_ptr<BoardInterface> made = game->createLevel(kJuicerLevel);
    auto* juicer = dynamic_cast<Match3*>(made.get());
    ASSERT_NE(juicer, nullptr);
    EXPECT_EQ(juicer->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    EXPECT_EQ(juicer->levelLoadFailure(), "");
    ASSERT_NE(juicer->getLevel(), nullptr);
    EXPECT_NE(juicer->getLevel()->findLayer("cup_front"), nullptr);
    made.reset();
    app->Shutdown();
}

TEST_F(JuicerRun, SolvedByClicksAndADragThenSkipped) {
    auto app = startSample();
    Match3* b = board(*app);
    ASSERT_NE(b, nullptr);
    // The grid is complete before the first frame, with no run and three planted patterns.
    EXPECT_TRUE(b->grid->collectMatches().empty());
    EXPECT_EQ(b->halfMatches.size(), 3u);
    ASSERT_NE(b->juicer, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    seconds(*app, 1.0f);
    EXPECT_TRUE(skip->mDisabled);
    // The goal is written on the wall above the well, clear of the grid and the glasses.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), "Fill the three glasses with juice.");
    const Vec2f gridTopLeft = b->gridDrawer->geometry.cellCenter(0, 0);
    EXPECT_LT(b->goalRect().mY + b->goalRect().mHeight, static_cast<int>(gridTopLeft.y) - 28);
    compareFrame(*app, "juicer_start");

    // The hint button of the default interface, once recharged: its press wiggles the two cells
    // of the best move, with a sparkle on each.
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->mVisible);
    EXPECT_FALSE(hint->isReady());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady() && atRest(*b); }, 3000));
    Kit::TPoint<int> bestA;
    Kit::TPoint<int> bestB;
    ASSERT_TRUE(b->findMove(Match3::MoveMode::Best, bestA, bestB));
    EXPECT_FALSE(wiggling(*b, bestA));
    (void)takePlays(*app);
    click(*app, screenCentre(*hint));
    EXPECT_TRUE(played(takePlays(*app), "hint_minigame"));
    EXPECT_TRUE(wiggling(*b, bestA));
    EXPECT_TRUE(wiggling(*b, bestB));
    EXPECT_EQ(b->hintParticles.size(), 2u);
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    EXPECT_FALSE(hint->isReady());
    seconds(*app, 0.3f);
    compareFrame(*app, "juicer_hint");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->hintParticles.empty(); }, 300));
    EXPECT_FALSE(wiggling(*b, bestA));
    (void)takePlays(*app);

    // The solver plays: two clicks per swap, every fifth swap by a drag.
    std::vector<std::string> plays;
    int swaps = 0;
    while (!b->wasSkipped() && swaps < 300) {
        passHelp(*app, *b);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return atRest(*b) || b->wasSkipped() || b->help()->isRunning(); }, 3000));
        if (b->wasSkipped()) break;
        if (b->help()->isRunning()) continue;
        int ax = 0, ay = 0, bx = 0, by = 0;
        if (!findSwap(*b, ax, ay, bx, by)) {
            seconds(*app, 0.1f);
            continue;
        }
        const Kit::Point from = cellPoint(*b, ax, ay);
        const Kit::Point to = cellPoint(*b, bx, by);
        if (swaps % 5 == 4) {
            click(*app, from.mX, from.mY);
            b->MouseDrag(to.mX, to.mY);
        } else {
            click(*app, from.mX, from.mY);
            click(*app, to.mX, to.mY);
        }
        ++swaps;
        seconds(*app, 0.05f);
        for (const std::string& p : takePlays(*app))
            plays.push_back(p);
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->wasSkipped(); }, 6000));
    for (const std::string& p : takePlays(*app))
        plays.push_back(p);
    EXPECT_TRUE(played(plays, "mixer_run"));
    EXPECT_TRUE(played(plays, "juice_glass"));
    EXPECT_TRUE(played(plays, "glass_complete"));
    EXPECT_EQ(
        std::count_if(plays.begin(), plays.end(),
                      [](const std::string& p) { return p.find("game_complete") != std::string::npos; }),
        1);
    EXPECT_TRUE(b->juicer->allGlassesGone());
    // The first full glass asked for its help through the board's help player.
    EXPECT_NE(std::find(helpsSeen.begin(), helpsSeen.end(), "tut_glassFull"), helpsSeen.end());
    // Its arrow points at a glass, on its left edge halfway down, not at the wall.
    ASSERT_TRUE(glassFullTip.has_value());
    EXPECT_NE(std::find(std::begin(kGlassLeft), std::end(kGlassLeft), glassFullTip->mX), std::end(kGlassLeft))
        << glassFullTip->mX;
    EXPECT_EQ(glassFullTip->mY, kGlassTop + kGlassHeight / 2);

    endsByContinue(*app, *b, "SAMPLE_JUICER_DIALOG_END");
    const std::string record = statisticsLine(*app);
    EXPECT_NE(record.find("result=\"1\""), std::string::npos) << record;
    EXPECT_NE(record.find("hints_used=\"1\""), std::string::npos) << record;

    // Again, ended by the skip button once it has recharged (20 s of playable time).
    app->goToLevel(kJuicerLevel, 0);
    runUpdates(
        *app,
        [&] {
            closeWaitingJournal(*app);
            return shown(*app);
        },
        3000);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady(); }, 4000));
    (void)takePlays(*app);
    const Kit::Point at = centreOf(*skip);
    click(*app, at.mX, at.mY);
    EXPECT_TRUE(b->isSkipPressed());
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_FLOAT_EQ(b->juicer->animationTimeScale, 0.5f);
    // Every glass fills at twenty times the speed and leaves in half the time; no help comes.
    bool helpRan = false;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            helpRan = helpRan || b->help()->isRunning();
            return b->wasSkipped();
        },
        2000));
    EXPECT_FALSE(helpRan);
    EXPECT_TRUE(b->juicer->allGlassesGone());
    endsByContinue(*app, *b, "SAMPLE_JUICER_DIALOG_SKIPPED");
    app->Shutdown();
}

} // namespace
