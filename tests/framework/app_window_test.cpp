// The window procedure and the input queue: what is queued, what is collapsed, and what the
// widget tree receives when the loop hands the queued messages on.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/recording_widget_manager.h"

#include "platform/audio_output.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform; // message and key codes
using kit_test::RecordingWidgetManager;

// Feeds messages straight to the application's window procedure and checks what it puts in the
// input queue and what a recording widget tree hears once that queue is drained. Send builds a
// message and calls WindowProc, QueuedCodes reads the queue without consuming it, and DispatchAll
// then hands the entries on, so queue checks have to come before the drain. Mode switches and the
// notice about an unavailable mode are overridden to leave a record instead of acting. The fixture
// gives every test an initialised application with an emptied queue, and a few tests also pump the
// headless window system, for messages that travel through it.
class WindowApp : public Kit::KitAppBase {
public:
    WindowApp() {
        auto manager = std::make_unique<RecordingWidgetManager>();
        // The raw pointer is taken before the move because the application owns the manager from
        // then on. It is valid as long as mWidgetManager keeps that object.
        tree = manager.get();
        mWidgetManager = std::move(manager);
        mOnlyOneInstance = false;
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    // The argument is the wanted mode, so a recorded false means a switch to full screen.
    void SwitchScreenMode(bool windowed) override { modeSwitches.push_back(windowed); }
    void ShowScreenModeUnavailable() override { ++unavailableShown; }

    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return Send(mMainWindow, message, wParam, lParam);
    }
    std::intptr_t Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam = 0,
                       std::intptr_t lParam = 0) {
        // The message's point keeps its default here; a test that needs one builds its own
        // Message. The call is synchronous, so the result is the window procedure's own return
        // value.
        Message msg;
        msg.window = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return WindowProc(msg);
    }
    std::vector<std::uint32_t> QueuedCodes() const {
        std::vector<std::uint32_t> codes;
        for (const Message& m : mInputQueue)
            codes.push_back(m.message);
        return codes;
    }
    // One entry is handled per call, and the loop ends at the first false.
    void DispatchAll() {
        while (DispatchQueuedMessage()) {
        }
    }

    RecordingWidgetManager* tree = nullptr;
    std::vector<bool> modeSwitches;
    int unavailableShown = 0;
};

// Packs a point as mouse messages carry it, y in the high word and x in the low word. Masking
// keeps the two's complement of negative values: (10, -20) becomes 0xFFEC000A. The shift is done
// unsigned so that y cannot run into a sign bit.
std::intptr_t PointLParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

class AppWindowTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        // The base comes first: it installs the clock, working folder and window system that the
        // application is built on.
        HeadlessAppTest::SetUp();
        app = std::make_unique<WindowApp>();
        app->Init();
        ASSERT_TRUE(app->mInitialized);
        // Whatever Init left in the queue goes, so that tests can compare the whole queue with
        // what they sent. The main loop is not started here, hence the running flag set by hand.
        app->mInputQueue.clear();
        app->mRunning = true;
    }
    void TearDown() override {
        // The application has to go before the base removes the window system, folder and clock
        // beneath it.
        app.reset();
        HeadlessAppTest::TearDown();
    }
    std::unique_ptr<WindowApp> app;
};

// Eight messages leave three entries. A timer is merged only while the last entry is a timer too:
// the key press ends the first run of five, so the next timer gets an entry of its own and the one
// after it merges into that.
TEST_F(AppWindowTest, TimersCollapseIntoOneEntry) {
    for (int i = 0; i < 5; ++i)
        app->Send(WM_TIMER, 100);
    app->Send(WM_KEYDOWN, 'A');
    app->Send(WM_TIMER, 100);
    app->Send(WM_TIMER, 100);
    EXPECT_EQ(app->QueuedCodes(), (std::vector<std::uint32_t>{WM_TIMER, WM_KEYDOWN, WM_TIMER}));
}

// Unlike timers, these merge across other entries: the key press between them does not cause a
// second pass. Display and system colour changes count as the same request.
TEST_F(AppWindowTest, SystemColourChangesAreQueuedOnce) {
    app->Send(WM_DISPLAYCHANGE);
    app->Send(WM_KEYDOWN, 'A');
    app->Send(WM_SYSCOLORCHANGE);
    app->Send(WM_DISPLAYCHANGE);
    app->DispatchAll();
    EXPECT_EQ(app->tree->sysColorPasses, 1);
}

TEST_F(AppWindowTest, NothingIsQueuedBehindAClose) {
    // Zero means the message was handled, so the default processing, which would destroy the
    // window, does not run.
    EXPECT_EQ(app->Send(WM_CLOSE), 0);
    app->Send(WM_KEYDOWN, 'A');
    app->Send(WM_MOUSEMOVE, 0, PointLParam(5, 5));
    EXPECT_EQ(app->QueuedCodes(), std::vector<std::uint32_t>{WM_CLOSE});
    // The window stays until the queued close ends the run.
    EXPECT_TRUE(app->WindowSys().IsWindow(app->mMainWindow));
    EXPECT_FALSE(app->mShutdown);
    app->DispatchAll();
    // The shutdown flag is set when the close is dispatched, not when it arrives. The key and the
    // move sent after it were dropped, so the tree hears nothing.
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->tree->events.empty());
}

TEST_F(AppWindowTest, InputDuringASystemMessageBoxIsNotQueued) {
    app->mPopupActive = true;
    app->Send(WM_KEYDOWN, 'A');
    app->Send(WM_LBUTTONDOWN, 0, PointLParam(1, 1));
    EXPECT_TRUE(app->mInputQueue.empty());
}

// The sign of the last number tells the button and its size the clicks: 1 and 2 for left, -1 and
// -2 for right, 3 for middle. Every queued button message first moves the pointer to its point,
// and the negative y shows that coordinates are read as signed words.
TEST_F(AppWindowTest, MouseMessagesReachTheTreeWithTheirClickCounts) {
    struct Case {
        std::uint32_t message;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, {"move 10,-20", "down 10,-20 1"}},
        {WM_LBUTTONDBLCLK, {"move 10,-20", "down 10,-20 2"}},
        {WM_RBUTTONDOWN, {"move 10,-20", "down 10,-20 -1"}},
        {WM_RBUTTONDBLCLK, {"move 10,-20", "down 10,-20 -2"}},
        {WM_MBUTTONDOWN, {"move 10,-20", "down 10,-20 3"}},
        {WM_RBUTTONUP, {"move 10,-20", "up 10,-20 -1"}},
        {WM_MBUTTONDBLCLK, {}}, // never queued
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The recorder keeps its events between cases, so each case starts by emptying it.
        app->tree->events.clear();
        app->Send(c.message, 0, PointLParam(10, -20));
        app->DispatchAll();
        EXPECT_EQ(app->tree->events, c.events);
    }
}

// A notch is 120 units and the division rounds toward zero: -250 gives -2, and 60 gives 0, which
// is still delivered as an event.
TEST_F(AppWindowTest, WheelDeliversWholeNotches) {
    struct Case {
        int delta;
        const char* event;
    };
    for (const Case c :
         {Case{-120, "wheel -1"}, Case{240, "wheel 2"}, Case{60, "wheel 0"}, Case{-250, "wheel -2"}}) {
        SCOPED_TRACE(c.delta);
        app->tree->events.clear();
        // The delta sits in the high word of wParam. Narrowing to 16 bits first keeps a negative
        // value from spilling into the bits above: -120 becomes 0xFF88 and, after the shift,
        // 0xFF880000.
        const auto high =
            static_cast<std::uintptr_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(c.delta)));
        app->Send(WM_MOUSEWHEEL, high << 16);
        app->DispatchAll();
        EXPECT_EQ(app->tree->events, std::vector<std::string>{c.event});
    }
}

TEST_F(AppWindowTest, AltEnterTogglesOncePerPress) {
    // Starting in windowed mode makes the expected request false, for full screen.
    app->mWindowedMode = true;
    app->Send(WM_SYSKEYDOWN, VK_MENU);
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    app->Send(WM_SYSKEYDOWN, VK_RETURN); // held: auto-repeat
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    app->DispatchAll();
    EXPECT_EQ(app->modeSwitches, std::vector<bool>{false});
    // The Enter never reached the widget tree.
    for (const std::string& e : app->tree->events)
        EXPECT_NE(e, "keydown 13");

    // Releasing Enter arms the toggle again; without it the next press would count as auto-repeat.
    // The overridden switch just records, so from here the test counts requests and leaves their
    // direction alone.
    app->Send(WM_KEYUP, VK_RETURN);
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    app->DispatchAll();
    EXPECT_EQ(app->modeSwitches.size(), 2u);

    // With a mode unavailable the press explains instead of switching.
    app->Send(WM_KEYUP, VK_RETURN);
    app->mWindowedUnavailable = true;
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    app->DispatchAll();
    EXPECT_EQ(app->modeSwitches.size(), 2u);
    EXPECT_EQ(app->unavailableShown, 1);
}

TEST_F(AppWindowTest, SystemKeysAreSwallowedExceptAltF4) {
    EXPECT_EQ(app->Send(WM_SYSKEYDOWN, 'X'), 0);
    // Alt+F4 goes on to the default processing, which turns it into a close request.
    app->WindowSys().ShowWindow(app->mMainWindow, SW_SHOW);
    // Injected keys go to the focused window, so it must be shown and focused first. They are
    // injected instead of sent because the route through the window system and its default
    // processing is what is being tested.
    app->WindowSys().SetFocus(app->mMainWindow);
    windows().InjectKeyDown(VK_MENU);
    windows().InjectKeyDown(VK_F4);
    app->WindowSys().PumpMessages();
    ASSERT_FALSE(app->mInputQueue.empty());
    // Showing, focusing and the Alt key may have queued entries of their own, so only the last one
    // is compared.
    EXPECT_EQ(app->QueuedCodes().back(), WM_CLOSE);
    // Alt+Enter and Alt+R characters are swallowed.
    EXPECT_EQ(app->Send(WM_SYSCHAR, 13), 0);
    EXPECT_EQ(app->Send(WM_SYSCHAR, 'R'), 0);
}

TEST_F(AppWindowTest, MaximisingSwitchesToFullScreen) {
    app->Send(WM_SIZE, SIZE_MAXIMIZED);
    app->DispatchAll();
    EXPECT_EQ(app->modeSwitches, std::vector<bool>{false});
}

TEST_F(AppWindowTest, MinimisingMutesAndRestoringUnmutes) {
    // Puts the application into the active, unmuted state by hand, so that a later mute can come
    // only from minimising.
    app->mActive = true;
    app->RefreshFocus();
    ASSERT_FALSE(app->IsMuted());
    app->Send(WM_SIZE, SIZE_MINIMIZED);
    app->DispatchAll();
    EXPECT_TRUE(app->IsMuted());
    EXPECT_TRUE(app->mMinimized);
    app->Send(WM_SIZE, SIZE_RESTORED);
    app->DispatchAll();
    EXPECT_FALSE(app->IsMuted());
    EXPECT_GT(app->tree->markAllDirty, 0);
    // Automatic mutes do not count as the user's.
    EXPECT_EQ(app->mMuteDepth - app->mAutoMuteDepth, 0);
}

// Minimised and muted, nothing can be heard and nothing updates: the audio output rests (a
// sound card's thread and the music feeder sleep) until the window comes back or the sound does.
TEST_F(AppWindowTest, AMinimisedSilentGameRestsItsAudio) {
    // The last column follows from the other two: the output rests when minimised if either
    // minimising mutes or the player has muted already.
    struct Case {
        const char* name;
        bool muteWhenInactive;
        bool userMuted;
        bool restsMinimised;
    };
    const Case cases[] = {
        {"muted by minimising", true, false, true},
        {"still playing when minimised", false, false, false},
        {"muted by the player", false, true, true},
    };
    const std::shared_ptr<platform::AudioOutput> output = platform::AcquireAudioOutput();
    ASSERT_NE(output, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->mMuteWhenInactive = c.muteWhenInactive;
        app->mActive = true;
        app->RefreshFocus();
        // False marks the mute as the player's, not an automatic one. The check after it shows
        // that silence alone does not rest the output; the window must be minimised as well.
        if (c.userMuted) app->Mute(false);
        EXPECT_FALSE(output->IsResting());
        app->Send(WM_SIZE, SIZE_MINIMIZED);
        app->DispatchAll();
        EXPECT_EQ(output->IsResting(), c.restsMinimised);
        app->Send(WM_SIZE, SIZE_RESTORED);
        app->DispatchAll();
        EXPECT_FALSE(output->IsResting()) << "restored";
        // Second round for the player's mute: minimised again, the output has to wake as soon as
        // the sound returns, without waiting for the window. It also takes the mute back.
        if (c.userMuted) {
            app->Send(WM_SIZE, SIZE_MINIMIZED);
            app->DispatchAll();
            app->Unmute(false);
            EXPECT_FALSE(output->IsResting()) << "sound back while minimised";
            app->Send(WM_SIZE, SIZE_RESTORED);
            app->DispatchAll();
        }
    }
}

TEST_F(AppWindowTest, CharactersAndKeysReachTheTree) {
    app->Send(WM_KEYDOWN, 'A');
    // The character code arrives as the single byte 0xE9, in the order sent, between the key's two
    // events.
    app->Send(WM_CHAR, 0xE9);
    app->Send(WM_KEYUP, 'A');
    app->DispatchAll();
    EXPECT_EQ(app->tree->events,
              (std::vector<std::string>{"keydown 65", std::string("char ") + '\xE9', "keyup 65"}));
}

TEST_F(AppWindowTest, ScreenSaverEndsOnTheFourthMoveOrAnyKey) {
    app->mScreenSaverMode = true;
    // The filter reads the cursor as the game sees it (through the cursor wrapper), not the
    // message's own point.
    const auto move = [&](int x) {
        app->WindowSys().SetCursorPos({x, 10});
        // Built by hand because Send would leave the point at its default.
        Message msg;
        msg.window = app->mMainWindow;
        msg.message = WM_MOUSEMOVE;
        msg.point = {x, 10};
        return app->WindowProc(msg);
    };
    move(1);
    move(2);
    move(3);
    // A close request may still be waiting in the window system; pumping first makes sure the
    // check below would notice it.
    app->WindowSys().PumpMessages();
    EXPECT_FALSE(app->mShutdown);
    EXPECT_TRUE(app->mInputQueue.empty()); // the small moves were swallowed
    move(4);
    // Ending takes two steps: the pump lets the close request reach the window procedure, and the
    // dispatch acts on it.
    app->WindowSys().PumpMessages();
    app->DispatchAll();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(AppWindowTest, ScreenSaverEndsOnAKeyPress) {
    app->mScreenSaverMode = true;
    app->Send(WM_KEYDOWN, 'A');
    app->WindowSys().PumpMessages();
    app->DispatchAll();
    EXPECT_TRUE(app->mShutdown);
}

// For the three activation messages a zero wParam means deactivation. Shortly after a power-down
// that no longer ends the saver, while a key press still does.
TEST_F(AppWindowTest, ScreenSaverEndsWhenDeactivatedUnlessTheMonitorJustPoweredDown) {
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uintptr_t wParam;
        bool afterPower;
        bool closes;
    };
    const Case cases[] = {
        {"activate", WM_ACTIVATE, 1, false, false},
        {"deactivate", WM_ACTIVATE, 0, false, true},
        {"app deactivate", WM_ACTIVATEAPP, 0, false, true},
        {"frame deactivate", WM_NCACTIVATE, 0, false, true},
        {"deactivate after power-down", WM_ACTIVATE, 0, true, false},
        {"key after power-down", WM_KEYDOWN, 'A', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed first, because a plain assignment would build the new application while the
        // old one is still alive.
        app.reset();
        app = std::make_unique<WindowApp>();
        // Set before Init so that the start-up already runs in screen saver mode.
        app->mScreenSaverMode = true;
        app->Init();
        // Zero stands for no power-down. The fixture's clock starts at 100000, so a real tick
        // cannot be mistaken for it; after the advance a recorded power-down is 500 ms old.
        app->mMonitorPowerTick = c.afterPower ? platform::GetTickCount() : 0;
        kit_test::AdvanceClock(500);
        app->Send(c.message, c.wParam);
        EXPECT_EQ(app->mSaverClosing, c.closes);
    }
}

TEST_F(AppWindowTest, SecondInstanceNotificationRestoresTheWindow) {
    app->WindowSys().ShowWindow(app->mMainWindow, SW_MINIMIZE);
    ASSERT_TRUE(app->WindowSys().IsIconic(app->mMainWindow));
    // Handled inside the window procedure itself, so nothing has to be dispatched before the
    // checks.
    app->Send(app->mNotifyMessage, 0, 0);
    EXPECT_FALSE(app->WindowSys().IsIconic(app->mMainWindow));
    EXPECT_EQ(app->WindowSys().GetActiveWindow(), app->mMainWindow);
}

} // namespace
