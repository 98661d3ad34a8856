// The game's application object on its real start-up path, headless, with the executable's
// wiring: the order of start-up, the first board for each mode, the exit rule, the shutdown
// hooks, the display check, the switches and the font services.

#include "game/tb_app.h"

#include "app/wiring.h"
#include "effects/four_state_button.h"
#include "game/board_creators.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/sound/recording_sound_system.h"
#include "game/sound/sound_setup.h"
#include "game/texts.h"
#include "game/tutorial_events.h"
#include "game/xml_document.h"
#include "menus/dialogs/menu_board.h"
#include "menus/splash_screen.h"
#include "scene/level.h"
#include "tests/app/tb_app_fixture.h"

#include "framework/widgets/widget_manager.h"
#include "platform/shell.h"
#include "platform/window_messages.h"
#include "render/fonts/image_font.h"
#include "swrender/sw_tri.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tbapp_test::TbAppTest;
namespace fs = std::filesystem;

TEST_F(TbAppTest, StartUpRunsInOrderAndTheSplashLeadsToTheMainMenu) {
    for (auto& entry : SWTri_DrawFuncs)
        entry.store(nullptr);
    switchPetOn();
    TbApp app("", mWiring);
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_EQ(app.mProductName, "Moorglimse");
    EXPECT_EQ(app.mTitle, "Moor Test");
    EXPECT_EQ(getTbApp(), &app);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    for (const auto& entry : SWTri_DrawFuncs)
        EXPECT_NE(entry.load(), nullptr);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"QD: cursors init finished", "QD: Creating PETS_CAGE",
                                                    "QD: loading dialogs", "QD: Init finished"}));
    ASSERT_NE(app.getDefaultFont(), nullptr);
    EXPECT_EQ(app.profiles->getActive()->playerName, "Player");
    EXPECT_FLOAT_EQ(app.windowAnimationTime, 0.5f);
    EXPECT_EQ(app.hubLevel, "Main Menu");
    EXPECT_FALSE(petFeatureOff);

    // The first board is the splash screen; it loads the late data and the main menu on the
    // loading thread, then shows the menu.
    app.LoadingThreadCompleted();
    EXPECT_NE(dynamic_cast<SplashScreen*>(app.getCurrentWidget()), nullptr);
    EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
    EXPECT_EQ(app.currentWidget->mWidgetManager, app.GetWidgetManager());
    EXPECT_TRUE(app.mainMenuShown);
    EXPECT_NE(readFile("quendal.log").find("SplashScreen complete"), std::string::npos);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "QD: cursors init finished", "QD: Creating PETS_CAGE", "QD: loading dialogs",
                              "QD: Init finished", "SplashScreen started loading", "Dialog characters loaded",
                              "QD: Creating journal", "QD: MainMenu: loading movies",
                              "QD: MainMenu: loading minigames", "QD: MainMenu: loading topsecret",
                              "QD: MainMenu: loading credits", "QD: Main menu started"}));
}

// Without pictures to show (a splash file that does not load, or one without "Splash") the
// splash screen still loads the main menu and hands over to it.
TEST_F(TbAppTest, ASplashFileWithoutSplashesStillReachesTheMainMenu) {
    for (const char* text : {"<Splash path=", "<Loader loader=\"images/splash/loader\" />"}) {
        SCOPED_TRACE(text);
        fs::remove("quendal.log");
        writeFile("splash.xml", text);
        TbApp app("", mWiring);
        app.Init();
        ASSERT_TRUE(app.mInitialized);
        app.LoadingThreadCompleted();
        ASSERT_NE(dynamic_cast<SplashScreen*>(app.getCurrentWidget()), nullptr);
        EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
        const std::string log = readFile("quendal.log");
        EXPECT_NE(log.find("SplashScreen started loading"), std::string::npos);
        EXPECT_NE(log.find("SplashScreen complete"), std::string::npos);
        app.quitNow();
    }
}

TEST_F(TbAppTest, TheGameStartsOnItsDataShowsTheMainMenuAndSavesAtExit) {
    // data/ as it is, without the fixtures.
    useGameData();
    {
        TbApp app("", mWiring);
        app.Init();
        ASSERT_TRUE(app.mInitialized);
        app.LoadingThreadCompleted();
        EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
        const std::vector<std::string> lines = logLines();
        const auto finished = std::find(lines.begin(), lines.end(), "QD: Init finished");
        ASSERT_NE(finished, lines.end());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), finished + 1),
                  (std::vector<std::string>{"QD: cursors init finished", "QD: loading dialogs",
                                            "QD: Init finished"}));
        // The preload list's fonts and aliases came with the late data.
        EXPECT_EQ(app.getFont("small"), app.getFont("fonts/Windsor8.txt"));
        kit_test::AdvanceClock(3000);
        // The exit screen, then its end.
        app.Shutdown();
        EXPECT_NE(dynamic_cast<PreExitWindow*>(app.getCurrentWidget()), nullptr);
        runUpdates(app, [&] { return app.mShutdown.load(); });
        EXPECT_TRUE(app.mShutdown);
    }
    EXPECT_GE(storedPlayTime(), 3);
    EXPECT_NE(settings().find("fstart=dw:0"), std::string::npos) << settings();
}

// A request to end the run from outside (the executable's signal watcher calls requestQuit on
// SIGINT and SIGTERM, from its own thread) is kept until start-up can end and then ends the run
// with the settings saved, whatever is shown: one that came while the game was starting ends it
// as Init finishes; one at the main menu, at the next update, without the exit screen; one
// while an earlier close's exit screen plays (and would play on, a scene without a video never
// ending), at the next update too.
TEST_F(TbAppTest, AQuitRequestedFromOutsideEndsTheRunAsSoonAsStartUpCanEnd) {
    writeFile("levels/pre_exit.xml",
              R"(<Layer name="backdrop" path="images/splash/title_screen.png" x="0" y="0"/>)");
    enum When { WhileStarting, AtTheMainMenu, OverTheExitScreen };
    for (const When when : {WhileStarting, AtTheMainMenu, OverTheExitScreen}) {
        SCOPED_TRACE(when);
        fs::remove(userFolder() + "settings.ini");
        TbApp app("-nologo", mWiring);
        if (when == WhileStarting) {
            std::thread watcher([&] { app.requestQuit(); });
            watcher.join();
            app.Init();
            EXPECT_TRUE(app.mShutdown);
        } else {
            app.Init();
            app.LoadingThreadCompleted();
            ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
            if (when == OverTheExitScreen) {
                app.Shutdown();
                ASSERT_NE(dynamic_cast<PreExitWindow*>(app.getCurrentWidget()), nullptr);
                stepUpdates(app, 50);
                ASSERT_FALSE(app.mShutdown);
            }
            std::thread watcher([&] { app.requestQuit(); });
            watcher.join();
            runUpdates(app, [&] { return app.mShutdown.load(); });
            EXPECT_TRUE(app.mShutdown);
            if (when == AtTheMainMenu) {
                EXPECT_EQ(shownTitle(app), "Main Menu");
            }
        }
        EXPECT_NE(settings().find("InProgress=dw:0"), std::string::npos) << settings();
        EXPECT_NE(settings().find("tpt=dw:"), std::string::npos) << settings();
        EXPECT_NE(settings().find("fstart=dw:0"), std::string::npos) << settings();
    }
}

// A quit from another thread just as the transition to a level has covered the screen (the
// fractional update finished it; the next update would switch): the update that carries out the
// quit switches no level, ends no transition and delivers no tutorial event. PreShutdown has
// cleared what a new level and the boards' tutorials would use.
TEST_F(TbAppTest, AQuitAsTheTransitionEndsSwitchesNoLevelAndDeliversNoEvent) {
    int deliveries = 0;
    const std::function<void()> deliver = mWiring.deliverTutorialEvents;
    mWiring.deliverTutorialEvents = [&] {
        ++deliveries;
        if (deliver) deliver();
    };
    TbApp app("-nologo", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.goToLevel("Level One", 0);
    ASSERT_NE(app.transition, nullptr) << "the main menu leads on through the transition";
    for (int i = 0; i < 2000 && !app.transition->isFinished(); ++i) {
        kit_test::AdvanceClock(10);
        tbapp_test::waitForLoader(app);
        app.UpdateFrames();
        app.DeleteQueuedWidgets();
        ASSERT_NE(app.transition, nullptr);
        app.DoUpdateFramesF(1.0f);
        app.DeleteQueuedWidgets();
    }
    ASSERT_TRUE(app.transition != nullptr && app.transition->isFinished());
    postTutorialEvent(7, nullptr);
    deliveries = 0;
    std::thread watcher([&] { app.requestQuit(); });
    watcher.join();
    app.UpdateFrames();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(deliveries, 0) << "no tutorial event after the shutdown";
    EXPECT_EQ(getTutorialEventQueue().count(), 0u) << "the events are spent all the same";
    EXPECT_NE(app.levelLoader->getLevelName(), "Level One") << "no level switched to";
    EXPECT_NE(app.transition, nullptr) << "the transition was not ended into its level";
    EXPECT_EQ(shownTitle(app), "Main Menu");
}

// A close while the window is minimised (or unmapped) quits at once: the exit screen could not
// be seen, and with no widget updates while minimised it would never end.
TEST_F(TbAppTest, AMinimisedGameQuitsWithoutTheExitScreen) {
    test_support::CopyGameData(PROJECT_DATA_DIR, fs::current_path());
    TbApp app("", mWiring);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.mMinimized = true; // as a WM_SIZE of the minimised window leaves it
    app.Shutdown();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(dynamic_cast<PreExitWindow*>(app.getCurrentWidget()), nullptr);
}

TEST_F(TbAppTest, WithThePetOffNoPetDataIsMade) {
    writeFile("globals.xml", R"(<Tama featureOn="0" />)");
    bool made = false;
    mWiring.createPetData = [&] {
        made = true;
        return std::unique_ptr<PetService>();
    };
    TbApp app("", mWiring);
    app.Init();
    EXPECT_TRUE(petFeatureOff);
    EXPECT_FALSE(app.isPetFeatureOn());
    EXPECT_FALSE(made);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"QD: cursors init finished", "QD: loading dialogs",
                                                    "QD: Init finished"}));
}

TEST_F(TbAppTest, DeveloperModeLoadsTheLateDataDuringStartUp) {
    switchPetOn();
    TbApp app("-developer", mWiring);
    app.Init();
    EXPECT_EQ(logLines(), (std::vector<std::string>{"QD: cursors init finished", "Dialog characters loaded",
                                                    "QD: Creating journal", "QD: Creating PETS_CAGE",
                                                    "QD: loading dialogs", "QD: Init finished"}));
}

TEST_F(TbAppTest, SwitchesAreSubstringsAnywhere) {
    struct Case {
        const char* line;
        bool developer, save, cheat, noLogo, tester;
    };
    const Case cases[] = {
        {"", false, false, false, false, false},
        {"-developer", true, false, false, false, false},
        {"-developer -nologo", true, false, false, true, false},
        {"-savegame", false, true, false, false, false},
        {"x-developerx-tester", true, false, false, false, true},
        {"-llmgzzz", false, false, true, false, false},
        {"-Developer -SAVE", false, false, false, false, false},
        {"-nologo-save-llmgzzz-tester-developer", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TbApp app(c.line, mWiring);
        EXPECT_EQ(developerMode, c.developer);
        EXPECT_EQ(saveInDeveloperMode, c.save);
        EXPECT_EQ(app.cheatWord, c.cheat ? 1u : 0u);
        EXPECT_EQ(app.mDeveloperKeysOn, c.cheat);
        EXPECT_EQ(app.noLogo, c.noLogo);
        EXPECT_EQ(app.tester, c.tester);
        // The framework's own switches are never read.
        EXPECT_TRUE(app.mCommandLineParsed);
    }
}

TEST_F(TbAppTest, TheFirstBoardFollowsTheModes) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"-developer", "Levels"},
        {"-developer -nologo", "Levels"},
        {"-nologo", "Main Menu"},
        {"", "Splash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        {
            TbApp app(c.line, mWiring);
            app.Init();
            app.LoadingThreadCompleted();
            EXPECT_EQ(app.mainMenuShown, std::string(c.shown) == "Main Menu");
            // The main menu is loaded behind the loading screen.
            runUpdates(app, [&] { return app.loadingScreen == nullptr; });
            if (std::string(c.shown) == "Levels")
                EXPECT_NE(dynamic_cast<MenuBoard*>(app.getCurrentWidget()), nullptr);
            else if (std::string(c.shown) == "Splash")
                EXPECT_NE(dynamic_cast<SplashScreen*>(app.getCurrentWidget()), nullptr);
            else
                EXPECT_EQ(shownTitle(app), c.shown);
        }
        developerMode = false;
    }
}

TEST_F(TbAppTest, TheLevelListShowsTheLevelClicked) {
    TbApp app("-developer", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    auto* list = dynamic_cast<MenuBoard*>(app.getCurrentWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->levelList()->GetLineCount(), 4);
    list->ListItemClicked(0, 0, 1);
    EXPECT_TRUE(stepUntilShown(app, "Level One"));
    developerMode = false;
}

TEST_F(TbAppTest, AnHourOfPlayShowsTheExitScreenOnceAndOneSecondMoreQuitsAtOnce) {
    struct Case {
        int stored;
        bool exitScreen;
    };
    for (const Case& c : {Case{3600, true}, Case{3601, false}}) {
        SCOPED_TRACE(c.stored);
        writeSettings("tpt=dw:" + std::to_string(c.stored) + "\n");
        TbApp app("-nologo", mWiring);
        app.Init();
        app.LoadingThreadCompleted();
        ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
        // The run so far took no time.
        app.playTime.runStart = platform::CalendarSeconds();
        EXPECT_EQ(app.getTotalPlayTime(), c.stored);
        app.Shutdown();
        EXPECT_TRUE(app.shutdownRequested);
        EXPECT_EQ(app.mShutdown.load(), !c.exitScreen);
        if (!c.exitScreen) {
            // The stored time and the run's, up to the write: the shutdown first waits for the
            // loading thread (in the loader's looks, on the game's clock), which a loaded machine
            // can stretch past a second.
            const std::string stored = settings();
            const std::size_t at = stored.find("tpt=dw:");
            ASSERT_NE(at, std::string::npos) << stored;
            const long saved = std::stol(stored.substr(at + 7));
            EXPECT_GE(saved, 3601) << stored;
            EXPECT_LE(saved, 3601 + (platform::CalendarSeconds() - app.playTime.runStart)) << stored;
            continue;
        }
        EXPECT_NE(dynamic_cast<PreExitWindow*>(app.getCurrentWidget()), nullptr);
        Kit::Widget* exitScreen = app.getCurrentWidget();
        // A second request changes nothing: the screen stays until its video ends.
        app.Shutdown();
        EXPECT_EQ(app.getCurrentWidget(), exitScreen);
        EXPECT_FALSE(app.mShutdown);
        kit_test::AdvanceClock(5000);
        runUpdates(app, [&] { return app.mShutdown.load(); });
        EXPECT_TRUE(app.mShutdown);
        // Quitting saved the play time (the run's seconds included) and the first start.
        EXPECT_GE(storedPlayTime(), 3605) << settings();
        EXPECT_NE(settings().find("fstart=dw:0"), std::string::npos) << settings();
    }
}

// The exit screen offers its skip button only past 899 s of play ("Skip" unless the meta file
// names a text); the button ends the program at once, and so does the end of the "video"
// layer's clip, once.
TEST_F(TbAppTest, TheExitScreenSkipButtonComesAfter899SecondsAndItsVideoEndsTheGame) {
    struct Case {
        int stored;
        const char* textUtf8; // null: the sample meta file as it is
        const char* label;    // null: no button
    };
    for (const Case& c :
         {Case{899, nullptr, nullptr}, Case{900, nullptr, "Skip"}, Case{900, "Leave", "Leave"}}) {
        SCOPED_TRACE(c.stored);
        writeSettings("tpt=dw:" + std::to_string(c.stored) + "\n");
        if (c.textUtf8 != nullptr) {
            std::string meta = readFile(std::string(PROJECT_DATA_DIR) + "/levels/pre_exit_meta.xml");
            meta.replace(meta.find("font="), 0, std::string("textUtf8=\"") + c.textUtf8 + "\" ");
            writeFile("levels/pre_exit_meta.xml", meta);
        }
        TbApp app("-nologo", mWiring);
        app.Init();
        app.LoadingThreadCompleted();
        ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
        app.playTime.runStart = platform::CalendarSeconds();
        app.Shutdown();
        auto* screen = dynamic_cast<PreExitWindow*>(app.getCurrentWidget());
        ASSERT_NE(screen, nullptr);
        if (c.label == nullptr) {
            EXPECT_EQ(screen->skipButton(), nullptr);
            // The clip (4 s) ends the game; its layer leaves the scene.
            runUpdates(
                app, [&] { return app.mShutdown.load(); }, 800);
            EXPECT_TRUE(app.mShutdown);
            EXPECT_EQ(screen->getLevel()->findLayer("video"), nullptr);
            continue;
        }
        FourStateButton* skip = screen->skipButton();
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->mLabel, c.label);
        EXPECT_EQ(skip->mId, PreExitWindow::kSkipButton);
        EXPECT_EQ(skip->mParent, screen);
        EXPECT_EQ(skip->mX, 804);
        EXPECT_EQ(skip->mY, 704);
        EXPECT_EQ(skip->mWidth, 200);
        EXPECT_EQ(skip->mHeight, 48);
        EXPECT_EQ(skip->mColors[0], Kit::Color(0xF4, 0xEC, 0xD8, 0xFF));
        EXPECT_EQ(skip->mColors[1], Kit::Color(0xFF, 0xE8, 0xA0, 0xFF));
        windows().InjectActivation(true);
        pump(app);
        stepUpdates(app, 5);
        // The button's press, as its listener hears it.
        skip->mButtonListener->ButtonDepress(skip->mId);
        EXPECT_TRUE(app.mShutdown);
    }
}

// A scene without a "video" layer never ends by itself.
TEST_F(TbAppTest, AnExitScreenWithoutAVideoLayerStays) {
    writeFile("levels/pre_exit.xml",
              R"(<Layer name="backdrop" path="images/splash/title_screen.png" x="0" y="0"/>)");
    TbApp app("-nologo", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.Shutdown();
    ASSERT_NE(dynamic_cast<PreExitWindow*>(app.getCurrentWidget()), nullptr);
    stepUpdates(app, 700);
    EXPECT_FALSE(app.mShutdown);
    app.quitNow();
}

// A "video" layer whose clip did not open (missing, not a video, cut short: a build without
// ffmpeg, a damaged file) ends the exit screen as its clip's end would, once; the player is not
// left on a screen that ignores every later close.
TEST_F(TbAppTest, AnExitScreenWhoseClipDidNotOpenEndsTheGame) {
    const std::string clip = "movies/exit_night.avi";
    const std::string whole = fs::exists(clip) ? readFile(clip) : std::string();
    struct Case {
        const char* name;
        std::string bytes; // empty: no file
    };
    std::vector<Case> cases = {{"missing", ""}, {"not a video", "This is not a video.\n"}};
    if (whole.size() > 8192) cases.push_back({"cut short", whole.substr(0, 8192)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(clip);
        if (!c.bytes.empty()) writeFile(clip, c.bytes);
        TbApp app("-nologo", mWiring);
        app.Init();
        app.LoadingThreadCompleted();
        ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
        app.Shutdown();
        auto* screen = dynamic_cast<PreExitWindow*>(app.getCurrentWidget());
        ASSERT_NE(screen, nullptr);
        runUpdates(
            app, [&] { return app.mShutdown.load(); }, 800);
        EXPECT_TRUE(app.mShutdown);
        EXPECT_EQ(screen->getLevel()->findLayer("video"), nullptr);
    }
}

TEST_F(TbAppTest, WithoutAnExitScreenLevelTheGameQuitsAtOnce) {
    writeFile("levels.xml", R"(<Level name="Main Menu" type="MainMenu" />)");
    TbApp app("-nologo", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.Shutdown();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(shownTitle(app), "Main Menu");
}

TEST_F(TbAppTest, UnsupportedDisplayEndsTheGameBeforeAnythingIsWritten) {
    struct Case {
        platform::Size desktop;
        bool unsupported;
    };
    // 1024×768 fits no window on a 1024×768 desktop, but the display mode exists; an 800×600
    // desktop has neither.
    for (const Case& c : {Case{{800, 600}, true}, Case{{1024, 768}, false}, Case{{1920, 1080}, false}}) {
        SCOPED_TRACE(c.desktop.width);
        platform::GetHeadlessMessageBoxSink().Reset();
        fs::remove_all(settingsRoot());
        writeSettings("tpt=dw:500\n");
        platform::HeadlessDisplay display;
        display.desktop = c.desktop;
        windows().SetDisplay(display);
        TbApp app("", mWiring);
        app.Init();
        const auto boxes = kit_test::RecordedMessageBoxes();
        const bool shown = !boxes.empty() && boxes.front().caption == "Error";
        EXPECT_EQ(shown, c.unsupported);
        EXPECT_EQ(app.mShutdown.load(), c.unsupported);
        EXPECT_EQ(app.mInitialized, !c.unsupported);
        if (c.unsupported) {
            EXPECT_EQ(boxes.front().text, "Needs 1024x768");
            EXPECT_FALSE(fs::exists(userFolder() + "profiles"));
        } else {
            EXPECT_EQ(app.mWindowedUnavailable, c.desktop.width == 1024);
        }
        // The display check never replaced the stored play time with a fresh one.
        EXPECT_NE(settings().find("tpt=dw:500"), std::string::npos) << settings();
    }
}

// Services that record what the shutdown does to them, in order.
struct Recorder {
    std::vector<std::string> calls;
    std::mutex lock;
    void add(const std::string& call) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
    bool has(const std::string& call) {
        std::lock_guard<std::mutex> guard(lock);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class RecordingJournal final : public JournalService {
public:
    explicit RecordingJournal(Recorder& recorder) : mRecorder(recorder) {}
    void startContentThread() override {
        mThread = std::thread([this] {
            while (!mStop)
                std::this_thread::yield();
            mRecorder.add("journal content thread ended");
        });
    }
    void joinContentThread() override {
        mStop = true;
        if (mThread.joinable()) mThread.join();
    }
    Kit::Widget* widget() override { return nullptr; }
    void clear() override { mRecorder.add("journal cleared"); }
    ~RecordingJournal() override { joinContentThread(); }

private:
    Recorder& mRecorder;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

class RecordingPet final : public PetService {
public:
    explicit RecordingPet(Recorder& recorder) : mRecorder(recorder) {}
    void loadFromXml(const XmlNode&) override { mRecorder.add("pet loaded"); }
    void createLaboratory() override { mRecorder.add("laboratory"); }
    void clear() override { mRecorder.add("pet cleared"); }

private:
    Recorder& mRecorder;
};

// A board that says when the loading thread drops it.
class RecordedBoard final : public tbapp_test::PlainBoard {
public:
    explicit RecordedBoard(Recorder& recorder) : mRecorder(recorder) {}
    ~RecordedBoard() override { mRecorder.add("slow board deleted"); }

private:
    Recorder& mRecorder;
};

TEST_F(TbAppTest, ShutdownEndsTheThreadsBeforeClearingWhatTheyFill) {
    Recorder recorder;
    mWiring.createJournal = [&](BaseApp&) { return std::make_unique<RecordingJournal>(recorder); };
    switchPetOn();
    mWiring.createPetData = [&] { return std::make_unique<RecordingPet>(recorder); };
    mWiring.deleteCharacterNames = [&] { recorder.add("character names deleted"); };
    mWiring.loadCharacterNames = [&](const std::string& path) { recorder.add("character names " + path); };
    // "Slow One" is still being built on the loading thread when the shutdown begins. Its build
    // then goes on until the journal is cleared or a while has passed: a shutdown that cleared
    // without ending and joining the loading thread first would clear during the build.
    std::atomic<TbApp*> running{nullptr};
    std::atomic<bool> building{false};
    BoardCreators creators = getBoardCreators();
    creators.set(BoardSlot::MainMenu, [&](const BoardRequest& request) -> std::unique_ptr<BoardInterface> {
        if (request.record.name != "Slow One") {
            auto board = std::make_unique<tbapp_test::PlainBoard>();
            board->setLevelDescription(request.record);
            return board;
        }
        building = true;
        while (running.load() == nullptr || !running.load()->mShutdown)
            std::this_thread::yield();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until && !recorder.has("journal cleared"))
            std::this_thread::yield();
        recorder.add("slow board built");
        return std::make_unique<RecordedBoard>(recorder);
    });
    mWiring.boards = &creators;
    writeFile("levels.xml",
              std::string(tbapp_test::kLevels) + "<Level name=\"Slow One\" type=\"MainMenu\" />\n");
    {
        TbApp app("-nologo", mWiring);
        app.Init();
        app.LoadingThreadCompleted();
        ASSERT_TRUE(app.levelLoader->start("Slow One", 0, 1, 0.0f));
        while (!building)
            std::this_thread::yield();
        running = &app;
        app.quitNow();
    }
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"character names languages/eng_characters_map.xml", "pet loaded",
                                        "laboratory", "slow board built", "slow board deleted",
                                        "journal content thread ended", "journal cleared", "pet cleared",
                                        "character names deleted"}));
}

TEST_F(TbAppTest, EmptySlotsAndAnUnsupportedDisplayRunNoHooks) {
    Recorder recorder;
    BoardCreators noBoards;
    mWiring = AppWiring{}; // nothing wired at all
    mWiring.boards = &noBoards;
    switchPetOn();
    mWiring.createPetData = [&] { return std::make_unique<RecordingPet>(recorder); };
    mWiring.deleteCharacterNames = [&] { recorder.add("character names deleted"); };
    {
        TbApp app("-developer", mWiring);
        app.Init();
        app.LoadingThreadCompleted(); // no level list to show
        EXPECT_EQ(app.getCurrentWidget(), nullptr);
        app.Shutdown(); // no exit screen can be built: quits
        EXPECT_TRUE(app.mShutdown);
    }
    // The pet screen is built as the pet data is: the late data ran before it existed.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pet loaded", "laboratory", "pet cleared"}));
    developerMode = false;

    recorder.calls.clear();
    platform::HeadlessDisplay display;
    display.desktop = {800, 600};
    windows().SetDisplay(display);
    {
        TbApp app("", mWiring);
        app.Init();
        EXPECT_TRUE(app.mShutdown);
    }
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TbAppTest, TesterModeOffersTheStatisticsAndStartsTheMailerOnYes) {
    struct Case {
        const char* line;
        int answer;
        bool prompt;
        bool started;
    };
    for (const Case& c :
         {Case{"-tester", platform::kIdYes, true, true}, Case{"-tester", platform::kIdNo, true, false},
          Case{"", platform::kIdYes, false, false}}) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.answer));
        platform::GetHeadlessMessageBoxSink().Reset();
        platform::GetRecordingShell().Reset();
        writeSettings("StatsMailer=/opt/mailer/send stats\n");
        platform::GetHeadlessMessageBoxSink().ScriptAnswer(c.answer);
        {
            TbApp app(c.line, mWiring);
            app.Init();
            app.quitNow();
        }
        bool prompted = false;
        for (const auto& box : kit_test::RecordedMessageBoxes())
            prompted |= box.text == "Thanks for testing!!! Click YES to send game stats" &&
                        box.caption.empty() && box.kind == platform::MessageBoxKind::YesNo;
        EXPECT_EQ(prompted, c.prompt);
        const auto requests = platform::GetRecordingShell().Requests();
        ASSERT_EQ(requests.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(requests[0].program, "/opt/mailer/send stats");
            EXPECT_EQ(requests[0].arguments,
                      (std::vector<std::string>{userFolder() + "profiles/statistics.xml"}));
        }
    }
}

TEST_F(TbAppTest, FontsByNameAliasesAndLoops) {
    TbApp app("", mWiring);
    app.Init();
    Kit::ImageFont* plain = app.getFont("fonts/Windsor8.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, app.getDefaultFont());
    EXPECT_EQ(app.getFont("./fonts/Windsor8.txt"), plain);
    EXPECT_EQ(app.getFontName(plain), "fonts/Windsor8.txt");

    app.addFontAlias("small", "tiny");
    app.addFontAlias("TINY", "./fonts/Windsor8.txt");
    EXPECT_EQ(app.getFont("Small"), plain);

    // A loop ends: the name reached is no font, so the default font answers.
    app.addFontAlias("a", "b");
    app.addFontAlias("b", "a");
    EXPECT_EQ(app.getFont("a"), app.getDefaultFont());
    // A missing descriptor gives the default font and is not kept.
    EXPECT_EQ(app.getFont("fonts/missing.txt"), app.getDefaultFont());
    EXPECT_EQ(app.getFontName(app.getDefaultFont()), "");
    // "" is "def15", a copy of the default font kept under that name.
    Kit::ImageFont* def15 = app.getFont("");
    EXPECT_NE(def15, app.getDefaultFont());
    EXPECT_EQ(def15->mFontData, app.getDefaultFont()->mFontData);
    EXPECT_EQ(app.getFontName(def15), "def15");
    std::unique_ptr<Kit::ImageFont> copy = app.createFontCopy("small");
    EXPECT_EQ(copy->mFontData, plain->mFontData);
}

TEST_F(TbAppTest, WindowClassesLoseTheDoubleClickAndFocusSetsTheTitle) {
    TbApp app("", mWiring);
    platform::WindowClass windowClass;
    windowClass.style = platform::CS_DBLCLKS | 0x3;
    app.RegisterWindowClassHook(windowClass, 2);
    EXPECT_EQ(windowClass.style, 0x3u);

    app.Init();
    app.LostFocus();
    EXPECT_EQ(app.mPaused, 1);
    EXPECT_EQ(windows().GetWindowText(app.mMainWindow), "Moor Test (paused)");
    app.GotFocus();
    EXPECT_EQ(app.mPaused, 0);
    EXPECT_EQ(windows().GetWindowText(app.mMainWindow), "Moor Test");
}

TEST_F(TbAppTest, SoundSystemsAreSetUpUpdatedAndFollowTheMusicVolume) {
    writeFile("cfg.xml", R"(<Texts path="texts.xml" /><StoryMusic path="sounds/story.ogg" />)");
    RecordingSoundSystem* music = nullptr;
    RecordingSoundSystem* sfx = nullptr;
    MusicController* controller = nullptr;
    mWiring.createMusicSystem = [&] {
        auto system = std::make_unique<RecordingSoundSystem>();
        music = system.get();
        return std::unique_ptr<AbstractSoundSystem>(std::move(system));
    };
    mWiring.createSfxSystem = [&](MusicController* given) {
        controller = given;
        auto system = std::make_unique<RecordingSoundSystem>();
        sfx = system.get();
        return std::unique_ptr<AbstractSoundSystem>(std::move(system));
    };
    TbApp app("", mWiring);
    app.Init();
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(app.sfxSystem.get(), sfx);
    EXPECT_EQ(controller, music);
    EXPECT_TRUE(sfx->isUnloadAllowed());
    std::vector<std::string> ids;
    for (const InterfaceSound& sound : tbInterfaceSounds())
        ids.push_back(sound.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(sfx->loadedIds(), ids);
    EXPECT_EQ(music->pathOf("story"), "sounds/story.ogg");

    EXPECT_FLOAT_EQ(music->masterVolume(), 0.5f);
    app.SetMusicVolume(0.25);
    EXPECT_FLOAT_EQ(music->masterVolume(), 0.25f);
    app.Mute(false);
    app.SetMusicVolume(0.75);
    EXPECT_FLOAT_EQ(music->masterVolume(), 0.0f);

    const int musicUpdates = music->updateCount();
    const int sfxUpdates = sfx->updateCount();
    app.UpdateFrames();
    EXPECT_EQ(music->updateCount(), musicUpdates + 1);
    EXPECT_EQ(sfx->updateCount(), sfxUpdates + 1);
}

// The "Video" element reaches the video player's settings once, "packets" in KB; a count too
// large for the bytes in an int is held to the largest one.
TEST_F(TbAppTest, VideoSettingsArePassedOnceInBytes) {
    struct Case {
        const char* video;
        int frames, packets, sleep;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {R"(<Video frames="8" packets="512" sleep="-1" />)", 8, 524288, -1},
        {R"(<Video packets="3000000" />)", 0, std::numeric_limits<int>::max(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        writeFile("cfg.xml", std::string(R"(<Texts path="texts.xml" />)") + c.video);
        std::vector<std::array<int, 3>> calls;
        mWiring.setVideoSettings = [&](int frames, int packets, int sleep) {
            calls.push_back({frames, packets, sleep});
        };
        TbApp app("", mWiring);
        app.Init();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], (std::array<int, 3>{c.frames, c.packets, c.sleep}));
    }
}

TEST_F(TbAppTest, AnInvalidSoundDeviceGivesTheSilentSystem) {
    mWiring.createSfxSystem = [](MusicController*) { return std::make_unique<RecordingSoundSystem>(false); };
    TbApp app("", mWiring);
    app.Init();
    ASSERT_NE(app.sfxSystem, nullptr);
    EXPECT_EQ(dynamic_cast<RecordingSoundSystem*>(app.sfxSystem.get()), nullptr);
    EXPECT_EQ(app.sfxSystem->getName(), "sfx");
    EXPECT_TRUE(app.sfxSystem->isUnloadAllowed());
}

TEST_F(TbAppTest, ProfileSettingsForAllProfilesAndTheTestProfile) {
    TbApp app("", mWiring);
    app.setEyeCandiesForAllProfiles(false); // before the profiles exist: nothing
    app.Init();
    app.profiles->addProfile("Ann");
    app.setEyeCandiesForAllProfiles(false);
    app.setTipsForAllProfiles(true);
    for (int i = 0; i < app.profiles->count(); ++i) {
        EXPECT_TRUE(app.profiles->at(i)->disableEyeCandies);
        EXPECT_FALSE(app.profiles->at(i)->disableTips);
    }

    XmlDocument request;
    ASSERT_TRUE(
        request.loadFromText(R"(<GenerateProfile on="1" curLevel="Level Two" name="Ann" />)", "request"));
    app.generateTestProfile(request);
    GameProfile* active = app.profiles->getActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->playerName, "Ann");
    EXPECT_TRUE(active->isLevelCompleted("Level One"));
    EXPECT_FALSE(active->isLevelCompleted("Level Two"));
    int named = 0;
    for (int i = 0; i < app.profiles->count(); ++i)
        named += app.profiles->at(i)->playerName == "Ann";
    EXPECT_EQ(named, 1);

    ASSERT_TRUE(
        request.loadFromText(R"(<GenerateProfile on="1" curLevel="Nowhere" name="Bo" />)", "request"));
    app.generateTestProfile(request);
    const auto boxes = kit_test::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Failed to creat test profile, no such level");
    EXPECT_EQ(app.profiles->indexOf("Bo"), -1);
}

// The name comes from the stepped clock, set to a known time once the loading thread (the one
// thread that sleeps on it) has ended. The line on standard output reports a written file only:
// a screenshot that could not be written is not announced as made.
TEST_F(TbAppTest, ScreenshotsGoIntoTheFolderOfTheDayAndAreAnnouncedOnceWritten) {
    TbApp app("", mWiring);
    app.Init();
    app.levelLoader->cancel();
    const std::int64_t target = 86400 + 3 * 3600 + 4 * 60 + 5; // 1970-01-02 03:04:05
    ASSERT_LT(platform::CalendarSeconds(), target);
    kit_test::AdvanceClock(static_cast<std::uint32_t>((target - platform::CalendarSeconds()) * 1000));

    testing::internal::CaptureStdout();
    app.makeScreenshot();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Make screenshot to [./screen_shots/1970_01_02/03h04m05s.jpg]\n");
    EXPECT_TRUE(fs::exists("screen_shots/1970_01_02/03h04m05s.jpg"));

    // The next day's folder cannot be made: a file of that name stands in the way.
    writeFile("screen_shots/1970_01_03", "not a folder");
    kit_test::AdvanceClock(86400u * 1000u);
    testing::internal::CaptureStdout();
    app.makeScreenshot();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists("screen_shots/1970_01_03/03h04m05s.jpg"));
}

TEST(FormatWithTwoNumbers, DataTextIsNeverAFormat) {
    struct Case {
        const char* text;
        const char* out;
    };
    const Case cases[] = {
        {"%dx%d", "1024x768"},
        {"%s needs %d", "%s needs 1024"},
        {"100%% at %d", "100% at 1024"},
        {"%d %d %d", "1024 768 %d"},
        {"%n%", "%n%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatWithTwoNumbers(c.text, 1024, 768), c.out) << c.text;
}

} // namespace
