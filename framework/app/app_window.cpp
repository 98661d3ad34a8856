// The main window and the input queue. The window procedure queues input and window-state
// messages; the loop hands one of them per step to DispatchQueuedMessage, which turns them into
// widget-manager calls in logical coordinates and tracks activation, minimising and focus.

#include "framework/app/kit_app_base.h"

#include "base/path_utils.h"
#include "framework/app/demo_file.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/headless_window_system.h"
#include "platform/thread.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"

#include <algorithm>
#include <cstdio>

namespace Kit {

namespace {

bool IsQueuedMessage(std::uint32_t message) {
    using namespace platform; // message codes
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_ACTIVATEAPP:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

bool IsMouseMessage(std::uint32_t message) {
    using namespace platform; // message codes
    return message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONUP);
}

platform::WindowSystem* gAppWindowSystem = nullptr;

std::intptr_t WindowProcEntry(const platform::Message& msg) {
    platform::WindowSystem& ws = GetAppWindowSystem();
    auto* app = static_cast<KitAppBase*>(ws.GetUserData(msg.window));
    if (app == nullptr) return ws.DefWindowProc(msg);
    return app->WindowProc(msg);
}

} // namespace

platform::WindowSystem* SetAppWindowSystem(platform::WindowSystem* windows) {
    platform::WindowSystem* previous = gAppWindowSystem;
    gAppWindowSystem = windows;
    // Every reader of the cursor goes through the wrapper, on the same window system.
    WinCurWrapper::instance().setWindowSystem(windows);
    return previous;
}

platform::WindowSystem& GetAppWindowSystem() {
    if (gAppWindowSystem == nullptr) {
        static platform::HeadlessWindowSystem headless([] { return platform::GetTickCount(); });
        SetAppWindowSystem(&headless);
    }
    return *gAppWindowSystem;
}

platform::Point CursorScreenPos() {
    platform::Point p{};
    (void)WinCurWrapper::instance().getCursorPos(p);
    return p;
}

void KitAppBase::RegisterWindowClasses() {
    using namespace platform; // message codes
    for (const char* name : {"MainWindow", "InvisWindow"}) {
        platform::WindowClass windowClass;
        windowClass.name = name;
        windowClass.style = CS_DBLCLKS;
        windowClass.proc = &WindowProcEntry;
        RegisterWindowClassHook(windowClass, IsWin9x() ? 1 : 2);
        WindowSys().RegisterClass(windowClass);
    }
}

void KitAppBase::MakeWindow() {
    if (mMainWindow != platform::WindowHandle::None) {
        WindowSys().SetUserData(mMainWindow, nullptr);
        WindowSys().DestroyWindow(mMainWindow);
        mMainWindow = platform::WindowHandle::None;
        if (mWidgetManager) mWidgetManager->SetDestImage(nullptr);
    }
    platform::WindowDesc desc;
    desc.className = "MainWindow";
    desc.caption = mTitle;
    desc.clientSize = {mWidth, mHeight};
    if (mDemoPlaying || (mWindowedMode && !mChangeDisplayMode)) {
        desc.kind = platform::WindowKind::Windowed;
        desc.maximizeBox = mMaximizeBox;
        const platform::Size outer = WindowSys().OuterSizeForClient({mWidth, mHeight}, mMaximizeBox);
        const platform::Rect work = WindowSys().GetWorkArea();
        if (mPreferredX == -1) {
            desc.position.x = work.left + (work.Width() - outer.width) / 2;
            desc.position.y = work.top + static_cast<int>((work.Height() - outer.height) * 0.382);
        } else {
            // Keep a remembered position on the desktop: at least 4 pixels in from every edge
            // of the work area, so the title bar can always be reached.
            int x = std::max(mPreferredX, work.left + 4);
            int y = std::max(mPreferredY, work.top + 4);
            if (x + outer.width >= work.right - 4) x = work.right - 4 - outer.width;
            if (y + outer.height >= work.bottom - 4)
                y = std::max(work.top + 4, work.bottom - 4 - outer.height);
            desc.position = {x, y};
        }
        mPhysicallyWindowed = true;
    } else {
        desc.kind = platform::WindowKind::FullScreen;
        mPhysicallyWindowed = false;
    }
    const platform::WindowHandle window = WindowSys().CreateWindow(desc);
    if (window == platform::WindowHandle::None || !WindowSys().CanShowWindows()) mWindowUnseen = true;
    if (mScreenSaverMode && !mSaverCreated) {
        mSaverCreated = true;
        mSaverReference = CursorScreenPos();
    }
    InitDisplay(window);
}

std::intptr_t KitAppBase::WindowProc(const platform::Message& msg) {
    using namespace platform; // message codes
    if (mScreenSaverMode) {
        std::intptr_t filterResult = 0;
        if (ScreenSaverFilter(msg, filterResult)) return filterResult;
    }
    std::intptr_t hookResult = 0;
    if (WindowProcHook(msg, hookResult)) return hookResult;

    const std::uint32_t message = msg.message;
    switch (message) {
    case WM_DESTROY:
        std::fprintf(stderr, "DESTROYED HWND: %u\r\n", static_cast<unsigned>(msg.window));
        return WindowSys().DefWindowProc(msg);
    case WM_ENABLE:
        mDisabled = msg.wParam == 0;
        return WindowSys().DefWindowProc(msg);
    case WM_PAINT:
        if (mInitialized && !mCrashed) {
            if (mRunning) Redraw();
            return 0;
        }
        return WindowSys().DefWindowProc(msg);
    case WM_QUERYOPEN:
        if (!AppCanRestore()) return 0;
        return WindowSys().DefWindowProc(msg);
    case WM_ENDSESSION:
        Shutdown();
        return 0;
    case WM_SETCURSOR:
        if (!mCrashed) EnforceCursor();
        return 1;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCLBUTTONDOWN: {
        const std::intptr_t result = WindowSys().DefWindowProc(msg);
        ResetUpdateTimer();
        return result;
    }
    case WM_SYSCHAR:
        if (IsAltKeyUsed(static_cast<int>(msg.wParam))) return 0;
        return WindowSys().DefWindowProc(msg);
    case WM_SYSCOMMAND:
        // The monitor may power off and the system screen saver may start only once loading
        // is over (and the saver only over a window, not over the full screen).
        if ((msg.wParam & 0xFFF0) == SC_MONITORPOWER) {
            mMonitorPowerTick = platform::GetTickCount();
            if (!(mAllowMonitorPowerOff && mLoaded)) return 0;
        } else if ((msg.wParam & 0xFFF0) == SC_SCREENSAVE) {
            if (!(mLoaded && mPhysicallyWindowed)) return 0;
        }
        return WindowSys().DefWindowProc(msg);
    default:
        break;
    }

    if (message == WM_ACTIVATEAPP && !mDemoPlaying && msg.window == mMainWindow) mActive = msg.wParam != 0;

    if (IsQueuedMessage(message)) {
        if (mPopupActive) return WindowSys().DefWindowProc(msg);
        const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
        if (keyDown || keyUp) {
            const int key = static_cast<int>(msg.wParam);
            if (key == VK_CONTROL) mCtrlDown = keyDown;
            if (key == VK_MENU) mAltDown = keyDown;
            if (keyDown && PreviewKeyDown(key, mCtrlDown, mAltDown)) return 0;
        }
        // While a demo plays, typed characters are its playback keys and key downs reach the
        // developer keys; the messages are still queued (the widget tree does not get them).
        // An open demo dialog takes real input itself.
        if (mDemoPlaying && mDemoDialog == nullptr) {
            if (message == WM_CHAR)
                DemoKeyChar(static_cast<int>(msg.wParam & 0xFF));
            else if (message == WM_KEYDOWN && mDemoDeveloperKeys)
                (void)DebugKeyDown(static_cast<int>(msg.wParam));
        }
        QueueMessage(msg);
        if (message == WM_SIZE) mSizeMinimized = msg.wParam == 1;
        if (message == WM_SYSKEYDOWN && msg.wParam != VK_F4)
            return 0; // no other Alt key reaches the system menu
        if (message == WM_CLOSE) {
            CloseRequested();
            return 0; // the window stays; the queued close ends the run
        }
        return WindowSys().DefWindowProc(msg);
    }

    if (message == mNotifyMessage && mNotifyMessage != 0 && msg.window == mMainWindow) {
        HandleNotifyGameMessage(msg.wParam, msg.lParam);
        return 0;
    }
    return WindowSys().DefWindowProc(msg);
}

bool KitAppBase::ScreenSaverFilter(const platform::Message& msg, std::intptr_t& result) {
    using namespace platform; // message codes
    // Running as the screen saver: input ends it, the way a system screen saver ends.
    result = 0;
    if (mSaverClosing) return false;
    bool close = false;
    switch (msg.message) {
    case WM_CREATE:
        if (!mSaverCreated) {
            mSaverCreated = true;
            mSaverReference = CursorScreenPos();
        }
        return false;
    case WM_SYSCOMMAND: {
        const std::uintptr_t command = msg.wParam & 0xFFF0;
        return command == SC_SCREENSAVE || command == SC_CLOSE || command == SC_NEXTWINDOW ||
               command == SC_PREVWINDOW;
    }
    case WM_MOUSEMOVE: {
        const platform::Point p = CursorScreenPos();
        if (p.x != mSaverReference.x || p.y != mSaverReference.y) {
            ++mSaverMoves;
            mSaverReference = p;
        }
        if (mSaverMoves < 4) return true; // small jitters do not end the saver
        close = true;
        break;
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (msg.wParam != 0) return false;
        close = true;
        break;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        close = true;
        break;
    default:
        return false;
    }
    if (!close || msg.window != mMainWindow) return false;
    // Right after a monitor power request the system's own activation and mouse traffic
    // must not end the saver.
    const bool soonAfterPower =
        platform::GetTickCount() - mMonitorPowerTick <= 1000 && mMonitorPowerTick != 0;
    if (soonAfterPower &&
        (msg.message == WM_ACTIVATE || msg.message == WM_ACTIVATEAPP || msg.message == WM_NCACTIVATE ||
         msg.message == WM_CLOSE || msg.message == WM_MOUSEMOVE))
        return false;
    mSaverClosing = true;
    WindowSys().PostMessage(msg.window, WM_CLOSE, 0, 0);
    return false;
}

void KitAppBase::QueueMessage(const platform::Message& message) {
    using namespace platform; // message codes
    // The queued record carries the cursor as the game sees it (modifiers applied).
    platform::Message msg = message;
    msg.point = CursorScreenPos();
    if (!mInputQueue.empty()) {
        const std::uint32_t last = mInputQueue.back().message;
        if (last == WM_CLOSE) return;
        if (msg.message == WM_TIMER && last == WM_TIMER) return;
    }
    if (msg.message == WM_SYSCOLORCHANGE || msg.message == WM_DISPLAYCHANGE) {
        for (const platform::Message& queued : mInputQueue)
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE) return;
    }
    mInputQueue.push_back(msg);
}

void KitAppBase::PumpSystemMessages() {
    // The queue is handed on one message a loop step: while it holds kMaxQueuedInput, what
    // comes after waits in the window system (and its source: the back end, a script), so a
    // flood of input costs a bounded queue here instead of growing without end.
    const auto full = [this] { return mShutdown.load() || mInputQueue.size() >= kMaxQueuedInput; };
    if (!full()) WindowSys().PumpMessages(full);
}

bool KitAppBase::DispatchQueuedMessage() {
    using namespace platform; // message codes
    // Input still queued when the run ended goes nowhere: the widgets it would reach may use
    // what the shutdown cleared.
    if (mShutdown) mInputQueue.clear();
    if (mInputQueue.empty()) return false;
    const platform::Message msg = mInputQueue.front();
    mInputQueue.pop_front();
    mStillFrames = 0; // input or a window change: every owed frame is composed again
    const std::uint32_t message = msg.message;
    RecordDemoMessage(msg);

    // While a demo plays its records stand in for real input, which goes nowhere, except to a
    // demo dialog while one is open.
    if (!mDemoPlaying || mDemoDialog != nullptr) {
        switch (message) {
        case WM_MOVE:
            if (msg.window == mMainWindow && mWindowedMode) {
                platform::WindowPlacement placement;
                if (WindowSys().GetWindowPlacement(mMainWindow, placement) &&
                    (placement.showCommand == SW_SHOW || placement.showCommand == SW_SHOWNORMAL)) {
                    mPreferredX = placement.normalPosition.left;
                    mPreferredY = placement.normalPosition.top;
                }
            }
            break;
        case WM_SIZE:
            if (msg.window == mMainWindow && !mShutdown) {
                const bool minimized = msg.wParam == 1;
                if (minimized != mMinimized) {
                    mMinimized = minimized;
                    if (minimized && mMuteWhenInactive) {
                        Mute(true);
                    } else if (!minimized) {
                        if (mMuteWhenInactive) Unmute(true);
                        if (mWidgetManager) mWidgetManager->MarkAllDirty();
                    }
                }
                RefreshFocus();
                if (msg.wParam == 2) SwitchScreenMode(false);
            }
            break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            if (mWidgetManager) {
                mWidgetManager->SysColorChangedAll();
                mWidgetManager->MarkAllDirty();
            }
            break;
        case WM_ACTIVATEAPP:
            if (msg.window == mMainWindow && !mCrashed && !mShutdown) {
                RefreshFocus();
                if (mActive && !mWindowedMode && mWidgetManager) mWidgetManager->MarkAllDirty();
                if (mURLOpening && !mActive) URLOpenSucceeded(mURLBeingOpened);
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            mLastInputTick = mLastTimerTick;
            const int key = static_cast<int>(msg.wParam);
            if (key == VK_RETURN && message == WM_SYSKEYDOWN) {
                if (!mAltEnterLatch) {
                    if (mWindowedUnavailable || mFullScreenUnavailable)
                        ShowScreenModeUnavailable();
                    else
                        SwitchScreenMode(!mWindowedMode);
                    mAltEnterLatch = true;
                    ClearKeyStates();
                }
                break;
            }
            if (key == 'D' && mWidgetManager && mWidgetManager->IsKeyDown(VK_CONTROL) &&
                mWidgetManager->IsKeyDown(VK_MENU)) {
                mDeveloperKeysOn = !mDeveloperKeysOn;
                PlayMenuCommandSound();
            }
            if (mWidgetManager && (!(mDeveloperKeysOn || mDemoDeveloperKeys) || !DebugKeyDown(key)))
                mWidgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            mLastInputTick = mLastTimerTick;
            mAltEnterLatch = false;
            if (mWidgetManager) mWidgetManager->KeyUp(static_cast<int>(msg.wParam));
            break;
        case WM_CHAR:
            mLastInputTick = mLastTimerTick;
            if (mWidgetManager) mWidgetManager->KeyChar(static_cast<char>(msg.wParam & 0xFF));
            break;
        case WM_TIMER:
            if (!mCrashed && mRunning) {
                const std::uint32_t t = platform::GetTickCount();
                if (t - mLastTimerTick > 500) mTimerGapTick = t;
                mLastTimerTick = t;
                if (mURLOpening && t - mTimerGapTick > 5000) CheckURLWatch(t);
                CheckMouseInWindow();
            }
            break;
        case WM_MOUSEWHEEL:
            if (mWidgetManager) {
                const auto delta = static_cast<std::int16_t>((msg.wParam >> 16) & 0xFFFF);
                mWidgetManager->MouseWheel(delta / 120);
            }
            break;
        default:
            if (IsMouseMessage(message) && !mCrashed) DispatchMouseMessage(msg);
            break;
        }
    }

    if (message == WM_CLOSE && (msg.window == mMainWindow || msg.window == mInvisibleWindow)) Shutdown();
    return !mInputQueue.empty();
}

void KitAppBase::DispatchMouseMessage(const platform::Message& msg) {
    using namespace platform; // message codes
    int x = static_cast<std::int16_t>(msg.lParam & 0xFFFF);
    int y = static_cast<std::int16_t>((msg.lParam >> 16) & 0xFFFF);
    if (!mWidgetManager) return;
    mWidgetManager->WindowToLogical(x, y);
    mLastInputTick = mLastTimerTick;
    mWidgetManager->MouseMove(x, y);
    if (!mMouseIn) {
        RecordDemoEvent(kDemoMouseEnter);
        mMouseIn = true;
        EnforceCursor();
    }
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        WindowSys().SetCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 1);
        break;
    case WM_LBUTTONDBLCLK:
        WindowSys().SetCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 2);
        break;
    case WM_RBUTTONDOWN:
        WindowSys().SetCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, -1);
        break;
    case WM_RBUTTONDBLCLK:
        WindowSys().SetCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, -2);
        break;
    case WM_MBUTTONDOWN:
        WindowSys().SetCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 3);
        break;
    case WM_LBUTTONUP:
        if (mWidgetManager->GetDownButtons() < 2) WindowSys().ReleaseCapture();
        mWidgetManager->MouseUp(x, y, 1);
        break;
    case WM_RBUTTONUP:
        if ((mWidgetManager->GetDownButtons() & ~2) == 0) WindowSys().ReleaseCapture();
        mWidgetManager->MouseUp(x, y, -1);
        break;
    case WM_MBUTTONUP:
        if ((mWidgetManager->GetDownButtons() & ~4) == 0) WindowSys().ReleaseCapture();
        mWidgetManager->MouseUp(x, y, 3);
        break;
    default:
        break;
    }
}

void KitAppBase::CheckMouseInWindow() {
    const platform::Point cursor = CursorScreenPos();
    const platform::Point origin = WindowSys().ClientToScreen(mMainWindow, {0, 0});
    // The display's screen: the whole display when it fits the picture onto a wider desktop.
    const int width =
        mDDInterface && mDDInterface->GetDisplayWidth() > 0 ? mDDInterface->GetDisplayWidth() : mWidth;
    const int height =
        mDDInterface && mDDInterface->GetDisplayHeight() > 0 ? mDDInterface->GetDisplayHeight() : mHeight;
    const bool in = WindowSys().WindowFromPoint(cursor) == mMainWindow && cursor.x >= origin.x &&
                    cursor.y >= origin.y && cursor.x < origin.x + width && cursor.y < origin.y + height;
    if (in == mMouseIn) return;
    RecordDemoEvent(in ? kDemoMouseEnter : kDemoMouseLeave);
    if (!in && mWidgetManager) mWidgetManager->MouseExit();
    mMouseIn = in;
    EnforceCursor();
}

void KitAppBase::RestAudioWhenHidden() {
    if (std::shared_ptr<platform::AudioOutput> output = platform::CurrentAudioOutput())
        output->SetResting(mMinimized && mMuteDepth > 0);
}

void KitAppBase::RefreshFocus() {
    // Every change of the minimised state ends here.
    RestAudioWhenHidden();
    const bool wanted = mActive && !mMinimized;
    if (wanted == mHasFocus) return;
    mHasFocus = wanted;
    if (wanted) {
        if (mMuteWhenInactive) Unmute(true);
        if (mWidgetManager) mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteWhenInactive) Mute(true);
        if (mWidgetManager) mWidgetManager->LostFocus();
        LostFocus();
        WindowSys().ReleaseCapture();
        if (mWidgetManager) mWidgetManager->ReleaseHeldButtons();
    }
}

void KitAppBase::ClearKeyStates() {
    if (mWidgetManager) mWidgetManager->ClearKeyStates();
    mCtrlDown = false;
    mAltDown = false;
}

void KitAppBase::HandleNotifyGameMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    using namespace platform; // message codes
    if (wParam != 0 || mMainWindow == platform::WindowHandle::None) return;
    if (WindowSys().IsIconic(mMainWindow)) WindowSys().ShowWindow(mMainWindow, SW_RESTORE);
    WindowSys().SetForegroundWindow(mMainWindow);
}

bool KitAppBase::IsAltKeyUsed(int character) {
    return character == 13 || character == 'r' || character == 'R';
}

bool KitAppBase::WindowProcHook(const platform::Message& msg, std::intptr_t& result) {
    result = 0;
    return false;
}

std::string KitAppBase::ReadClipboardText() {
    if (mDemoPlaying) return {};
    return WindowSys().GetClipboardText();
}

void KitAppBase::LaunchCursorPoller() {
    // The thread only feeds the display's software cursor: without a display it has nothing
    // to do.
    if (mCursorPollerRunning || !mDDInterface) return;
    mCursorPollerRunning = true;
    // The cursor must keep up with the mouse while the main thread draws: both run one step
    // above normal.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    mCursorThread = platform::StartThread([this] {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
        CursorPollerMain();
    });
}

namespace {
constexpr std::uint32_t kHiddenCursorPollMs = 100;
} // namespace

void KitAppBase::CursorPollerMain() {
    // Every 10 ms, so the cursor follows the mouse even when nothing is drawn. The window
    // system's cursor queries are safe here.
    platform::Point last{0, 0};
    while (!mShutdown) {
        // A minimised or hidden window shows no cursor: look again now and then, for the
        // restore, instead of every 10 ms.
        const platform::WindowHandle window = mCursorWindow.load();
        if (window != platform::WindowHandle::None &&
            (WindowSys().IsIconic(window) || !WindowSys().IsWindowVisible(window))) {
            platform::Sleep(kHiddenCursorPollMs);
            continue;
        }
        (void)PollCursorOnce(last);
        platform::Sleep(10);
    }
    mCursorPollerRunning = false;
}

namespace {

std::uint64_t PackPoint(platform::Point p) {
    return static_cast<std::uint32_t>(p.x) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y))
                                                 << 32;
}

platform::Point UnpackPoint(std::uint64_t packed) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))};
}

} // namespace

bool KitAppBase::PollCursorOnce(platform::Point& last) {
    const platform::WindowHandle window = mCursorWindow.load();
    DDInterface* display = mDDInterface.get();
    if (display == nullptr || window == platform::WindowHandle::None) return false;
    // While a demo plays, the software cursor shows the demo's mouse.
    const platform::Point p = mDemoPlaying ? platform::Point{mDemoMouseX.load(), mDemoMouseY.load()}
                                           : WindowSys().ScreenToClient(window, CursorScreenPos());
    // Once anything was presented, the position the display last drew is what the cursor is
    // compared with.
    if (mCursorPresented) last = UnpackPoint(mPresentedCursor.load());
    if (p.x == last.x && p.y == last.y) return false;
    const std::uint32_t sincePresent = platform::GetTickCount() - mLastPresentTick.load();
    display->SetCursorPos(p.x, p.y);
    if (sincePresent > mCursorRefreshPeriod.load() + 5) {
        // No present is coming soon: have one made for the cursor alone.
        last = p;
        mCursorMoveRequested = true;
        return true;
    }
    // A present is due within the refresh period; it draws the pending position.
    return false;
}

void KitAppBase::NotePresentedCursor() {
    if (!mDDInterface) return;
    const Point drawn = mDDInterface->GetCurrentCursorPos();
    mPresentedCursor = PackPoint({drawn.mX, drawn.mY});
    mCursorPresented = true;
}

} // namespace Kit
