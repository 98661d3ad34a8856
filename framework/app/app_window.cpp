// The main window and the input queue. The window procedure queues input and window-state
// messages; the loop hands one of them per step to DispatchQueuedMessage, which turns them into
// widget-manager calls in logical coordinates and tracks activation, minimising and focus.

#include "framework/app/kit_app_base.h"

#include "platform/clock.h"
#include "platform/clipboard.h"
#include "platform/thread.h"
#include "platform/window.h"

#include <cstdio>

namespace Kit {

using namespace platform::messages;

namespace {

constexpr int kVkReturn = 13;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr int kVkF4 = 115;
constexpr std::uint32_t kUpdateTimerId = 100;

bool IsQueuedMessage(std::uint32_t message) {
    switch (message) {
    case WM_MOVE: case WM_SIZE: case WM_CLOSE: case WM_ACTIVATEAPP: case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: case WM_TIMER: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

bool IsMouseMessage(std::uint32_t message) {
    return message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONUP);
}

std::intptr_t WindowProcEntry(const platform::WindowMessage& msg) {
    auto* app = static_cast<KitAppBase*>(platform::GetWindowUserData(msg.window));
    if (app == nullptr)
        return platform::DefWindowProc(msg);
    return app->WindowProc(msg);
}

} // namespace

void KitAppBase::RegisterWindowClasses() {
    platform::RegisterWindowClass("MainWindow", /*doubleClicks=*/true, &WindowProcEntry);
    platform::RegisterWindowClass("InvisWindow", /*doubleClicks=*/true, &WindowProcEntry);
}

void KitAppBase::MakeWindow() {
    if (mMainWindow != 0) {
        platform::SetWindowUserData(mMainWindow, nullptr);
        platform::DestroyWindow(mMainWindow);
        mMainWindow = 0;
    }
    std::uint32_t window = 0;
    if (mDemoPlaying || (mWindowedMode && !mChangeDisplayMode)) {
        platform::WindowedOptions options;
        options.clientWidth = mWidth;
        options.clientHeight = mHeight;
        options.caption = mTitle;
        options.maximizeBox = mMaximizeBox;
        const platform::Size outer = platform::OuterWindowSize(mWidth, mHeight, mMaximizeBox);
        const platform::Rect work = platform::GetDesktopWorkArea();
        if (mPreferredX == -1) {
            options.x = work.x + (work.width - outer.width) / 2;
            options.y = work.y + static_cast<int>((work.height - outer.height) * 0.382);
        } else {
            // Keep a remembered position on the desktop: at least 4 pixels in from the left,
            // top and right edges of the work area; the window never hangs off the bottom
            // either, where the title bar could no longer be reached.
            int x = std::max(mPreferredX, work.x + 4);
            int y = std::max(mPreferredY, work.y + 4);
            if (x + outer.width >= work.x + work.width - 4)
                x = work.x + work.width - 4 - outer.width;
            if (y + outer.height >= work.y + work.height - 4)
                y = std::max(work.y + 4, work.y + work.height - 4 - outer.height);
            options.x = x;
            options.y = y;
        }
        window = platform::CreateWindowed("MainWindow", options);
        mPhysicallyWindowed = true;
    } else {
        window = platform::CreateFullScreen("MainWindow", mTitle, mWidth, mHeight);
        mPhysicallyWindowed = false;
    }
    InitDisplay(window);
}

std::intptr_t KitAppBase::WindowProc(const platform::WindowMessage& msg) {
    std::intptr_t hookResult = 0;
    if (WindowProcHook(msg, hookResult))
        return hookResult;

    const std::uint32_t message = msg.message;
    switch (message) {
    case WM_DESTROY:
        std::fprintf(stderr, "DESTROYED HWND: %u\r\n", msg.window);
        return platform::DefWindowProc(msg);
    case WM_ENABLE:
        mDisabled = msg.wParam == 0;
        return 0;
    case WM_PAINT:
        if (mInitialized && !mCrashed) {
            if (mRunning)
                Redraw();
            return 0;
        }
        return platform::DefWindowProc(msg);
    case WM_QUERYOPEN:
        if (!AppCanRestore())
            return 0;
        return platform::DefWindowProc(msg);
    case WM_ENDSESSION:
        Shutdown();
        return 0;
    case WM_SETCURSOR:
        if (!mCrashed)
            EnforceCursor();
        return 1;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCLBUTTONDOWN: {
        const std::intptr_t result = platform::DefWindowProc(msg);
        ResetUpdateTimer();
        return result;
    }
    case WM_SYSCHAR:
        if (IsAltKeyUsed(static_cast<int>(msg.wParam)))
            return 0;
        return platform::DefWindowProc(msg);
    default:
        break;
    }

    if (message == WM_ACTIVATEAPP && !mDemoPlaying && msg.window == mMainWindow)
        mActive = msg.wParam != 0;

    if (IsQueuedMessage(message)) {
        if (mPopupActive)
            return platform::DefWindowProc(msg);
        const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
        if (keyDown || keyUp) {
            const int key = static_cast<int>(msg.wParam);
            if (key == kVkControl)
                mCtrlDown = keyDown;
            if (key == kVkMenu)
                mAltDown = keyDown;
            if (keyDown && PreviewKeyDown(key, mCtrlDown, mAltDown))
                return 0;
        }
        QueueMessage(msg);
        if (message == WM_SIZE)
            mSizeMinimized = msg.wParam == 1;
        if (message == WM_SYSKEYDOWN && msg.wParam != kVkF4)
            return 0;  // no other Alt key reaches the system menu
        if (message == WM_CLOSE) {
            CloseRequested();
            return 0;  // the window stays; the queued close ends the run
        }
        return platform::DefWindowProc(msg);
    }

    if (message == mNotifyMessage && mNotifyMessage != 0 && msg.window == mMainWindow) {
        HandleNotifyGameMessage(msg.wParam, msg.lParam);
        return 0;
    }
    return platform::DefWindowProc(msg);
}

void KitAppBase::QueueMessage(const platform::WindowMessage& msg) {
    if (!mInputQueue.empty()) {
        const std::uint32_t last = mInputQueue.back().message;
        if (last == WM_CLOSE)
            return;
        if (msg.message == WM_TIMER && last == WM_TIMER)
            return;
    }
    if (msg.message == WM_SYSCOLORCHANGE || msg.message == WM_DISPLAYCHANGE) {
        for (const platform::WindowMessage& queued : mInputQueue)
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                return;
    }
    mInputQueue.push_back(msg);
}

void KitAppBase::PumpSystemMessages() {
    platform::PumpMessages([this] { return mShutdown.load(); });
}

bool KitAppBase::DispatchQueuedMessage() {
    if (mInputQueue.empty())
        return false;
    const platform::WindowMessage msg = mInputQueue.front();
    mInputQueue.pop_front();
    const std::uint32_t message = msg.message;

    if (!mDemoPlaying) {
        switch (message) {
        case WM_MOVE:
            if (msg.window == mMainWindow && mWindowedMode) {
                const platform::WindowPlacement placement = platform::GetWindowPlacement(mMainWindow);
                if (placement.showState == platform::ShowCommand::Show ||
                    placement.showState == platform::ShowCommand::Normal) {
                    mPreferredX = placement.normalLeft;
                    mPreferredY = placement.normalTop;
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
                        if (mMuteWhenInactive)
                            Unmute(true);
                        if (mWidgetManager)
                            mWidgetManager->MarkAllDirty();
                    }
                }
                RefreshFocus();
                if (msg.wParam == 2)
                    SwitchScreenMode(false);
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
                if (mActive && !mWindowedMode && mWidgetManager)
                    mWidgetManager->MarkAllDirty();
                if (mURLOpening && !mActive)
                    mURLOpening = false;  // the browser took the focus: the opening worked
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            mLastInputTick = mLastTimerTick;
            const int key = static_cast<int>(msg.wParam);
            if (key == kVkReturn && message == WM_SYSKEYDOWN) {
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
            if (key == 'D' && mWidgetManager && mWidgetManager->IsKeyDown(kVkControl) &&
                mWidgetManager->IsKeyDown(kVkMenu)) {
                mDeveloperKeysOn = !mDeveloperKeysOn;
            }
            if (mWidgetManager && (!mDeveloperKeysOn || !DebugKeyDown(key)))
                mWidgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            mLastInputTick = mLastTimerTick;
            mAltEnterLatch = false;
            if (mWidgetManager)
                mWidgetManager->KeyUp(static_cast<int>(msg.wParam));
            break;
        case WM_CHAR:
            mLastInputTick = mLastTimerTick;
            if (mWidgetManager)
                mWidgetManager->KeyChar(static_cast<char>(msg.wParam & 0xFF));
            break;
        case WM_TIMER:
            if (!mCrashed && mRunning) {
                const std::uint32_t t = platform::GetTickCount();
                if (t - mLastTimerTick > 500)
                    mTimerGapTick = t;
                mLastTimerTick = t;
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
            if (IsMouseMessage(message) && !mCrashed)
                DispatchMouseMessage(msg);
            break;
        }
    }

    if (message == WM_CLOSE && (msg.window == mMainWindow || msg.window == mInvisibleWindow))
        Shutdown();
    return !mInputQueue.empty();
}

void KitAppBase::DispatchMouseMessage(const platform::WindowMessage& msg) {
    int x = static_cast<std::int16_t>(msg.lParam & 0xFFFF);
    int y = static_cast<std::int16_t>((msg.lParam >> 16) & 0xFFFF);
    if (!mWidgetManager)
        return;
    mWidgetManager->WindowToLogical(x, y);
    mLastInputTick = mLastTimerTick;
    mWidgetManager->MouseMove(x, y);
    if (!mMouseIn) {
        mMouseIn = true;
        EnforceCursor();
    }
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        platform::SetMouseCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 1);
        break;
    case WM_LBUTTONDBLCLK:
        platform::SetMouseCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 2);
        break;
    case WM_RBUTTONDOWN:
        platform::SetMouseCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, -1);
        break;
    case WM_RBUTTONDBLCLK:
        platform::SetMouseCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, -2);
        break;
    case WM_MBUTTONDOWN:
        platform::SetMouseCapture(mMainWindow);
        mWidgetManager->MouseDown(x, y, 3);
        break;
    case WM_LBUTTONUP:
        if (mWidgetManager->GetDownButtons() < 2)
            platform::ReleaseMouseCapture();
        mWidgetManager->MouseUp(x, y, 1);
        break;
    case WM_RBUTTONUP:
        if ((mWidgetManager->GetDownButtons() & ~2) == 0)
            platform::ReleaseMouseCapture();
        mWidgetManager->MouseUp(x, y, -1);
        break;
    case WM_MBUTTONUP:
        if ((mWidgetManager->GetDownButtons() & ~4) == 0)
            platform::ReleaseMouseCapture();
        mWidgetManager->MouseUp(x, y, 3);
        break;
    default:
        break;
    }
}

void KitAppBase::CheckMouseInWindow() {
    const platform::Point cursor = platform::GetCursorPos();
    const platform::Point origin = platform::ClientToScreen(mMainWindow, {0, 0});
    const int width = mPresentationWidth > 0 ? mPresentationWidth : mWidth;
    const int height = mPresentationHeight > 0 ? mPresentationHeight : mHeight;
    const bool in = platform::WindowFromPoint(cursor) == mMainWindow && cursor.x >= origin.x &&
                    cursor.y >= origin.y && cursor.x < origin.x + width && cursor.y < origin.y + height;
    if (in == mMouseIn)
        return;
    if (!in && mWidgetManager)
        mWidgetManager->MouseExit();
    mMouseIn = in;
    EnforceCursor();
}

void KitAppBase::RefreshFocus() {
    const bool wanted = mActive && !mMinimized;
    if (wanted == mHasFocus)
        return;
    mHasFocus = wanted;
    if (wanted) {
        if (mMuteWhenInactive)
            Unmute(true);
        if (mWidgetManager)
            mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteWhenInactive)
            Mute(true);
        if (mWidgetManager)
            mWidgetManager->LostFocus();
        LostFocus();
        platform::ReleaseMouseCapture();
        if (mWidgetManager)
            mWidgetManager->ReleaseHeldButtons();
    }
}

void KitAppBase::ClearKeyStates() {
    if (mWidgetManager)
        mWidgetManager->ClearKeyStates();
    mCtrlDown = false;
    mAltDown = false;
}

void KitAppBase::HandleNotifyGameMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    if (wParam != 0 || mMainWindow == 0)
        return;
    if (platform::IsWindowMinimized(mMainWindow))
        platform::ShowWindow(mMainWindow, platform::ShowCommand::Restore);
    platform::BringToFront(mMainWindow);
}

bool KitAppBase::IsAltKeyUsed(int character) {
    return character == 13 || character == 'r' || character == 'R';
}

bool KitAppBase::WindowProcHook(const platform::WindowMessage& msg, std::intptr_t& result) {
    result = 0;
    return false;
}

std::string KitAppBase::ReadClipboardText() {
    if (mDemoPlaying)
        return {};
    return platform::GetClipboardText();
}

void KitAppBase::LaunchCursorPoller() {
    if (mCursorPollerRunning)
        return;
    mCursorPollerRunning = true;
    mCursorThread = std::thread([this] { CursorPollerMain(); });
}

void KitAppBase::CursorPollerMain() {
    // Hands the software cursor its next position every 10 ms, so the cursor follows the
    // mouse even when nothing is drawn.
    platform::Point last{0, 0};
    while (!mShutdown) {
        if (mDDInterface && mMainWindow != 0) {
            platform::Point p = platform::ScreenToClient(mMainWindow, platform::GetCursorPos());
            if (p.x != last.x || p.y != last.y) {
                mDDInterface->SetCursorPos(p.x, p.y);
                last = p;
            }
        }
        platform::Sleep(10);
    }
    mCursorPollerRunning = false;
}

} // namespace Kit
