// The front end's dialog boxes in the whole game on data/, headless, with the executable's
// wiring: the pause menu over the tests' own board's test market (its focus, the options' music
// slider, the confirmation before leaving, the main menu), the loading screen of a level change
// to an unrelated level (shown until the loader has finished, then handing the board over once and
// sliding out in front of it, letting the mouse through), the message box of a new game asked of
// a finished story, and a message box still open when the game ends. Three frames are compared
// with reviewed pictures.

#include "tests/app/scripted_run.h"

#include "boards/game_menu_seam.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "game/level_factory.h"
#include "game/story_chain.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/loading_board.h"
#include "menus/dialogs/options_dialog.h"
#include "platform/crt_random.h"
#include "platform/window_messages.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kMarket = tbapp_test::kTestMarket;

class FrontEndDialogs : public tbapp_test::ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, fs::current_path());
        writeFile("levels.xml", tbapp_test::withTestMarketFirst(readFile("levels.xml")));
    }
    void press(TbApp& app, int key) {
        windows().InjectKeyPress(key);
        pump(app);
        tbapp_test::stepGame(app, 0);
    }
};

TEST_F(FrontEndDialogs, EscapeOpensThePauseMenuWhichLeavesForTheMainMenuAfterAYes) {
    auto app = startAtTheMainMenu();
    app->goToLevel(kMarket, 0);
    ASSERT_TRUE(stepUntilShown(*app, kMarket));
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->isGameplayStarted(); });
    seconds(*app, 0.5f);

    // The menu's slide direction and its particles are drawn at random: the draws are pinned.
    // The preload of the next level, which may draw from the same generator, is still in its
    // start delay, and builds between updates once the game's time gets there.
    EXPECT_TRUE(app->levelLoader->isDelaying());
    platform::SRand(45);
    press(*app, platform::VK_ESCAPE);
    auto* menu = dynamic_cast<GameMenuBoard*>(openGameMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, menu);
    EXPECT_EQ(board->pauseCount(), 1);
    // The levels-map button is the developer's.
    EXPECT_FALSE(menu->button(GameMenuBoard::kLevelsMap)->mVisible);
    // Frames at fixed ticks: part-way through the slide-in (the backdrop half dimmed, the panel
    // on its way in) and once it has ended.
    for (int tick = 1; tick < 15; ++tick)
        tbapp_test::stepGame(*app, tick);
    EXPECT_TRUE(menu->isAppearing());
    compareFrame(*app, "front_end_pause_menu_sliding");
    ASSERT_TRUE(slidIn(*app, *menu));
    compareFrame(*app, "front_end_pause_menu");

    // Options: the music slider dragged to a fifth of its track changes the music volume at
    // once, down to the gain the sound sink mixes the music with; OK closes the box and leaves
    // the menu open.
    auto* sounds = dynamic_cast<Kit::DSoundManager*>(app->mSoundManager.get());
    ASSERT_NE(sounds, nullptr);
    platform::AudioMixer* mixer = sounds->Mixer();
    ASSERT_NE(mixer, nullptr);
    mixer->ClearRecords();
    const double musicBefore = app->GetMusicVolume();
    const int sinkBefore = mixer->GetMusicVolume();
    click(*app, centreOf(*menu->button(GameMenuBoard::kOptions)));
    auto* options = topmost<OptionsDialog>(*app);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(slidIn(*app, *options));
    IFaceSlider& music = *options->slider(OptionsDialog::kMusic);
    const int y = music.mY + music.mHeight / 2;
    moveTo(*app, music.mX + music.GetThumbX() + 2, y); // on the thumb
    windows().InjectMouseButton(platform::MouseButton::Left, true);
    pump(*app);
    hoverAt(*app, music.mX + music.mWidth / 5, y);
    windows().InjectMouseButton(platform::MouseButton::Left, false);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_LT(app->GetMusicVolume(), 0.4);
    EXPECT_NE(app->GetMusicVolume(), musicBefore);
    const int sinkGain = static_cast<int>(app->GetMusicVolume() * 100.0);
    EXPECT_EQ(mixer->GetMusicVolume(), sinkGain);
    EXPECT_NE(mixer->GetMusicVolume(), sinkBefore);
    std::vector<std::int64_t> asked;
    for (const platform::AudioRecord& record : mixer->Records())
        if (record.kind == platform::AudioRecord::Kind::MusicVolume) asked.push_back(record.value);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), sinkGain);
    click(*app, centreOf(*options->okButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return topmost<OptionsDialog>(*app) == nullptr; }, 200));
    EXPECT_EQ(openGameMenu(), menu);

    // Main menu asks first; "no" keeps the menu and the level.
    click(*app, centreOf(*menu->button(GameMenuBoard::kMainMenu)));
    ConfirmDialog* box = topmost<ConfirmDialog>(*app);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->cancelButton(), nullptr);
    ASSERT_TRUE(slidIn(*app, *box));
    click(*app, centreOf(*box->cancelButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return topmost<ConfirmDialog>(*app) == nullptr; }, 200));
    EXPECT_EQ(openGameMenu(), menu);
    EXPECT_EQ(app->currentLevelName, kMarket);

    // Asked again, "yes" goes to the main menu board. The question tells what leaving costs: a
    // level left this way keeps nothing and starts again from its beginning.
    click(*app, centreOf(*menu->button(GameMenuBoard::kMainMenu)));
    box = topmost<ConfirmDialog>(*app);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(slidIn(*app, *box));
    const std::string question = box->question().text;
    EXPECT_NE(question.find("starts again from the beginning"), std::string::npos) << question;
    EXPECT_EQ(question.find("kept"), std::string::npos) << question;
    click(*app, centreOf(*box->okButton()));
    EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
    EXPECT_TRUE(stepUntil(
        *app, [&] { return openGameMenu() == nullptr && topmost<ConfirmDialog>(*app) == nullptr; }, 300));

    // And so it does: back in the market, its start dialog opens again before any play.
    app->goToLevel(kMarket, 0);
    ASSERT_TRUE(stepUntilShown(*app, kMarket));
    board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->isGameplayStarted());
    EXPECT_FALSE(clickThroughDialog(*app, [&] { return board->isGameplayStarted(); }).empty());
}

TEST_F(FrontEndDialogs, TheLoadingScreenWaitsForTheLoaderAndSlidesOutOverTheNewBoard) {
    auto app = startAtTheMainMenu();
    app->goToLevel(kMarket, 0);
    ASSERT_TRUE(stepUntilShown(*app, kMarket));
    Kit::Widget* before = app->getCurrentWidget();
    // "Demo_A" is no successor of the test market: it is loaded behind the loading screen.
    app->goToLevel("Demo_A", 0);
    auto* screen = dynamic_cast<LoadingBoard*>(app->loadingScreen);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->blackBackground);
    std::weak_ptr<const void> alive = screen->lifetimeToken();

    // Until the loader has finished, the old board stays under the screen, which takes the mouse.
    Kit::WidgetManager* tree = app->GetWidgetManager();
    const Kit::Point middle(app->mWidth / 2, app->mHeight / 2);
    bool heldOldBoard = true;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            if (!screen->isDisappearing())
                heldOldBoard = heldOldBoard && app->getCurrentWidget() == before &&
                               app->loadingScreen == screen &&
                               tree->GetWidgetAt(middle.mX, middle.mY, nullptr, nullptr) == screen;
            return screen->isDisappearing();
        },
        3000));
    EXPECT_TRUE(heldOldBoard);

    // The loader done, the screen hands the board over, once, and slides out in front of it, out
    // of the application's slot: the board has the focus and the mouse from the hand-over on.
    EXPECT_TRUE(screen->handedOver());
    EXPECT_EQ(app->currentLevelName, "Demo_A");
    EXPECT_EQ(app->loadingScreen, nullptr);
    Kit::Widget* shown = app->getCurrentWidget();
    EXPECT_NE(shown, before);
    const auto& widgets = tree->mWidgets;
    const auto at = [&](Kit::Widget* widget) {
        return std::distance(widgets.begin(), std::find(widgets.begin(), widgets.end(), widget));
    };
    ASSERT_LT(at(shown), static_cast<long>(widgets.size()));
    ASSERT_LT(at(screen), static_cast<long>(widgets.size()));
    EXPECT_LT(at(shown), at(screen)); // later in the list is drawn later, in front
    EXPECT_EQ(tree->mFocusWidget, shown);
    Kit::Widget* hit = tree->GetWidgetAt(middle.mX, middle.mY, nullptr, nullptr);
    EXPECT_NE(hit, screen);
    Kit::WidgetContainer* under = hit;
    while (under != nullptr && under != shown)
        under = under->mParent;
    EXPECT_EQ(under, shown);
    // The whole-game waits count a sliding screen as part of the level change.
    EXPECT_TRUE(loadingScreenOnTree(*app));

    ASSERT_TRUE(stepUntil(
        *app, [&] { return alive.expired(); }, 300));
    EXPECT_EQ(tree->mFocusWidget, shown);
    seconds(*app, 1.0f);
    EXPECT_EQ(app->getCurrentWidget(), shown); // no second hand-over
    EXPECT_EQ(app->currentLevelName, "Demo_A");
}

TEST_F(FrontEndDialogs, ANewGameOfAFinishedStoryShowsTheGameOverMessageBox) {
    auto app = startAtTheMainMenu();
    GameProfile* active = app->profiles->getActive();
    ASSERT_NE(active, nullptr);
    walkStoryChain(app->levelFactory->records(), [&](const std::string& name, const LevelRecord*) {
        active->setLevelCompleted(name, true);
        return true;
    });
    app->startNewGame();
    auto* box = topmost<MessageDlg>(*app);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->question().text.find("You have finished every chapter"), std::string::npos);
    EXPECT_EQ(box->cancelButton(), nullptr);
    EXPECT_EQ(app->currentLevelName, "Main Menu");
    ASSERT_TRUE(slidIn(*app, *box));
    compareFrame(*app, "front_end_message_box");
    click(*app, centreOf(*box->okButton()));
    EXPECT_TRUE(stepUntil(
        *app, [&] { return topmost<MessageDlg>(*app) == nullptr; }, 200));
}

TEST_F(FrontEndDialogs, AMessageBoxStillOpenAtExitIsFreedWithTheApplication) {
    auto app = startAtTheMainMenu();
    app->wiring.showMessageDialog(*app, "Still open at exit", "");
    auto* box = topmost<MessageDlg>(*app);
    ASSERT_NE(box, nullptr);
    std::weak_ptr<const void> alive = box->lifetimeToken();
    stepUpdates(*app, 5); // sliding in
    app.reset();
    EXPECT_TRUE(alive.expired());
}

} // namespace
