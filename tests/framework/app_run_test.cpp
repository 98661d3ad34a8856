// Whole runs of the application object on the headless back end: Init, Start with injected
// input, and the end of the run through the window's close or Alt+F4, with the settings saved.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/recording_widget_manager.h"

#include "base/path_utils.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/display/d3d_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace platform; // message and key codes
using kit_test::RecordingWidgetManager;

class RunApp : public Kit::KitAppBase {
public:
    RunApp() {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "KitRunTest";
        mRegistryKey = "Test\\Game";
        mOnlyOneInstance = false;
        auto manager = std::make_unique<RecordingWidgetManager>();
        tree = manager.get();
        mWidgetManager = std::move(manager);
        tree->onUpdate = [this] {
            const auto it = script.find(tree->updates);
            if (it != script.end()) it->second();
        };
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    void LoadingThreadCompleted() override { ++loadingCompleted; }

    // Actions run at the start of the given logic update.
    std::map<int, std::function<void()>> script;
    RecordingWidgetManager* tree = nullptr;
    int loadingCompleted = 0;
};

class AppRunTest : public kit_test::HeadlessAppTest {
protected:
    std::string settings() { return readFile(Kit::GetAppDataFolder() + "settings.ini"); }
};

TEST_F(AppRunTest, RunsWithInjectedInputUntilTheWindowIsClosed) {
    RunApp app;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    EXPECT_TRUE(app.mWindowedMode); // 1024×768 fits the 1920×1080 headless desktop
    const Point origin = app.WindowSys().ClientToScreen(app.mMainWindow, {0, 0});
    app.script[10] = [&] { windows().InjectClick({origin.x + 100, origin.y + 50}); };
    app.script[20] = [&] {
        windows().InjectKeyPress('A');
        windows().InjectWheel(-1.0);
    };
    // The (empty) loading body has long finished by now; its completion comes with an update.
    app.script[25] = [&] {
        while (!app.mLoaderFinished)
            std::this_thread::yield();
    };
    app.script[30] = [&] { windows().InjectCloseRequest(app.mMainWindow); };
    app.Start();

    EXPECT_TRUE(app.mShutdown);
    EXPECT_GE(app.tree->updates, 30);
    EXPECT_LT(app.tree->updates, 40);
    EXPECT_EQ(app.loadingCompleted, 1);
    const auto has = [&](const std::string& event) {
        return std::find(app.tree->events.begin(), app.tree->events.end(), event) != app.tree->events.end();
    };
    EXPECT_TRUE(has("down 100,50 1"));
    EXPECT_TRUE(has("up 100,50 1"));
    EXPECT_TRUE(has("keydown 65"));
    EXPECT_TRUE(has("keyup 65"));
    EXPECT_TRUE(has("wheel -1"));
    // The run ended cleanly: the settings are written with "InProgress" back at 0.
    EXPECT_NE(settings().find("InProgress=dw:0"), std::string::npos);
    EXPECT_NE(settings().find("MusicVolume=dw:50"), std::string::npos);
}

// A flood of input (a script's text lines, an endless writer) is handed on one message a step:
// the application takes from the window system only what its bounded queue holds, and a quit
// asked for from another thread (a signal's) is carried out at the next step, not after the
// flood has been handed on.
TEST_F(AppRunTest, AFloodOfInputIsTakenBoundedAndAQuitGoesAheadOfIt) {
    struct FloodApp : RunApp {
        [[nodiscard]] static std::size_t bound() { return kMaxQueuedInput; }
        [[nodiscard]] std::size_t queued() const { return mInputQueue.size(); }
        [[nodiscard]] long chars() const {
            return std::count(tree->events.begin(), tree->events.end(), "char a");
        }
    } app;
    app.Init();
    app.PreStart();
    windows().InjectText(std::string(20000, 'a'));
    bool updated = false;
    std::size_t most = 0;
    for (int step = 0; step < 200; ++step) {
        app.UpdateAppStep(updated);
        most = std::max(most, app.queued());
    }
    EXPECT_LE(most, FloodApp::bound());
    EXPECT_GT(app.chars(), 0) << "the flood is handed on meanwhile";

    std::thread([&] { app.Shutdown(); }).join();
    ASSERT_TRUE(app.mShutdownRequested);
    const long typed = app.chars();
    int steps = 0;
    while (!app.mShutdown && steps < 20000) {
        app.UpdateAppStep(updated);
        ++steps;
    }
    EXPECT_TRUE(app.mShutdown);
    EXPECT_LE(steps, 2);
    EXPECT_EQ(app.chars(), typed) << "nothing typed after the quit";
    app.PostStart();
}

TEST_F(AppRunTest, AltF4EndsTheRun) {
    RunApp app;
    app.Init();
    app.script[5] = [&] {
        windows().InjectKeyDown(VK_MENU);
        windows().InjectKeyDown(VK_F4);
    };
    app.Start();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_LT(app.tree->updates, 15);
    EXPECT_NE(settings().find("InProgress=dw:0"), std::string::npos);
}

TEST_F(AppRunTest, ARunThatDiesLeavesInProgressBehind) {
    {
        RunApp app;
        app.Init();
        EXPECT_TRUE(app.mPreviousRunEndedCleanly);
        EXPECT_NE(settings().find("InProgress=dw:1"), std::string::npos);
        app.mSettingsRead = false; // as if the process had died: nothing is written back
    }
    RunApp next;
    next.Init();
    EXPECT_FALSE(next.mPreviousRunEndedCleanly);
}

TEST_F(AppRunTest, ScreenTooSmallForTheWindowForcesFullScreen) {
    windows().SetDisplay(platform::HeadlessDisplay{{1024, 768}, 40, 60});
    RunApp app;
    app.Init();
    EXPECT_FALSE(app.mWindowedMode);
    EXPECT_TRUE(app.mWindowedUnavailable);
    EXPECT_FALSE(app.mPhysicallyWindowed);
}

TEST_F(AppRunTest, EightHundredLineScreenKeepsA768LineWindow) {
    windows().SetDisplay(platform::HeadlessDisplay{{1280, 800}, 40, 60});
    RunApp app;
    app.Init();
    EXPECT_TRUE(app.mWindowedMode);
    EXPECT_FALSE(app.mWindowedUnavailable);
}

TEST_F(AppRunTest, ProductLogStartsAfreshThenAppends) {
    RunApp app;
    app.LogToFile("lost: no file name yet");
    app.mLogFileName = "product.log";
    writeFile("product.log", "old run\n");
    app.LogToFile("first");
    app.LogToFile("second");
    EXPECT_EQ(readFile("product.log"), "first\nsecond\n");
}

TEST_F(AppRunTest, GameInfoTextShowsTheTimeSinceConstruction) {
    RunApp app;
    app.mVersionText = "1.2";
    kit_test::AdvanceClock(3725 * 1000);
    const std::string info = app.GetGameInfoText();
    EXPECT_EQ(
        info.rfind("Product: KitRunTest\r\nVersion: 1.2\r\nTime Loaded: 01:02:05\r\nFullscreen: No\r\n", 0),
        0u);
}

TEST_F(AppRunTest, TextTableKnowsOnlyItsEightEntries) {
    RunApp app;
    EXPECT_EQ(app.LookUpText("DIALOG_BUTTON_OK", "x"), "OK");
    EXPECT_EQ(app.LookUpText("NEW_VERSION_TITLE", "x"), "New Version");
    EXPECT_EQ(app.LookUpText("FATAL_ERROR", "FATAL ERROR"), "FATAL ERROR");
}

// The display's 3D flag as it was when the application deleted the display, and the advice the
// device gives about 3D.
struct DisplayState {
    bool is3D = true;
    bool recommended = false;
};

class FlagDisplay final : public Kit::DDInterface {
public:
    FlagDisplay(Kit::DisplayHost* host, DisplayState& state) : DDInterface(host), mState(state) {
        Set3D(state.is3D);
        GetD3DInterface()->SetRecommendation(true, state.recommended);
    }
    ~FlagDisplay() override { mState.is3D = Is3D(); }

private:
    DisplayState& mState;
};

class FlagDisplayApp : public RunApp {
public:
    explicit FlagDisplayApp(DisplayState& state) : mState(state) {}
    std::unique_ptr<Kit::DDInterface> CreateDisplay() override {
        return std::make_unique<FlagDisplay>(this, mState);
    }
    DisplayState& mState;
};

TEST_F(AppRunTest, Switched3DIsConfirmedAtDestruction) {
    struct Case {
        const char* name;
        bool recommended;
        bool trouble;
        int answer;
        bool is3DAfter;
        const char* stored; // "Is3D" afterwards, or null when none
        std::size_t boxes;
    };
    const Case cases[] = {
        // The trouble question would follow, but never after the first question was asked.
        {"answer no: off, nothing written, one question", false, true, kIdNo, false, nullptr, 1},
        {"answer yes: kept and written", false, true, kIdYes, true, "Is3D=dw:1", 1},
        {"recommended: written without asking", true, false, kIdNo, true, "Is3D=dw:1", 0},
        {"recommended with trouble: asked, no turns it off", true, true, kIdNo, true, "Is3D=dw:0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Kit::GetAppDataFolder() + "settings.ini");
        GetHeadlessMessageBoxSink().Reset();
        GetHeadlessMessageBoxSink().ScriptAnswer(c.answer);
        DisplayState state;
        state.recommended = c.recommended;
        {
            FlagDisplayApp app(state);
            app.Init();
            app.m3DChanged = true;
            app.m3DTrouble = c.trouble;
        }
        EXPECT_EQ(state.is3D, c.is3DAfter);
        const std::string text = settings();
        if (c.stored != nullptr)
            EXPECT_NE(text.find(c.stored), std::string::npos);
        else
            EXPECT_EQ(text.find("Is3D"), std::string::npos);
        const auto boxes = kit_test::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes[0].caption, " Hardware Acceleration Confirmation");
            EXPECT_EQ(boxes[0].kind, MessageBoxKind::YesNo);
            const char* start = c.recommended
                                    ? "Hardware Acceleration may not have been working"
                                    : "Hardware Acceleration was switched on during this session.\r\n";
            EXPECT_EQ(boxes[0].text.rfind(start, 0), 0u);
        }
    }
}

TEST_F(AppRunTest, SecondInstanceExitsUnlessInScreenSaverMode) {
    RunApp first;
    first.mOnlyOneInstance = true;
    first.Init();
    ASSERT_TRUE(first.mInitialized);

    RunApp second;
    second.mOnlyOneInstance = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kit_test::ExitCodeOf([&] { second.Init(); }), 0);
    // A scripted start learns why it ended at once.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("KitRunTest is already running"),
              std::string::npos);
    EXPECT_FALSE(second.mInitialized);

    RunApp saver;
    saver.mOnlyOneInstance = true;
    saver.mCommandLine = "quendal -screensaver";
    EXPECT_EQ(kit_test::ExitCodeOf([&] { saver.Init(); }), -1);
    EXPECT_TRUE(saver.mInitialized);
}

TEST_F(AppRunTest, BuiltInHandCursorsAreMadeAtStartUp) {
    RunApp app;
    app.Init();
    struct Case {
        CursorHandle cursor;
        Point hotSpot;
    };
    for (const Case& c : {Case{app.mPointingHandCursor, {11, 4}}, Case{app.mGrabbingHandCursor, {15, 10}}}) {
        const CursorShape* shape = app.WindowSys().GetCursorShape(c.cursor);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->width, 32);
        EXPECT_EQ(shape->height, 32);
        EXPECT_EQ(shape->hotSpot, c.hotSpot);
        // The hot spot lies inside the hand (white), the corner is transparent, and the hand has
        // a black outline.
        EXPECT_EQ(shape->pixels[c.hotSpot.y * 32 + c.hotSpot.x], 0xFFFFFFFFu);
        EXPECT_EQ(shape->pixels[0] >> 24, 0u);
        EXPECT_NE(std::count(shape->pixels.begin(), shape->pixels.end(), 0xFF000000u), 0);
    }
}

// A window system whose display cannot show a window: creating one fails.
class FailingWindowSystem final : public platform::WindowSystem {
public:
    FailingWindowSystem() : WindowSystem([] { return platform::GetTickCount(); }) {}

protected:
    DesktopInfo QueryDesktop() const override { return {}; }
    bool BackendCreateWindow(WindowHandle, const WindowState& state) override {
        return state.kind == platform::WindowKind::MessageOnly;
    }
};

// Settings a run finds in the file before it starts.
constexpr const char* kStoredScreenSettings = "ScreenMode=dw:0\r\nPreferredX=dw:40\r\nPreferredY=dw:30\r\n";

TEST_F(AppRunTest, RunWithoutAVisibleWindowKeepsTheScreenSettings) {
    // The stand-in for a missing display: a desktop too small for the window, so the run falls
    // back to full screen, which nobody sees. The fallback must not become the next start.
    platform::HeadlessDisplay display{{1024, 768}, 40, 60};
    display.showsWindows = false;
    windows().SetDisplay(display);
    RunApp app;
    Kit::SetAppDataFolder(dataFolder());
    std::filesystem::create_directories(Kit::GetAppDataFolder());
    app.script[3] = [&] { windows().InjectCloseRequest(app.mMainWindow); };
    app.Init();
    writeFile(Kit::GetAppDataFolder() + "settings.ini",
              std::string("[settings]\r\n") + kStoredScreenSettings);
    EXPECT_FALSE(app.mWindowedMode);
    app.Start();
    ASSERT_TRUE(app.mShutdown);
    const std::string text = settings();
    EXPECT_NE(text.find("ScreenMode=dw:0"), std::string::npos) << text;
    EXPECT_NE(text.find("PreferredX=dw:40"), std::string::npos) << text;
    EXPECT_EQ(text.find("WideScreenMode"), std::string::npos) << text;
    EXPECT_NE(text.find("InProgress=dw:0"), std::string::npos) << text; // the rest is saved
}

TEST_F(AppRunTest, BackEndThatCannotMakeTheWindowKeepsTheScreenSettings) {
    FailingWindowSystem failing;
    Kit::SetAppWindowSystem(&failing);
    {
        RunApp app;
        app.mWindowedMode = false; // as a fallback would leave it
        const int code = kit_test::ExitCodeOf([&] { app.Init(); });
        EXPECT_TRUE(app.mWindowUnseen);
        EXPECT_EQ(app.mMainWindow, WindowHandle::None);
        writeFile(Kit::GetAppDataFolder() + "settings.ini",
                  std::string("[settings]\r\n") + kStoredScreenSettings);
        (void)code; // a display that cannot start ends the run (code 1) or the run goes on
        app.Shutdown();
    }
    Kit::SetAppWindowSystem(&windows());
    const std::string text = settings();
    EXPECT_NE(text.find("ScreenMode=dw:0"), std::string::npos) << text;
    EXPECT_NE(text.find("PreferredY=dw:30"), std::string::npos) << text;
    EXPECT_NE(text.find("InProgress=dw:0"), std::string::npos) << text;
}

TEST_F(AppRunTest, AverageFrameRateIsPresentsPerSecondOfTheRun) {
    struct Case {
        int draws;
        std::uint32_t ms;
        int fps;
    };
    // 55 presents over 55 s is 1 a second, whatever the summed draw time was.
    for (const Case& c : {Case{55, 55000, 1}, Case{6000, 100000, 60}, Case{0, 5000, 0}, Case{10, 0, 0},
                          Case{2000000, 4000000, 500}}) {
        SCOPED_TRACE(c.draws);
        EXPECT_EQ(Kit::AverageFps(c.draws, c.ms), c.fps);
    }
}

TEST_F(AppRunTest, WindowClassHookSeesBothClassesWithTheSystemKind) {
    class HookApp : public RunApp {
    public:
        void RegisterWindowClassHook(platform::WindowClass& windowClass, int systemKind) override {
            seen.emplace_back(windowClass.name, systemKind);
            windowClass.style = 0; // the game's application clears the double-click style
        }
        std::vector<std::pair<std::string, int>> seen;
    };
    HookApp app;
    app.Init();
    // Never the old consumer family here: kind 2. (Kind 1 would also make the screen-saver
    // mode load that family's password check.)
    const std::vector<std::pair<std::string, int>> expected = {{"MainWindow", 2}, {"InvisWindow", 2}};
    EXPECT_EQ(app.seen, expected);
    // What the hook changed is what was registered: no double clicks reach the window.
    const Point origin = app.WindowSys().ClientToScreen(app.mMainWindow, {0, 0});
    app.WindowSys().ShowWindow(app.mMainWindow, SW_SHOW);
    windows().InjectClick({origin.x + 5, origin.y + 5});
    windows().InjectClick({origin.x + 5, origin.y + 5});
    std::vector<std::uint32_t> codes;
    platform::Message msg;
    while (app.WindowSys().PeekMessage(msg))
        codes.push_back(msg.message);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WM_LBUTTONDOWN), 2);
}

} // namespace
