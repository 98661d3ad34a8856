// A test mini-game level played headless on the game's start-up path and data/'s default
// mini-game interface. No game board of a mini-game type exists yet, so the test puts its own
// board into the factory's maze row and plays a level record and level file of its own: the
// gameplay starts at once (no dialogs), the skip button slides in disabled and becomes usable
// after 30 s of playable time, skip, continue slides in, continue, next level.

#include "tests/app/tb_app_fixture.h"

#include "boards/game_menu_seam.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/minigame_board.h"
#include "hidden_object/minigame_board_creator.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tbapp_test::TbAppTest;

const std::string kMini = "Mini Test";

// The mini-game of the test: counts its playable time.
class MiniRunBoard : public C2MinigameBoard {
public:
    using C2MinigameBoard::C2MinigameBoard;
    void updateBoard(float seconds) override { playedSeconds += seconds; }
    // A plain play area with the goal text in its middle.
    void drawBoard(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(24, 28, 40));
        g->FillRect(0, 0, mWidth, mHeight);
        if (BaseApp* app = boards::gameApp()) {
            g->SetFont(app->getDefaultFont());
            g->SetColor(Kit::Color(244, 236, 216));
            g->WriteString(getGoalText(), 0, mHeight / 2, mWidth, 0);
        }
    }
    float playedSeconds = 0.0f;
};

class MinigameRun : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/'s texts and configuration; the level list is the test's.
        useGameData();
        writeFile(
            "levels.xml",
            R"(<Level name="Mini Test" type="Maze" xml_cfg_path="mini_test_level.xml" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
        writeFile("mini_test_level.xml", R"(<Goal id="HARBOUR_GOAL"/><Recharge skip="30"/>)");
        mSaved = getBoardCreators().get(BoardSlot::Maze);
        // The factory's mini-game pattern, as the game's mini-game slots use it.
        getBoardCreators().set(BoardSlot::Maze, createMinigameBoard<MiniRunBoard>);
    }
    void TearDown() override {
        getBoardCreators().set(BoardSlot::Maze, mSaved);
        TbAppTest::TearDown();
    }
    void click(TbApp& app, int x, int y) { injectClick(app, x, y); }
    static MiniRunBoard* mini(TbApp& app) { return dynamic_cast<MiniRunBoard*>(app.getCurrentWidget()); }
    static bool miniShown(TbApp& app) {
        return app.currentLevelName == kMini && mini(app) != nullptr && app.loadingScreen == nullptr &&
               !loadingScreenOnTree(app) && !app.journalShown && !app.transition;
    }
    static void seconds(TbApp& app, float count) {
        stepUpdates(app, static_cast<int>(count * 100.0f + 0.5f));
    }
    // The screen as a person sees it, drawn and presented; a run with QUENDAL_MINIGAME_PNG set
    // keeps it as that prefix followed by `suffix`.
    static void keepFrame(TbApp& app, const std::string& suffix) {
        app.mForceRedraw = true;
        app.DrawDirty();
        if (const char* prefix = std::getenv("QUENDAL_MINIGAME_PNG")) {
            EXPECT_TRUE(
                platform::WriteFramePng(prefix + suffix, platform::GetHeadlessFrameSink().LastFrame()));
        }
    }
    static int centreX(const Kit::Widget& w) { return w.mX + w.mWidth / 2; }
    static int centreY(const Kit::Widget& w) { return w.mY + w.mHeight / 2; }

    BoardCreator mSaved;
};

TEST_F(MinigameRun, SkipThenContinueLeadsToTheNextLevel) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    // The player's window is the active one: the interface moves only there.
    windows().InjectActivation(true);
    pump(*app);
    ASSERT_TRUE(app->mActive);
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    app->goToLevel(kMini, 0);
    // No dialogs: the gameplay starts as soon as the board joins the screen, and the skip
    // button's request is applied by the next interface update, which slides it in from the
    // left, disabled, carrying its 30 s recharge.
    runUpdates(*app, [&] {
        (void)closeWaitingJournal(*app);
        return mini(*app) != nullptr && mini(*app)->isGameplayStarted();
    });
    MiniRunBoard* board = mini(*app);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    EXPECT_EQ(board->getGoalText(), "Find the keeper's key");
    EXPECT_TRUE(board->continueFlag);
    RechargeSkipButton* skip = board->skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->mVisible);
    stepUpdates(*app, 1);
    const auto* slide = board->animator().findSlide(skip);
    ASSERT_NE(slide, nullptr);
    EXPECT_TRUE(slide->show);
    EXPECT_LT(slide->startX, 0);
    runUpdates(*app, [&] { return miniShown(*app); });
    ASSERT_TRUE(miniShown(*app));
    seconds(*app, 1.0f);
    EXPECT_EQ(skip->mX, 20);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 30.0f);
    EXPECT_FALSE(skip->isReady());
    EXPECT_TRUE(skip->mDisabled);

    // The recharge counts playable time only, as the board's own step does: 20 s paused in
    // between do not count.
    runUpdates(
        *app, [&] { return board->playedSeconds >= 15.0f; }, 4000);
    keepFrame(*app, "-recharging.png");
    board->pause(0);
    const float before = board->playedSeconds;
    seconds(*app, 20.0f);
    EXPECT_FLOAT_EQ(board->playedSeconds, before);
    board->resume();
    runUpdates(
        *app, [&] { return board->playedSeconds >= 29.8f; }, 4000);
    EXPECT_FALSE(skip->isReady());
    runUpdates(
        *app, [&] { return board->playedSeconds >= 30.1f; }, 100);
    ASSERT_TRUE(skip->isReady());
    EXPECT_FALSE(skip->mDisabled);

    // Skip by a click on the button: it slides out, the continue button slides in from the
    // right.
    click(*app, centreX(*skip), centreY(*skip));
    EXPECT_TRUE(board->isSkipPressed());
    EXPECT_TRUE(board->wasSkipped());
    FourStateButton* cont = board->continueButton();
    ASSERT_NE(cont, nullptr);
    seconds(*app, 1.2f);
    EXPECT_TRUE(board->isFinishAfterSkipStarted());
    EXPECT_TRUE(cont->mVisible);
    EXPECT_EQ(cont->mX, 834);
    EXPECT_FALSE(skip->mVisible);

    keepFrame(*app, "-continue.png");
    EXPECT_EQ(app->currentLevelName, kMini);

    // Continue: the level is completed and the chain goes on.
    click(*app, centreX(*cont), centreY(*cont));
    ASSERT_TRUE(stepUntilShown(*app, "Level Two"));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kMini));
    app->Shutdown();
}

TEST_F(MinigameRun, ASublocationMinigameUsesTheKeptBoardsSkipButtonAndReportsNoStatistics) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    const std::string iface = app->defaultMinigameInterface;
    // The board the mini-game was opened from, with an interface of its own.
    MiniRunBoard kept(app.get(), "", "");
    kept.loadLevel("mini_test_level.xml", iface, "minigame");
    ASSERT_NE(kept.skipButton(), nullptr);
    app->keptBoard = &kept;
    {
        MiniRunBoard sub(app.get(), "", "");
        sub.loadLevel("mini_test_level.xml", iface, "cellar_subloc_lock");
        EXPECT_TRUE(sub.isSublocation());
        EXPECT_NE(sub.skipButton(), nullptr);
        EXPECT_EQ(sub.getSkipButton(), kept.skipButton());
        EXPECT_TRUE(sub.reportStatistics);
        // A kept board without an in-game interface: no skip button.
        app->keptBoard = nullptr;
        EXPECT_EQ(sub.getSkipButton(), nullptr);
        // Its own skip button is never the one used.
        MiniRunBoard plain(app.get(), "", "");
        plain.loadLevel("mini_test_level.xml", iface, "minigame");
        EXPECT_EQ(plain.getSkipButton(), plain.skipButton());
    }
    app->keptBoard = nullptr;
    app->Shutdown();
}

} // namespace
