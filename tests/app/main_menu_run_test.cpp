// The main menu on data/ as it is, played headless through the input queue on the stepped
// clock: the opening and its buttons, the name prompt and the greeting, options, exit (no, and
// yes through to the quit), the story's start, the extras sequence and its five windows, the
// unlocks over all profiles, the top-secret pages against the profiles' progress and the
// dossier's close-up as a player opens and closes it, the dossier and its sketchbook after the
// end, the web cam's clip rectangle, a movie and a mini-game replayed from their lists, and the
// run flags of a second menu; three frames against reviewed pictures.

#include "tests/app/scripted_run.h"

#include "effects/four_state_button.h"
#include "effects/text_graphics.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/ispy_button.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "menus/menu_lists.h"
#include "menus/menu_widget_opener.h"
#include "menus/top_secret.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/sublocation_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

class MainMenuRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> start() {
        auto app = std::make_unique<TbApp>("-nologo", mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
        return app;
    }
    // The confirmation box in the widget tree, or null.
    static ConfirmDialog* shownQuestion(TbApp& app) {
        ConfirmDialog* question = nullptr;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<ConfirmDialog*>(widget)) question = box;
        return question;
    }
    // The screen point of a scene button: the middle of its shown layer.
    static Kit::Point onButton(ISpyButton* button) {
        EXPECT_NE(button, nullptr);
        if (button == nullptr || button->shownLayer() == nullptr) return {0, 0};
        const Kit::Rect r = button->shownLayer()->getBounds();
        return {r.mX + r.mWidth / 2, r.mY + r.mHeight / 2};
    }
    // Hover, then click a scene button of the widget at the top.
    void press(TbApp& app, ISpyButton* button) {
        const Kit::Point p = onButton(button);
        hoverAt(app, p.mX, p.mY);
        click(app, p);
    }
    // Whether the widget is on the manager's top level.
    static bool shown(TbApp& app, Kit::Widget* widget) {
        return widget != nullptr && widget->mParent == app.GetWidgetManager() && widget->mVisible;
    }
    static bool openersDone(TbApp& app) {
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (dynamic_cast<tb::MenuWidgetOpener*>(widget) != nullptr) return false;
        return true;
    }
    // Waits for a window to be fully open (its opener gone).
    void untilOpen(TbApp& app, Kit::Widget* window) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return shown(app, window) && openersDone(app); }, 300));
    }
    void expectGreetingOnItsPlate(const std::string& name);
    void untilClosed(TbApp& app, Kit::Widget* window) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return window->mParent == nullptr && openersDone(app); }, 300));
    }
    // The active player has passed `completed`; the main menu, shown again after a level, opens
    // the extras and their top-secret dossier. The open dossier, or null.
    TopSecret* openDossierAfter(TbApp& app, const std::vector<std::string>& completed) {
        GameProfile* player = app.profiles->getActive();
        for (const std::string& level : completed)
            player->setLevelCompleted(level, true);
        app.goToLevel("Demo_A", 0);
        if (!stepUntilShown(app, "Demo_A")) return nullptr;
        app.goToLevel("Main Menu", 0);
        if (!stepUntilShown(app, "Main Menu")) return nullptr;
        C2MainMenu* shownMenu = menu(app);
        if (shownMenu == nullptr) return nullptr;
        untilButtonsReady(app);
        press(app, shownMenu->findButton(151));
        if (!stepUntil(
                app, [&] { return shownMenu->magicStickReady(); }, 300))
            return nullptr;
        TopSecret* dossier = shownMenu->topSecret();
        if (dossier == nullptr) return nullptr;
        press(app, shownMenu->findButton(156));
        untilOpen(app, dossier);
        return dossier;
    }
};

TEST_F(MainMenuRun, AColdStartGreetsTheNewPlayerAndStartsTheStory) {
    auto app = start();
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    ASSERT_NE(shownMenu->level(), nullptr);
    // The first menu of the run plays its opening: the flag is clear and the buttons wait.
    EXPECT_FALSE(shownMenu->level()->getFlags().checkCondition(C2MainMenu::kSkipSceneFlag));
    EXPECT_FALSE(shownMenu->buttonsReady());
    EXPECT_TRUE(shownMenu->findButton(100)->isDisabled());
    untilButtonsReady(*app);
    for (int id : {100, 101, 102, 104, 151}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(shownMenu->findButton(id)->isDisabled());
    }
    for (int id : {152, 153, 155, 156})
        EXPECT_TRUE(shownMenu->findButton(id)->isDisabled()) << id;

    // The first run's only profile carries the default name: the prompt asks for one, with the
    // suggested name in its field.
    PlayerNameDialog* prompt = shownMenu->playerNameDialog();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->nameRequired);
    ASSERT_NE(prompt->editField(), nullptr);
    EXPECT_EQ(prompt->editField()->mString, L"Traveller");
    answerPrompt(*app, "Ann_1");
    EXPECT_EQ(app->profiles->getActive()->playerName, "Ann_1");
    EXPECT_EQ(shownMenu->welcomeButton()->getText(), "Welcome, Ann_1!");
    EXPECT_FALSE(shownMenu->welcomeButton()->isDisabled());
    // The menu with its greeting, half a second after the prompt has gone.
    seconds(*app, 0.5f);
    compareFrame(*app, "main_menu_greeting");

    // Options open over the menu and close again.
    press(*app, shownMenu->findButton(101));
    OptionsDialog* options = nullptr;
    for (Kit::Widget* widget : app->GetWidgetManager()->mWidgets)
        if (auto* box = dynamic_cast<OptionsDialog*>(widget)) options = box;
    ASSERT_NE(options, nullptr);
    options->removeAndDelete();
    app->DeleteQueuedWidgets();

    // Exit asks first: "no" stays on the menu.
    press(*app, shownMenu->findButton(102));
    ConfirmDialog* question = shownQuestion(*app);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !question->isAppearing(); }, 300));
    question->ButtonDepress(1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownQuestion(*app) == nullptr; }, 500));
    EXPECT_EQ(menu(*app), shownMenu);
    EXPECT_FALSE(app->mShutdownRequested);

    // Play starts the story chain's first level.
    press(*app, shownMenu->findButton(100));
    EXPECT_TRUE(stepUntilShown(*app, "(01)_Tollamberine_01_Fruits"));

    // The log lines of the menu's build, in order.
    std::vector<std::string> built;
    for (const std::string& line : logLines())
        if (line.rfind("QD: MainMenu: loading", 0) == 0) built.push_back(line);
    ASSERT_GE(built.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(built.begin(), built.begin() + 4),
              (std::vector<std::string>{"QD: MainMenu: loading movies", "QD: MainMenu: loading minigames",
                                        "QD: MainMenu: loading topsecret", "QD: MainMenu: loading credits"}));
}

// The greeting of a long name stays on its plate: in the frame, no pixel of the caption's colour
// lies beside the plate or just above or below it (the plates around are farther away). A ten-letter
// name, one of the eleven letters the prompt takes at most, and eleven of the widest letter (three
// lines at the plate's width, drawn smaller to fit).
void MainMenuRun::expectGreetingOnItsPlate(const std::string& name) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, name);
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    EXPECT_EQ(shownMenu->welcomeButton()->getText(), "Welcome, " + name + "!");
    seconds(*app, 0.5f);
    ASSERT_NE(shownMenu->welcomeButton()->shownLayer(), nullptr);
    const Kit::Rect plate = shownMenu->welcomeButton()->shownLayer()->getBounds();
    const platform::Frame& frame = drawFrame(*app);
    // The caption's colour F4ECD8 and its antialiased edge on the sky, paler than the sky's own
    // colours near the plate.
    const auto caption = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xD8 && (p & 0xFF) >= 0xC0;
    };
    int outside = 0;
    for (int y = plate.mY - 12; y < plate.mY + plate.mHeight + 12; ++y)
        for (int x = plate.mX - 120; x < plate.mX + plate.mWidth + 120; ++x) {
            const bool onPlate =
                x >= plate.mX && x < plate.mX + plate.mWidth && y >= plate.mY && y < plate.mY + plate.mHeight;
            if (!onPlate &&
                caption(frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                     static_cast<std::size_t>(x)]))
                ++outside;
        }
    EXPECT_EQ(outside, 0) << "caption pixels off the plate at " << plate.mX << "," << plate.mY << ", "
                          << plate.mWidth << " x " << plate.mHeight;
}

TEST_F(MainMenuRun, AGreetingOfATenLetterNameStaysOnItsPlate) {
    expectGreetingOnItsPlate("Maximilian");
}

TEST_F(MainMenuRun, AGreetingOfTheLongestNameStaysOnItsPlate) {
    expectGreetingOnItsPlate("Christopher");
}

TEST_F(MainMenuRun, AGreetingOfTheWidestNameStaysOnItsPlate) {
    expectGreetingOnItsPlate("WWWWWWWWWWW");
}

TEST_F(MainMenuRun, ExitYesShowsTheExitScreenOnceThenQuitsWithProfileAndSettingsSaved) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    C2MainMenu* shownMenu = menu(*app);
    // Progress made since the last save.
    app->profiles->getActive()->setLevelCompleted("Sample Hall", true);
    press(*app, shownMenu->findButton(102));
    ConfirmDialog* question = shownQuestion(*app);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !question->isAppearing(); }, 300));
    ASSERT_NE(question->okButton(), nullptr);
    const Kit::Point yes = centreOf(*question->okButton());
    hoverAt(*app, yes.mX, yes.mY);
    click(*app, yes);

    // "yes" asks the application to quit: the exit screen replaces the menu, and neither a
    // second click there nor a second request starts another shutdown.
    EXPECT_TRUE(app->shutdownRequested);
    ASSERT_FALSE(app->mShutdown);
    Kit::Widget* exitScreen = app->getCurrentWidget();
    EXPECT_NE(dynamic_cast<PreExitWindow*>(exitScreen), nullptr);
    click(*app, yes);
    app->Shutdown();
    EXPECT_EQ(app->getCurrentWidget(), exitScreen);
    EXPECT_FALSE(app->mShutdown);

    // The screen's video ends and the game quits with its settings written; the profiles are
    // written as the application goes, as at the end of the executable's run.
    runUpdates(
        *app, [&] { return app->mShutdown.load(); }, 800);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_NE(settings().find("tpt=dw:"), std::string::npos) << settings();
    const std::string folder = userFolder();
    app.reset();
    const std::string profile = readFile(folder + "profiles/0.profile");
    EXPECT_NE(profile.find("Ann_1"), std::string::npos);
    EXPECT_NE(profile.find("Sample Hall"), std::string::npos);
}

TEST_F(MainMenuRun, TheExtrasOpenTheirWindowsAndALaterMenuShowsThemAtOnce) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    C2MainMenu* shownMenu = menu(*app);

    // 151 starts the scene's extras sequence, which ends in the second group.
    press(*app, shownMenu->findButton(151));
    EXPECT_TRUE(shownMenu->findButton(151)->isDisabled());
    EXPECT_TRUE(C2MainMenu::extrasStarted);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownMenu->magicStickReady(); }, 300));
    for (int id : {152, 153, 155, 156})
        EXPECT_FALSE(shownMenu->findButton(id)->isDisabled()) << id;
    // A fresh player has not reached the web cam: no window, and its button stays off.
    EXPECT_EQ(shownMenu->webCam(), nullptr);
    EXPECT_TRUE(shownMenu->findButton(154)->isDisabled());

    // 152: the menu freezes under the credits; a click closes them and the menu moves again.
    Credits* credits = shownMenu->credits();
    ASSERT_NE(credits, nullptr);
    press(*app, shownMenu->findButton(152));
    EXPECT_TRUE(shownMenu->isFrozen());
    untilOpen(*app, credits);
    EXPECT_TRUE(shownMenu->isFrozen());
    // Four seconds into the scroll, over the frozen menu.
    seconds(*app, 4.0f);
    compareFrame(*app, "main_menu_credits");
    click(*app, 500, 300);
    untilClosed(*app, credits);
    EXPECT_FALSE(shownMenu->isFrozen());
    EXPECT_EQ(shownMenu->snapshot(), nullptr);

    // 153, 155 and 156 open their windows; each closes by its own button.
    struct Window {
        int id;
        Kit::Widget* window;
        int close;
    };
    const Window windowsToOpen[] = {{153, shownMenu->movieList(), 100},
                                    {155, shownMenu->miniGames(), 100},
                                    {156, shownMenu->topSecret(), 115}};
    for (const Window& w : windowsToOpen) {
        SCOPED_TRACE(w.id);
        ASSERT_NE(w.window, nullptr);
        press(*app, shownMenu->findButton(w.id));
        untilOpen(*app, w.window);
        EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, w.window);
        auto* window = dynamic_cast<ISpyBasedCommonWidget*>(w.window);
        press(*app, window->findButton(w.close));
        untilClosed(*app, w.window);
    }
    // Closing the dossier ended both of its close-ups' functions.
    const ispy::Flags& dossier = shownMenu->topSecret()->getLevel()->getFlags();
    EXPECT_TRUE(dossier.checkCondition("topsecret_deinit"));
    EXPECT_TRUE(dossier.checkCondition("sketches_deinit"));

    // A level and back: the new menu of the run skips its opening and shows the extras at once.
    app->goToLevel("Demo_A", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Demo_A"));
    app->goToLevel("Main Menu", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    C2MainMenu* again = menu(*app);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->level()->getFlags().checkCondition(C2MainMenu::kSkipSceneFlag));
    EXPECT_TRUE(again->buttonsReady());
    EXPECT_TRUE(again->magicStickReady());
    EXPECT_TRUE(again->findButton(151)->isDisabled());
    EXPECT_FALSE(again->findButton(152)->isDisabled());
    EXPECT_TRUE(again->level()->getFlags().checkCondition("stone_shown"));
}

TEST_F(MainMenuRun, AnyProfilesFinishedStoryBuildsTheWebCamWhoseButtonFollowsTheActiveProfile) {
    auto app = start();
    GameProfile* traveller = app->profiles->getActive();
    GameProfile* bea = app->profiles->addProfile("Bea");
    for (const char* level : {"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                              "(02)_Tollamberine_02_Harbour", "Sample Hall", "Sample Rooms"})
        bea->setLevelCompleted(level, true);
    app->profiles->setActive(traveller);
    const auto nextMenu = [&] {
        app->goToLevel("Demo_A", 0);
        EXPECT_TRUE(stepUntilShown(*app, "Demo_A"));
        app->goToLevel("Main Menu", 0);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
        return menu(*app);
    };

    // Another profile's finished story opens the web cam and the sketches for everyone, but the
    // web cam's button waits for the active player's own progress.
    C2MainMenu* shownMenu = nextMenu();
    ASSERT_NE(shownMenu, nullptr);
    ASSERT_NE(shownMenu->webCam(), nullptr);
    EXPECT_NE(shownMenu->topSecret()->getLevel()->findSublocation("sketches"), nullptr);
    EXPECT_TRUE(shownMenu->findButton(154)->isDisabled());
    // The active profile keeps its default name, yet two profiles ask for no name.
    untilButtonsReady(*app);
    EXPECT_EQ(shownMenu->playerNameDialog(), nullptr);
    // The web cam is built first, then the others as in the first menu. The loader may build the
    // menu ahead while Demo_A is shown, so its lines can come before the change to the menu.
    std::vector<std::string> built;
    for (const std::string& line : logLines()) {
        if (line == "QD: Changing level to: Demo_A") built.clear();
        if (line.rfind("QD: MainMenu: loading", 0) == 0) built.push_back(line);
    }
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.front(), "QD: MainMenu: loading webcam");
    for (const char* window : {"webcam", "movies", "minigames", "topsecret", "credits"})
        EXPECT_NE(std::find(built.begin(), built.end(), std::string("QD: MainMenu: loading ") + window),
                  built.end())
            << window;

    // Once the active player has passed the web cam's level, 154 opens it and 101 closes it.
    traveller->setLevelCompleted("(01)_Tollamberine_01_Fruits", true);
    shownMenu = nextMenu();
    ASSERT_NE(shownMenu, nullptr);
    untilButtonsReady(*app);
    press(*app, shownMenu->findButton(151));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownMenu->magicStickReady(); }, 300));
    EXPECT_FALSE(shownMenu->findButton(154)->isDisabled());
    WebCam* cam = shownMenu->webCam();
    ASSERT_NE(cam, nullptr);
    press(*app, shownMenu->findButton(154));
    untilOpen(*app, cam);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, cam);
    press(*app, cam->findButton(101));
    untilClosed(*app, cam);
}

TEST_F(MainMenuRun, TheDossierFollowsTheStoryAndItsCloseUpsEndThemselves) {
    auto app = start();
    GameProfile* player = app->profiles->getActive();
    player->setLevelCompleted("(01)_Tollamberine_01_Fruits", true);
    player->setLevelCompleted("(02)_Tollamberine_03_Verandah", true);
    player->setLevelCompleted("(02)_Tollamberine_02_Harbour", true);
    const auto load = [&] {
        auto window = std::make_unique<TopSecret>(app.get(), "", C2MainMenu::kTopSecretFile,
                                                  C2MainMenu::kEmptyInterface);
        window->loadWindow(C2MainMenu::kTopSecretFile, C2MainMenu::kEmptyInterface);
        return window;
    };
    auto dossier = load();
    const ispy::Flags& flags = dossier->getLevel()->getFlags();
    const auto pages = [&] {
        std::string open;
        for (int page = 1; page <= 4; ++page)
            open += flags.checkCondition("ts_page" + std::to_string(page) + "_unlocked") ? '1' : '0';
        return open + (flags.checkCondition("ohmygodonemoreflag") ? "+" : "-");
    };
    // The first uncompleted level is "Sample Hall": the pages before it, not its own.
    dossier->refresh();
    EXPECT_EQ(pages(), "1100+");
    // The flags reach the embedded close-ups.
    auto* page = dynamic_cast<ispy::EmbeddedISpy*>(dossier->getLevel()->findSublocation("topsecret"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->getFlags().checkCondition("ts_page2_unlocked"));
    // The page offered at the end of a level counts that level (HUD button 122's name).
    dossier->restartLevel("Sample Hall");
    EXPECT_EQ(pages(), "1110+");
    // A finished story opens every page.
    player->setLevelCompleted("Sample Hall", true);
    player->setLevelCompleted("Sample Rooms", true);
    dossier->refresh();
    EXPECT_EQ(pages(), "1111+");
    // Without a level name nothing says which pages are open: they stay; the sketches, measured
    // against no passed level, close.
    dossier->refreshPages("", false);
    EXPECT_EQ(pages(), "1111-");
    dossier->refreshPages("", true);
    EXPECT_EQ(pages(), "1111-");
    dossier->restartLevel("");
    EXPECT_EQ(pages(), "1111-");

    // "close_main_topsecret" from the scene closes the window and runs both "Deinit".
    app->GetWidgetManager()->AddWidget(dossier.get());
    (void)dossier->getLevel()->getFlags().setFlags("close_main_topsecret");
    stepGame(*app, 0);
    EXPECT_TRUE(dossier->isClosing());
    EXPECT_FALSE(flags.checkCondition("close_main_topsecret"));
    EXPECT_TRUE(flags.checkCondition("topsecret_deinit"));
    EXPECT_TRUE(flags.checkCondition("sketches_deinit"));
    untilClosed(*app, dossier.get());

    // Closing the sketches' close-up runs its own "Deinit" inside it and, named in
    // "FinishIfSublocCloses", closes the window; the dossier's close-up runs its own.
    auto second = load();
    app->GetWidgetManager()->AddWidget(second.get());
    stepGame(*app, 0);
    auto* sketches = dynamic_cast<ispy::EmbeddedISpy*>(second->getLevel()->findSublocation("sketches"));
    auto* closeUp = dynamic_cast<ispy::EmbeddedISpy*>(second->getLevel()->findSublocation("topsecret"));
    ASSERT_NE(sketches, nullptr);
    ASSERT_NE(closeUp, nullptr);
    second->getSublocationHandler()->closed(closeUp);
    EXPECT_TRUE(closeUp->getFlags().checkCondition("page_deinit"));
    EXPECT_FALSE(sketches->getFlags().checkCondition("sketch_deinit"));
    EXPECT_FALSE(second->isClosing());
    second->getSublocationHandler()->closed(sketches);
    second->getSublocationHandler()->shown(nullptr, sketches, false);
    EXPECT_TRUE(sketches->getFlags().checkCondition("sketch_deinit"));
    EXPECT_TRUE(second->isClosing());
    untilClosed(*app, second.get());
    // An object the close-up lacks is skipped with a log line.
    TopSecret::runDeinit(second->getLevel(), "NoSuchFunctions");
    EXPECT_NE(readFile("quendal.log").find("QD: TopSecret: no object NoSuchFunctions to run Deinit"),
              std::string::npos);
}

// The dossier's close-up as a player meets it: opened from the folder in the dossier, it shows a
// note for each page the player has reached and a sealed card for the rest, and its own button
// closes it back to the dossier.
TEST_F(MainMenuRun, TheDossiersCloseUpShowsTheOpenPagesAndClosesByItsButton) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    // Two levels before "Sample Hall" passed: pages 1 and 2 are open, 3 and 4 not yet.
    TopSecret* dossier =
        openDossierAfter(*app, {"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                "(02)_Tollamberine_02_Harbour"});
    ASSERT_NE(dossier, nullptr);

    // The folder in the dossier opens the close-up.
    auto* closeUp = dynamic_cast<ispy::EmbeddedISpy*>(dossier->getLevel()->findSublocation("topsecret"));
    ASSERT_NE(closeUp, nullptr);
    const Kit::Rect gate = dossier->getLevel()->findLayer("dossier")->getBounds();
    hoverAt(*app, gate.mX + gate.mWidth / 2, gate.mY + gate.mHeight / 2);
    click(*app, gate.mX + gate.mWidth / 2, gate.mY + gate.mHeight / 2);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return dossier->getInterface()->currentSublocation() == "topsecret"; }, 300));
    // Its fade-in over, as the player sees it.
    seconds(*app, 1.0f);
    std::string notes;
    for (int page = 1; page <= 4; ++page)
        notes += closeUp->findLayer("note" + std::to_string(page))->Visible ? '1' : '0';
    EXPECT_EQ(notes, "1100");
    compareFrame(*app, "top_secret_close_up");

    // Its button closes it; the dossier stays open under it.
    const Kit::Rect button = closeUp->findLayer("close")->getBounds();
    hoverAt(*app, button.mX + button.mWidth / 2, button.mY + button.mHeight / 2);
    click(*app, button.mX + button.mWidth / 2, button.mY + button.mHeight / 2);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !closeUp->isOpen(); }, 300));
    EXPECT_EQ(dossier->getInterface()->currentSublocation(), "");
    EXPECT_TRUE(closeUp->getFlags().checkCondition("page_deinit"));
    EXPECT_TRUE(shown(*app, dossier));
    EXPECT_FALSE(dossier->isClosing());
    press(*app, dossier->findButton(TopSecret::kCloseButton));
    untilClosed(*app, dossier);
}

// The dossier after the end of the story: its four pages, the seal, the two gates and the close
// button all lie inside its panel, and the sketchbook opens on a sheet of sketches, not an empty
// page.
TEST_F(MainMenuRun, AfterTheEndTheDossierKeepsToItsPanelAndTheSketchbookHasSketches) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    TopSecret* dossier =
        openDossierAfter(*app, {"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                "(02)_Tollamberine_02_Harbour", "Sample Hall", "Sample Rooms"});
    ASSERT_NE(dossier, nullptr);
    seconds(*app, 1.0f);
    ispy::Level* level = dossier->getLevel();
    const Kit::Rect panel = level->findLayer("panel")->getBounds();
    for (const char* name :
         {"page1", "page2", "page3", "page4", "seal", "dossier", "sketchbook", "t_close"}) {
        SCOPED_TRACE(name);
        ispy::Layer* layer = level->findLayer(name);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->Visible);
        const Kit::Rect r = layer->getBounds();
        EXPECT_GE(r.mX, panel.mX);
        EXPECT_GE(r.mY, panel.mY);
        EXPECT_LE(r.mX + r.mWidth, panel.mX + panel.mWidth);
        EXPECT_LE(r.mY + r.mHeight, panel.mY + panel.mHeight);
    }
    // The pages stand side by side, none over another.
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) {
            const Kit::Rect ra = level->findLayer("page" + std::to_string(a))->getBounds();
            const Kit::Rect rb = level->findLayer("page" + std::to_string(b))->getBounds();
            EXPECT_TRUE(ra.mX + ra.mWidth <= rb.mX || rb.mX + rb.mWidth <= ra.mX) << a << " " << b;
        }

    // The sketchbook opens its sheet.
    auto* sketches = dynamic_cast<ispy::EmbeddedISpy*>(level->findSublocation("sketches"));
    ASSERT_NE(sketches, nullptr);
    const Kit::Rect gate = level->findLayer("sketchbook")->getBounds();
    hoverAt(*app, gate.mX + gate.mWidth / 2, gate.mY + gate.mHeight / 2);
    click(*app, gate.mX + gate.mWidth / 2, gate.mY + gate.mHeight / 2);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return dossier->getInterface()->currentSublocation() == "sketches"; }, 300));
    seconds(*app, 1.0f);
    ispy::Layer* sheet = sketches->findLayer("sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->Visible);
    EXPECT_EQ(sheet->getBounds().mWidth, 512);
}

TEST_F(MainMenuRun, TheWebCamClosesOnAClickOutsideItsPictureOnly) {
    auto app = start();
    app->profiles->getActive()->setLevelCompleted("(01)_Tollamberine_01_Fruits", true);
    WebCam cam(app.get(), "", C2MainMenu::kWebCamFile, C2MainMenu::kEmptyInterface);
    cam.loadWindow(C2MainMenu::kWebCamFile, C2MainMenu::kEmptyInterface);
    ASSERT_TRUE(cam.hasClipRect());
    app->GetWidgetManager()->AddWidget(&cam);
    // Inside the rectangle, its edges included, never; outside, at once.
    for (Kit::Point inside : {Kit::Point(500, 400), Kit::Point(112, 144), Kit::Point(911, 683)}) {
        cam.MouseDown(inside.mX, inside.mY, 1);
        cam.MouseUp(inside.mX, inside.mY, 1);
        EXPECT_FALSE(cam.isClosing()) << inside.mX << "," << inside.mY;
    }
    cam.MouseDown(912, 400, 1);
    EXPECT_TRUE(cam.isClosing());
    untilClosed(*app, &cam);
}

TEST_F(MainMenuRun, AMiniGameReplayedFromItsListReturnsToTheList) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    app->profiles->getActive()->setLevelCompleted("(01)_Tollamberine_01_Fruits", true);
    C2MainMenu* shownMenu = menu(*app);
    MinigamesLevel* list = shownMenu->miniGames();
    list->refresh();
    // Entries unlock with their story level (the harbour's and the hall's wait); the cheat word
    // opens them all.
    EXPECT_FALSE(list->findButton(301)->isDisabled());
    EXPECT_TRUE(list->findButton(302)->isDisabled());
    EXPECT_TRUE(list->findButton(303)->isDisabled());
    app->cheatWord = 1;
    list->refresh();
    EXPECT_FALSE(list->findButton(302)->isDisabled());
    EXPECT_FALSE(list->findButton(303)->isDisabled());
    app->cheatWord = 0;
    list->refresh();

    shownMenu->ButtonDepress(155);
    untilOpen(*app, list);
    press(*app, list->findButton(301));
    // The menu and its list have gone with the level change; the return level stays.
    EXPECT_EQ(app->returnLevel, "Minigames Board");
    ASSERT_TRUE(stepUntilShown(*app, "Demo_A"));
    app->levelFinished();
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    EXPECT_TRUE(app->returnLevel.empty()) << readFile("quendal.log");
    MinigamesLevel* reopened = menu(*app)->miniGames();
    untilOpen(*app, reopened);

    // A click on no layer of the list's scene closes it.
    click(*app, 5, 5);
    untilClosed(*app, reopened);
}

TEST_F(MainMenuRun, AMovieFromTheListReturnsToTheListWithTheMenuMusic) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    MovieList* list = menu(*app)->movieList();
    // The movie's own level, off the story chain, unlocks neither entry: each waits for the story
    // level it names.
    app->profiles->getActive()->setLevelCompleted("Sample Movie", true);
    list->refresh();
    EXPECT_TRUE(list->findButton(201)->isDisabled());
    EXPECT_TRUE(list->findButton(202)->isDisabled());
    app->profiles->getActive()->setLevelCompleted("(01)_Tollamberine_01_Fruits", true);
    list->refresh();
    EXPECT_FALSE(list->findButton(201)->isDisabled());
    EXPECT_TRUE(list->findButton(202)->isDisabled());
    menu(*app)->ButtonDepress(153);
    untilOpen(*app, list);
    list->ButtonDepress(999); // names no button: nothing
    EXPECT_EQ(list->playingMovie(), nullptr);
    press(*app, list->findButton(201));
    MovieBoardEx* movie = list->playingMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(app->GetWidgetManager()->HasWidget(movie));
    EXPECT_EQ(app->musicPlayer->getCurrentTrack(), "");
    movie->finish();
    ASSERT_TRUE(stepUntil(
        *app, [&] { return list->playingMovie() == nullptr; }, 500));
    app->DeleteQueuedWidgets();
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, list);
    EXPECT_EQ(app->musicPlayer->getCurrentTrack(), "music/menu_theme.mod");
    EXPECT_EQ(app->currentLevelName, "Main Menu");
}

TEST_F(MainMenuRun, TheMovieListIgnoresAClickOnNothingWhileACloseUpIsOpen) {
    // The sample list with a close-up of its own.
    writeFile(
        "tb/tb_movies_meta.xml",
        readFile("tb/tb_movies_meta.xml") +
            R"(<SubLocation name="closeup" type="embedded_ispy" xml="tb/tb_topsecret_page.xml" offset="262 210"/>)");
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    MovieList* list = menu(*app)->movieList();
    ASSERT_NE(list, nullptr);
    menu(*app)->ButtonDepress(153);
    untilOpen(*app, list);
    ASSERT_TRUE(list->getLevel()->showSublocation("closeup", true));
    ASSERT_EQ(list->getInterface()->currentSublocation(), "closeup");
    click(*app, 5, 5);
    stepUpdates(*app, 3);
    EXPECT_FALSE(list->isClosing());
    EXPECT_TRUE(shown(*app, list));
    // With the close-up gone the same click closes the list.
    if (!list->getInterface()->currentSublocation().empty())
        (void)list->getLevel()->showSublocation("closeup", false);
    stepUpdates(*app, 50);
    ASSERT_TRUE(list->getInterface()->currentSublocation().empty());
    click(*app, 5, 5);
    EXPECT_TRUE(list->isClosing());
    untilClosed(*app, list);
}

// The movie and mini-game lists as a fresh player sees them: every entry locked, its label
// clear of the padlock at the left end of the locked look.
TEST_F(MainMenuRun, TheListsLockedLabelsClearThePadlockAndTheListsIgnoreTheKeyboard) {
    auto app = start();
    untilButtonsReady(*app);
    answerPrompt(*app, "Ann_1");
    C2MainMenu* shownMenu = menu(*app);
    struct List {
        int opener;
        ISpyBasedCommonWidget* window;
        std::vector<int> entries;
    };
    const List lists[] = {{153, shownMenu->movieList(), {201, 202}},
                          {155, shownMenu->miniGames(), {301, 302, 303}}};
    for (const List& list : lists) {
        SCOPED_TRACE(list.opener);
        ASSERT_NE(list.window, nullptr);
        shownMenu->ButtonDepress(list.opener);
        untilOpen(*app, list.window);
        stepUpdates(*app, 5);
        for (const int id : list.entries) {
            SCOPED_TRACE(id);
            ISpyButton* entry = list.window->findButton(id);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->isDisabled());
            ASSERT_NE(entry->shownLayer(), nullptr);
            ASSERT_NE(entry->caption(), nullptr);
            const Kit::Rect look = entry->shownLayer()->getBounds();
            const graphic::Graphic* label = entry->caption()->getTextGraphic();
            ASSERT_NE(label, nullptr);
            // The padlock of interface/btn_locked.png ends 37 pixels into the button.
            EXPECT_GE(label->mLeftTop.x, static_cast<float>(look.mX + 38));
            EXPECT_LE(label->mLeftTop.x + static_cast<float>(label->getWidth()),
                      static_cast<float>(look.mX + look.mWidth - 4));
        }
        // Like every menu window, the lists ignore the keyboard: Escape leaves them open, and
        // their close button closes them.
        windows().InjectKeyPress(platform::VK_ESCAPE);
        pump(*app);
        stepUpdates(*app, 5);
        EXPECT_TRUE(shown(*app, list.window));
        press(*app, list.window->findButton(100));
        untilClosed(*app, list.window);
    }
}

TEST_F(MainMenuRun, HudButton122FadesTheInterfacesPageInAndALevelChangeCancelsTheFade) {
    auto app = start();
    app->goToLevel("Sample Hall", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Hall"));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    board->openWebCam();
    auto* page = dynamic_cast<WebCam*>(board->extraPage());
    ASSERT_NE(page, nullptr);
    board->openPage();
    EXPECT_FALSE(app->GetWidgetManager()->HasWidget(page));
    untilOpen(*app, page);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, page);
    EXPECT_EQ(board->extraPage(), page);
    page->close();
    untilClosed(*app, page);

    // A slow fade, and the level changes under it: the page goes with the board's interface and
    // the opener leaves without touching it.
    app->windowAnimationTime = 30.0f;
    board->openPage();
    stepGame(*app, 0);
    EXPECT_FALSE(openersDone(*app));
    app->goToLevel("Demo_A", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Demo_A"));
    stepUpdates(*app, 3);
    EXPECT_TRUE(openersDone(*app));
}

// A menu scene of the test's own without button 151 or 154 and without the two objects, a
// mini-games entry naming no button, and a greeting text holding a number format.
class MainMenuFaults : public tbapp_test::ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" xml_cfg_path="tb/bare_menu.xml" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
        writeFile("texts.xml", R"(<text id="DEFAULT_PLAYER" value="Player" />
<text id="BUTTON_WELCOME_PLAYER" value="%d for %s, not %s: 100%%" />
)");
        writeFile("tb/bare_menu.xml", R"(<Layer name="back" path="levels/ambience/meadow.png" x="0" y="0"/>
<Layer name="b_player" path="interface/btn_normal.png" x="400" y="300"/>)");
        writeFile(
            "tb/bare_menu_meta.xml",
            R"(<Button id="104" layer="b_player"><Text text="" font="fonts/Windsor15.txt" color="FFFFFFFF"/></Button>
<StartActions><Action name="changeflag" set="btns_ready"/></StartActions>)");
        writeFile("tb/tb_minigames_meta.xml", R"(<ISpyButton id="100" layer="g_close"/>
<Minigame check_id="Level One" minigame_name="Level One"><Button id="999"/></Minigame>)");
    }
};

TEST_F(MainMenuFaults, MissingButtonsObjectsAndEntriesAreSkippedWithALogLine) {
    C2MainMenu::extrasStarted = true;
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->profiles->getActive()->playerName = "Ann";
    app->LoadingThreadCompleted();
    ASSERT_TRUE(tbapp_test::TbAppTest::stepUntilShown(*app, "Main Menu"));
    auto* shownMenu = dynamic_cast<C2MainMenu*>(app->getCurrentWidget());
    ASSERT_NE(shownMenu, nullptr);
    EXPECT_TRUE(shownMenu->buttonsReady());
    EXPECT_TRUE(shownMenu->magicStickReady());
    shownMenu->ButtonDepress(151);
    EXPECT_TRUE(shownMenu->miniGames()->entries().empty());
    const std::string log = readFile("quendal.log");
    for (const char* line :
         {"QD: MainMenu: no object immediate_stone for show_us_the_stone",
          "QD: MainMenu: no scene button 151", "QD: MainMenu: no scene button 154",
          "QD: MainMenu: no object monstr_shadow3 for start_extras",
          "QD: Menu window ./tb/tb_minigames.xml: no scene button 999 for a mini-game entry"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The greeting's text is data: only one "%s" and "%%" are formats.
    EXPECT_EQ(shownMenu->welcomeButton()->getText(), "%d for Ann, not %s: 100%");
}

TEST_F(MainMenuFaults, AMiniGameEntryWithoutANameStaysLockedAndAPressOnItCloses) {
    writeFile("tb/tb_minigames_meta.xml", R"(<ISpyButton id="100" layer="g_close"/>
<ISpyButton id="301" layer="g_first"/>
<ISpyButton id="302" layer="g_second"/>
<Minigame check_id="Level One" minigame_name=""><Button id="301"/></Minigame>
<Minigame check_id="Level One" minigame_name="Level One"><Button id="302"/></Minigame>)");
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->profiles->getActive()->playerName = "Ann";
    app->profiles->getActive()->setLevelCompleted("Level One", true);
    app->LoadingThreadCompleted();
    ASSERT_TRUE(tbapp_test::TbAppTest::stepUntilShown(*app, "Main Menu"));
    auto* shownMenu = dynamic_cast<C2MainMenu*>(app->getCurrentWidget());
    ASSERT_NE(shownMenu, nullptr);
    MinigamesLevel* list = shownMenu->miniGames();
    ASSERT_EQ(list->entries().size(), 2u);
    // Its level is done and the cheat is on: the entry without a name still stays locked.
    for (const std::uint32_t cheat : {0u, 1u}) {
        app->cheatWord = cheat;
        list->refresh();
        EXPECT_TRUE(list->findButton(301)->isDisabled()) << cheat;
        EXPECT_FALSE(list->findButton(302)->isDisabled()) << cheat;
    }
    app->cheatWord = 0;
    // Pressed anyway, it starts nothing and closes the list.
    shownMenu->ButtonDepress(155);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return list->mParent != nullptr && list->mVisible; }, 300));
    list->ButtonDepress(301);
    EXPECT_TRUE(list->isClosing());
    EXPECT_TRUE(app->returnLevel.empty());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return list->mParent == nullptr; }, 300));
    EXPECT_EQ(app->getCurrentWidget(), shownMenu);
}

} // namespace
