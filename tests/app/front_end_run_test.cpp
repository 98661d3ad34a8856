// The game's front end from the splash to the exit, headless on data/ with its real level list
// and the executable's wiring: the splash sequence into the main menu, a new player, the final
// movie at the end of the story (the credits over the looping video, a click that finishes the
// level, back to the main menu), then Exit → "yes" → the exit screen, whose video ends the game.

#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/final_movie.h"
#include "menus/pre_exit_window.h"
#include "menus/splash_screen.h"
#include "media/video_player.h"
#include "tests/app/scripted_run.h"

#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tbapp_test::GameRunTest;

constexpr int kEnter = 13;
constexpr int kExitButton = 102;

class FrontEndRun : public GameRunTest {
protected:
    static C2MainMenu* menu(TbApp& app) { return dynamic_cast<C2MainMenu*>(app.getCurrentWidget()); }
    static ConfirmDialog* shownQuestion(TbApp& app) {
        ConfirmDialog* question = nullptr;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<ConfirmDialog*>(widget)) question = box;
        return question;
    }
    void pressSceneButton(TbApp& app, ISpyButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->shownLayer(), nullptr);
        const Kit::Rect r = button->shownLayer()->getBounds();
        hoverAt(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        click(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }
    static std::size_t at(const std::string& log, const std::string& line) { return log.find(line); }
};

TEST_F(FrontEndRun, FromTheSplashThroughTheFinalMovieToTheExit) {
    TbApp app("", mWiring);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    app.LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(app);

    // --- 1. the splashes, then the main menu ---
    auto* splash = dynamic_cast<SplashScreen*>(app.getCurrentWidget());
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->splashCount(), 3u);
    // The sponsor's splash fully faded in (the studio's gave way at 2 s without a fade).
    ASSERT_TRUE(stepUntil(app, [&] { return splash->index == 1; }, 300));
    seconds(app, 1.6f);
    compareFrame(app, "front_end_splash");
    // The title screen: the logo spins in, the title pulses, the bar runs while the menu loads.
    ASSERT_TRUE(stepUntil(app, [&] { return splash->index == 2; }, 400));
    // (The picture stands still while the bar runs.)
    ASSERT_TRUE(stepUntil(app, [&] { return splash->animStage >= 2; }, 600));
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    std::string log = readFile("quendal.log");
    ASSERT_NE(at(log, "SplashScreen started loading"), std::string::npos);
    ASSERT_NE(at(log, "SplashScreen complete"), std::string::npos);
    EXPECT_LT(at(log, "SplashScreen started loading"), at(log, "SplashScreen complete"));
    EXPECT_LT(at(log, "SplashScreen complete"), at(log, "QD: Main menu started"));

    // --- 2. a new player ---
    ASSERT_TRUE(stepUntil(app, [&] { return menu(app) != nullptr && menu(app)->buttonsReady(); }, 300));
    PlayerNameDialog* prompt = menu(app)->playerNameDialog();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(stepUntil(app, [&] { return !prompt->isAppearing(); }, 300));
    windows().InjectText("Finn");
    pump(app);
    windows().InjectKeyPress(kEnter);
    pump(app);
    ASSERT_TRUE(stepUntil(app, [&] { return menu(app)->playerNameDialog() == nullptr; }, 500));
    EXPECT_EQ(app.profiles->getActive()->playerName, "Finn");

    // --- 3. the end of the story: the final movie ---
    app.goToLevel("FinalMovie", 0);
    ASSERT_TRUE(stepUntilShown(app, "FinalMovie"));
    auto* movie = dynamic_cast<tb::FinalMovie*>(app.getCurrentWidget());
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->player(), nullptr);
    EXPECT_FLOAT_EQ(movie->loopTimeStart(), 2.0f);
    EXPECT_FLOAT_EQ(movie->loopTimeEnd(), 3.5f);
    EXPECT_FALSE(movie->creditsShown());
    ASSERT_TRUE(stepUntil(app, [&] { return movie->creditsShown(); }, 400));
    EXPECT_GE(movie->player()->getTime(), 2.0);
    Credits* credits = movie->credits();
    ASSERT_TRUE(stepUntil(app, [&] { return credits->mParent == movie; }, 200));
    // The forced final song plays under the credits.
    EXPECT_TRUE(credits->songPlaying);
    // The video loops between the two times under them.
    for (int i = 0; i < 300; ++i) {
        tbapp_test::stepGame(app, i);
        ASSERT_LE(movie->player()->getTime(), 3.5 + 0.011);
    }
    EXPECT_GE(movie->player()->getTime(), 2.0 - 1e-6);
    // A click on the credits finishes the level: back at the main menu.
    click(app, 512, 300);
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted("FinalMovie"));

    // --- 4. Exit → "yes": the exit screen, whose video ends the game ---
    ASSERT_TRUE(stepUntil(app, [&] { return menu(app) != nullptr && menu(app)->buttonsReady(); }, 600));
    pressSceneButton(app, menu(app)->findButton(kExitButton));
    ConfirmDialog* question = shownQuestion(app);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(stepUntil(app, [&] { return !question->isAppearing(); }, 300));
    ASSERT_NE(question->okButton(), nullptr);
    const Kit::Point yes = centreOf(*question->okButton());
    hoverAt(app, yes.mX, yes.mY);
    click(app, yes);
    EXPECT_LT(app.getTotalPlayTime(), 3600);
    auto* exitScreen = dynamic_cast<PreExitWindow*>(app.getCurrentWidget());
    ASSERT_NE(exitScreen, nullptr);
    EXPECT_EQ(exitScreen->skipButton(), nullptr);
    EXPECT_FALSE(app.mShutdown);
    runUpdates(app, [&] { return app.mShutdown.load(); }, 800);
    EXPECT_TRUE(app.mShutdown);
    log = readFile("quendal.log");
    EXPECT_NE(at(log, "QD: level finished"), std::string::npos);
}

} // namespace
