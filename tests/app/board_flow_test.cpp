// A test level played through on the game's own data, headless, with the executable's wiring:
// the start dialog clicked through, the gameplay, the tutorial under its spotlight (one frame
// against a reviewed picture), the pause menu on Escape
// (which pauses the board until its resume button gives the focus back), the goal click, the win and its
// effect, the end dialog and the next level of the story chain, with the statistics written.

#include "tests/app/scripted_run.h"
#include "tests/app/tb_app_fixture.h"
#include "tests/render/reference_picture.h"

#include "boards/game_menu_seam.h"
#include "boards/level_finished_effect.h"
#include "boards/minigame_interface_hint.h"
#include "effects/four_state_button.h"
#include "menus/dialogs/game_menu_board.h"
#include "tests/app/test_board.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"

#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tbapp_test::TbAppTest;

const std::string kFirst = tbapp_test::kTestMarket;
const std::string kSecond = "(02)_Tollamberine_02_Harbour";

class BoardFlow : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is, its level list with the test market at the start of the story.
        useGameData();
        writeFile("levels.xml", tbapp_test::withTestMarketFirst(readFile("levels.xml")));
    }
    tbapp_test::TestBoard* board(TbApp& app) {
        return dynamic_cast<tbapp_test::TestBoard*>(app.getCurrentWidget());
    }
    void click(TbApp& app, int x, int y) { injectClick(app, x, y); }
    void press(TbApp& app, int key) {
        windows().InjectKeyPress(key);
        pump(app);
    }
    // `count` updates, then the screen drawn and presented.
    const platform::Frame& frameAfter(TbApp& app, int count) {
        stepUpdates(app, count);
        app.mForceRedraw = true;
        app.DrawDirty();
        return platform::GetHeadlessFrameSink().LastFrame();
    }
    // The pixel shows the colour, give or take the display format's rounding.
    static bool shows(std::uint32_t pixel, int r, int g, int b) {
        const int got[] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                           static_cast<int>(pixel & 0xFF)};
        return std::abs(got[0] - r) <= 2 && std::abs(got[1] - g) <= 2 && std::abs(got[2] - b) <= 2;
    }
    // The game started with "-nologo" and shown up to the first level.
    std::unique_ptr<TbApp> startAtTheFirstLevel(const std::string& switches) {
        auto app = std::make_unique<TbApp>(switches, mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
        // The harbour after it is not built ahead: its load would draw from the shared random
        // generators on the loading thread while the frames compared here play from their seeds.
        app->nextLevelPreload = false;
        app->goToLevel(kFirst, 0);
        EXPECT_TRUE(stepUntilShown(*app, kFirst));
        return app;
    }
};

TEST_F(BoardFlow, ATestLevelRunsFromItsStartDialogToTheNextLevel) {
    std::unique_ptr<TbApp> app = startAtTheFirstLevel("-nologo");
    tbapp_test::TestBoard* first = board(*app);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->dialogs(), nullptr);
    EXPECT_EQ(first->dialogs()->dialogCount(), 2);
    EXPECT_TRUE(first->hasGoal());
    EXPECT_EQ(first->goalText(), "Find the lost basket");

    // The start dialog is clicked through and the gameplay starts; the tutorial follows 1.5 s of
    // play later and holds the board until it is clicked through.
    EXPECT_FALSE(clickThroughDialog(*app, [&] { return first->isGameplayStarted(); }).empty());
    EXPECT_TRUE(first->isGameplayStarted());
    EXPECT_EQ(first->dialogs()->currentDialog(), 0);
    EXPECT_GT(first->tutorialDelay(), 0.0f);
    stepUpdates(*app, 160);
    EXPECT_FLOAT_EQ(first->tutorialDelay(), -1.0f);
    ASSERT_NE(first->tutorial(), nullptr);
    EXPECT_TRUE(first->tutorial()->isRunning());
    EXPECT_FALSE(first->isPlayable());
    // At a fixed tick, its spot moved in and pulsing in its frame of sparks: the screen around
    // the spot darkened, the first tip typed out, "click anywhere" at the bottom.
    const platform::Frame spotlight = frameAfter(*app, 80);
    render_test::CompareWithReferenceFile(spotlight.pixels.data(), spotlight.width, spotlight.height,
                                          "app/fruit_market_spotlight.png");
    EXPECT_TRUE(clickThroughSequence(*app, first->tutorial()));
    EXPECT_TRUE(first->isPlayable());

    // At a fixed tick the board shows its goal frame and the shuffle button.
    const platform::Frame playing = frameAfter(*app, 10); // a copy: the sink keeps only the last
    ASSERT_EQ(playing.width, app->mWidth);
    EXPECT_TRUE(shows(playing.At(20, 600), 24, 28, 40));
    // The same corner was darkened under the spotlight.
    const auto brightness = [](std::uint32_t pixel) {
        return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
    };
    EXPECT_LT(brightness(spotlight.At(20, 600)), brightness(playing.At(20, 600)));
    EXPECT_TRUE(shows(playing.At(first->goal.mX, first->goal.mY + 10), 203, 166, 96));
    EXPECT_FALSE(
        shows(playing.At(MinigameInterfaceHint::kLeft + 22, MinigameInterfaceHint::kTop + 26), 24, 28, 40));

    // The shuffle button takes presses.
    ASSERT_NE(first->minigameHint(), nullptr);
    click(*app, MinigameInterfaceHint::kLeft + 22, MinigameInterfaceHint::kTop + 26);
    EXPECT_EQ(first->shufflePresses, 1);
    EXPECT_EQ(first->minigameHint()->usesLeft, 2);

    // Escape (outside developer mode, as Enter) opens the pause menu: it takes the focus and
    // the board pauses; a second Escape opens no second menu; its resume button gives the focus
    // back and the board resumes.
    press(*app, platform::VK_ESCAPE);
    auto* menu = dynamic_cast<GameMenuBoard*>(openGameMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(first->pauseCount(), 1);
    press(*app, platform::VK_ESCAPE);
    EXPECT_EQ(openGameMenu(), menu);
    stepUpdates(*app, 60);
    EXPECT_EQ(first->pauseCount(), 1); // paused updates: nothing moves on
    const FourStateButton* resume = menu->button(GameMenuBoard::kResume);
    ASSERT_NE(resume, nullptr);
    click(*app, resume->mX + resume->mWidth / 2, resume->mY + resume->mHeight / 2);
    EXPECT_EQ(first->pauseCount(), 0);
    runUpdates(
        *app, [&] { return openGameMenu() == nullptr; }, 200);
    EXPECT_EQ(openGameMenu(), nullptr);

    // The goal click wins: the level-finished effect plays, then the end dialog, then the
    // next level of the chain.
    click(*app, first->goal.mX + first->goal.mWidth / 2, first->goal.mY + first->goal.mHeight / 2);
    EXPECT_TRUE(first->isCompletionStarted());
    ASSERT_NE(first->levelFinishedEffect(), nullptr);
    EXPECT_TRUE(first->levelFinishedEffect()->isStarted());
    // 1.5 s into the effect the banner stands in the middle of the screen, where the board
    // showed its background before.
    EXPECT_TRUE(shows(playing.At(app->mWidth / 2, app->mHeight / 2), 24, 28, 40));
    const platform::Frame banner = frameAfter(*app, 150);
    EXPECT_FALSE(shows(banner.At(app->mWidth / 2, app->mHeight / 2), 24, 28, 40));
    // A run with QUENDAL_BANNER_PNG set keeps the frame there, for a look at the banner.
    if (const char* out = std::getenv("QUENDAL_BANNER_PNG")) {
        EXPECT_TRUE(platform::WriteFramePng(out, banner));
    }
    stepUpdates(*app, 190);
    EXPECT_EQ(shownTitle(*app), kFirst); // the effect still plays
    EXPECT_FALSE(clickThroughDialog(*app, [&] { return shownTitle(*app) == kSecond; }).empty());
    ASSERT_TRUE(stepUntilShown(*app, kSecond));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kFirst));

    // The second level, the harbour, takes its dialogs from the dialog script.
    auto* second = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->dialogs(), nullptr);
    EXPECT_EQ(second->dialogs()->dialogName(0), kSecond + "_BEGIN");
    EXPECT_EQ(second->dialogs()->dialogName(1), kSecond + "_END");
    app->Shutdown();

    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    // The first level's end comes after its start (the old board is deleted once the next one is
    // shown), with result 1.
    const std::size_t start = statistics.find("name=\"" + kFirst + "\"");
    ASSERT_NE(start, std::string::npos) << statistics;
    EXPECT_NE(statistics.find("help_pressed=\"0\" result=\"1\" penalty_count=\"0\" />", start),
              std::string::npos)
        << statistics;
}

TEST_F(BoardFlow, TabWinsInCheatMode) {
    std::unique_ptr<TbApp> app = startAtTheFirstLevel("-nologo -llmgzzz");
    tbapp_test::TestBoard* first = board(*app);
    ASSERT_NE(first, nullptr);
    (void)clickThroughDialog(*app, [&] { return first->isGameplayStarted(); });
    press(*app, platform::VK_TAB);
    EXPECT_TRUE(first->isCompletionStarted());
    (void)clickThroughDialog(*app, [&] { return shownTitle(*app) == kSecond; });
    ASSERT_TRUE(stepUntilShown(*app, kSecond));
}

} // namespace
