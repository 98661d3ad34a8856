// The main loop: logic in fixed ticks of mUpdateInterval ms (100 a second), never more than
// 200 ms owed; a fractional update per frame; drawing only when something is dirty and
// presenting when something was drawn or a second has passed; sleeping for the time left.
// Every reading of time comes from the platform clock, so tests step it by hand.

#include "framework/app/kit_app_base.h"

#include "render/display/dd_image.h"

#include "framework/app/demo_file.h"
#include "framework/sound/music_interface.h"
#include "platform/clock.h"
#include "platform/frame_sink.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Kit {

namespace {

constexpr double kMaxOwedMs = 200.0;
// The longest wait of a minimised loop: ten updates' worth, well inside what may be owed.
constexpr int kMinimizedWaitMs = 100;
// A picture that came out the same this many frames in a row is still: it is then composed at
// most once per kStillComposeMs until a frame differs or a message arrives, so whatever starts
// to move on its own is on the screen within that time.
constexpr int kStillFramesBeforeSlowing = 30;
constexpr std::uint32_t kStillComposeMs = 50;

std::int32_t SignedDiff(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b);
}

} // namespace

int AverageFps(int draws, std::uint32_t elapsedMs) {
    // draws × 1000 ÷ milliseconds, in 64 bits so a long run cannot overflow.
    return elapsedMs == 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(draws) * 1000 / elapsedMs);
}

void KitAppBase::Start() {
    if (mShutdown) return;
    PreStart();
    MainLoop();
    PostStart();
}

void KitAppBase::PreStart() {
    LaunchCursorPoller();
    if (mAutoStartLoader) LaunchLoadingThread();
    WindowSys().ShowWindow(mMainWindow, platform::SW_SHOW);
    WindowSys().SetFocus(mMainWindow);
    platform::BeginTimerPeriod(1);
    const std::uint32_t t = platform::GetTickCount();
    mRunning = true;
    mStartTick = t;
    mLastInputTick = t;
    mLastTimerTick = t;
}

void KitAppBase::MainLoop() {
    while (!mShutdown) {
        mExitLoop = false;
        UpdateApp();
    }
}

bool KitAppBase::UpdateApp() {
    for (;;) {
        bool updated = false;
        if (!UpdateAppStep(updated)) return false;
        if (updated) return true;
    }
}

bool KitAppBase::UpdateAppStep(bool& updated) {
    updated = false;
    if (mExitLoop) return false;
    if (mStepState == 3) mStepState = 0;
    ++mStepDepth;

    if (mStepState == 0) {
        // A quit asked for from another thread (a signal's) goes ahead of the input still
        // queued: the queue is handed on one message a step and the request is otherwise
        // carried out only once it is empty, which a flood of input puts off for good.
        if (mShutdownRequested) Shutdown();
        PumpSystemMessages();
        PlayDemoRecords();
        if (!DispatchQueuedMessage()) mStepState = 1;
        --mStepDepth;
        return true;
    }

    if (mFrozen != 0) {
        if (mFrozen == 2) {
            platform::Sleep(mUpdateInterval);
            --mStepDepth;
            mStepState = 3;
            return true;
        }
        mFrozen = 2;
        DoUpdateFrames();
        DoUpdateFramesF(1.0f);
        DrawDirty();
    } else {
        const int before = mUpdateCount;
        TimedUpdateStep(true);
        updated = mUpdateCount != before;
    }
    --mStepDepth;
    return true;
}

void KitAppBase::AccumulateOwedTime(std::uint32_t now) {
    if (mLastClockReading != 0) {
        const double elapsed = static_cast<double>(now - mLastClockReading);
        mPendingUpdatesTime = std::max(0.0, std::min(kMaxOwedMs, mPendingUpdatesTime + elapsed));
    }
    mLastClockReading = now;
}

void KitAppBase::RunTooFastCheck(std::uint32_t now) {
    // Three blocks of a second's worth of updates in 800 ms or less each mean the display
    // does not hold us to its refresh: frame locking goes off for good.
    const int blockSize = (mUpdateInterval + 999) / mUpdateInterval;
    if (++mFastCheckCount < blockSize) return;
    mFastCheckCount = 0;
    if (now - mFastCheckTick > 800) {
        mFastCheckStrikes = 0;
    } else if (++mFastCheckStrikes >= 3) {
        mTooFast = true;
    }
    mFastCheckTick = now;
}

bool KitAppBase::TimedUpdateStep(bool allowSleep) {
    // A shutdown asked for from another thread (a signal) is carried out here, on the main
    // thread. Once it has run, the game's PreShutdown has cleared what the widgets use: this
    // step updates and draws nothing more, and the loop ends at its next step.
    if (mShutdownRequested) Shutdown();
    if (mShutdown) return true;

    const double q =
        mSmoothUpdates ? 1000.0 / mRefreshRate / mSpeedMultiplier : mUpdateInterval / mSpeedMultiplier;
    const float r = mSmoothUpdates ? 1000.0f / static_cast<float>(mRefreshRate * mUpdateInterval) : 1.0f;
    const bool frameLocked = !mDemoPlaying && mSmoothUpdates && !mLastDrawSkipped && !mTooFast &&
                             (!mPhysicallyWindowed || (mWaitForVSync && !mSoftVSync));

    // A playing demo may have to run ahead (a jump, or to the end); paused, it stands still.
    if (mDemoPlaying && mDemoDialog != nullptr) {
        // A demo dialog is open: the game stands still, the dialog is drawn and takes input.
        if (!allowSleep) return false;
        mStepState = 3;
        DrawDirty();
        platform::Sleep(static_cast<std::uint32_t>(mUpdateInterval));
        DeleteQueuedWidgets();
        return true;
    }
    if (mDemoPlaying && DemoRunAhead(r)) return true;

    if (mSpeedMultiplier > 0 && !(mDemoPlaying && mDemoPaused)) {
        const std::uint32_t now = platform::GetTickCount();
        std::uint32_t slept = 0;
        if (!frameLocked) AccumulateOwedTime(now);

        bool drawDecision = mStepState != 1 && mStepState != 2;
        if (mStepState == 1) {
            ++mUpdatesSinceDraw;
            const int maxUpdates = static_cast<int>(std::ceil(mSpeedMultiplier * 10));
            if (mUpdatesSinceDraw >= maxUpdates && mLoaded) {
                drawDecision = true;
            } else {
                double threshold = q;
                if (frameLocked) threshold = mUpdatedSinceDraw ? static_cast<int>(q * 0.75) : 0;
                if (threshold > mPendingUpdatesTime) {
                    drawDecision = true;
                } else {
                    if (!mDemoPlaying && mSpeedMultiplier == 1.0) RunTooFastCheck(now);
                    if (DoUpdateFrames())
                        mStepState = 2;
                    else if (gScreenBlanked || mDemoPlaying)
                        mPendingUpdatesTime -=
                            q; // a blanked screen or an ended demo owes no updates: sleep, don't spin
                    mUpdatedSinceDraw = true;
                }
            }
        } else if (mStepState == 2) {
            mStepState = 3;
            mUpdateFAccumulator += r - 1;
            DeleteQueuedWidgets();
            while (mUpdateFAccumulator >= 1) {
                PlayDemoRecords();
                ++mUpdatesSinceDraw;
                if (!DoUpdateFrames()) break;
                DeleteQueuedWidgets();
                mUpdateFAccumulator -= 1;
            }
            DoUpdateFramesF(r);
            DeleteQueuedWidgets();
            if (frameLocked)
                mPendingUpdatesTime = std::max(0.0, mPendingUpdatesTime - q - 0.2);
            else
                mPendingUpdatesTime -= q;
        }

        if (drawDecision) {
            mStepState = 3;
            mUpdatesSinceDraw = 0;
            if (mUpdatedSinceDraw) {
                DrawDirty();
            } else {
                const int ms = static_cast<int>(q - mPendingUpdatesTime);
                if (ms > 0) {
                    if (!allowSleep) return false;
                    ++mSleepCount;
                    if (mMinimized) {
                        // Minimised, nothing is drawn and nobody sees when an update runs: wait
                        // on the window system, which wakes the loop for a restore or a close
                        // at once, for a batch of updates; the ones owed then run back to back,
                        // as after any stall, so the count per second stays the same.
                        const auto wait = static_cast<std::uint32_t>(std::max(ms, kMinimizedWaitMs));
                        WindowSys().WaitForEvents(wait);
                        slept = wait;
                    } else {
                        platform::Sleep(static_cast<std::uint32_t>(ms));
                        slept = static_cast<std::uint32_t>(ms);
                    }
                }
            }
        }

        if (mLoadingThrottle) {
            // Give the loading thread twice the time this step kept the processor busy.
            const std::int64_t busy = static_cast<std::int64_t>(platform::GetTickCount() - now) - slept;
            const std::int64_t extra = std::min<std::int64_t>(2 * busy - slept, 250);
            if (extra >= 0) {
                if (!allowSleep) return false;
                platform::Sleep(static_cast<std::uint32_t>(extra));
            }
        }
    } else {
        // Stopped (speed 0 or below) or a paused demo: the loop goes back to handling messages,
        // which is the only way out, and leaves the processor idle meanwhile.
        mStepState = 3;
        if (allowSleep) platform::Sleep(static_cast<std::uint32_t>(mUpdateInterval));
    }

    DeleteQueuedWidgets();
    return true;
}

bool KitAppBase::DoUpdateFrames() {
    // After the shutdown no update runs (an update that ended the run is followed by none).
    if (gScreenBlanked || mShutdown) return false;
    if (mDemoPlaying) {
        // Loading completes where it did in the recording, and every update waits until the
        // records due before it have been played.
        if (mLoaderFinished && !mLoaded && mDemoLoadingDone) CompleteLoading();
        if (mLoaded != mDemoLoadingDone || ReadDemoHeader()) return false;
    } else if (mLoaderFinished && !mLoaded) {
        CompleteLoading();
        RecordDemoEvent(kDemoLoadingDone);
    }
    UpdateFrames();
    return true;
}

void KitAppBase::CompleteLoading() {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
    mLoaded = true;
    mLoadingThrottle = false;
    LoadingThreadCompleted();
}

void KitAppBase::UpdateFrames() {
    if (mShutdown) return;
    ++mUpdateCount;
    if (!mMinimized && mWidgetManager) mWidgetManager->UpdateFrame();
    if (mMusicInterface) mMusicInterface->UpdateMusic();
    ReleaseUnusedSharedImages();
}

void KitAppBase::DoUpdateFramesF(float fraction) {
    if (mShutdown) return;
    if (mSmoothUpdates && !mMinimized && mWidgetManager) mWidgetManager->UpdateFrameF(fraction);
}

void KitAppBase::SafeDeleteWidget(Widget* widget) {
    mDeleteQueue.emplace_back(mStepDepth, widget);
}

void KitAppBase::DeleteQueuedWidgets() {
    // An entry queued inside a nested loop (a modal dialog's) is due once that loop's steps
    // run; one queued further out waits until the loop has returned to its depth.
    for (auto it = mDeleteQueue.begin(); it != mDeleteQueue.end();) {
        if (it->first >= mStepDepth) {
            Widget* widget = it->second;
            it = mDeleteQueue.erase(it);
            if (mWidgetManager) mWidgetManager->DeleteWidget(widget);
        } else {
            ++it;
        }
    }
}

bool KitAppBase::DrawDirty() {
    // What the widgets draw may be gone after the shutdown; the window is hidden anyway.
    if (mShutdown || !CheckDevice()) return false;
    if (mRedrawFailed) {
        Redraw();
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    const std::uint32_t now = platform::GetTickCount();
    if (now - mBlankCheckRunTick > 1000) {
        mBlankCheckRunTick = now;
        ScreenSaverBlankingCheck(now);
    }
    if (gScreenBlanked) {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }
    if (mStillFrames >= kStillFramesBeforeSlowing && !mForceRedraw && !mDemoPlaying &&
        !mCursorMoveRequested.load() && now - mLastComposeTick < kStillComposeMs) {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }
    mLastComposeTick = now;
    // In widescreen mode the frame is drawn into the application-sized target, which the
    // present stretches onto the display.
    if (mDDInterface && mDDInterface->IsWidescreenTargetInUse() && mDDInterface->GetDevice())
        mDDInterface->GetDevice()->SelectWidescreenRenderTarget();
    PrepareStatsOverlay();
    PrepareDemoClock();
    mInsideDrawScreen = true;
    const bool dirty = mWidgetManager && mWidgetManager->DrawScreen();
    mInsideDrawScreen = false;

    // A software-cursor move that found no present coming soon counts like a forced redraw.
    const bool cursorMoved = mCursorMoveRequested.exchange(false);
    const bool due = dirty || now - mLastPresentTick >= 1000 || mForceRedraw || cursorMoved;
    if (!due || SignedDiff(now, mNextDrawTick) < 0) {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    ++mDrawCount;
    mLastDrawSkipped = false;
    mDrawTime += static_cast<int>(platform::GetTickCount() - now);
    if (mWaitForVSync && mPhysicallyWindowed && mSoftVSync) {
        // Stand in for the refresh wait: one refresh period since the last present.
        const int rate = mRefreshRate > 0 ? mRefreshRate : 60;
        const std::uint32_t period = static_cast<std::uint32_t>(1000 / rate);
        const std::uint32_t since = platform::GetTickCount() - mLastPresentTick;
        if (since < period) platform::Sleep(period - since);
    }
    const std::uint32_t presentStart = platform::GetTickCount();
    mLastPresentTick = presentStart;
    DrawStatsOverlay();
    DrawDemoClock();
    Redraw();
    // Only a sink that compares frames (a real window's) reports one unchanged; a demo replays
    // every frame as recorded.
    mStillFrames = !mDemoPlaying && platform::GetFrameSink().LastFrameUnchanged() ? mStillFrames + 1 : 0;
    NotePresentedCursor();
    const std::uint32_t presentEnd = platform::GetTickCount();
    static bool firstBoardReported = false; // once a process: it measures the process's start
    if (mLoaded && !firstBoardReported) {
        // The first board the player sees is on the screen: the start-up time, beside the
        // resource loading time, for whoever measures it.
        firstBoardReported = true;
        std::fprintf(stderr, "First Board Time: %u\r\n", presentEnd - mConstructTick);
    }
    AccumulateOwedTime(presentEnd);
    mLastPresentTime = static_cast<int>(presentEnd - presentStart);

    if (mLoaderStarted && !mLoaderFinished) {
        // While loading, frames are at least 50 ms apart.
        mNextDrawTick +=
            static_cast<std::uint32_t>(std::max<std::int32_t>(SignedDiff(presentEnd, now), 15) + 35);
        if (SignedDiff(presentEnd, mNextDrawTick) >= 0) mNextDrawTick = presentEnd;
    } else {
        mNextDrawTick = presentEnd;
    }
    mUpdatedSinceDraw = false;
    mForceRedraw = false;
    return true;
}

void KitAppBase::Redraw() {
    if (mInsideDrawScreen || mShutdown || gScreenBlanked) return;
    if (!mDDInterface) {
        ++mRedrawCount;
        return;
    }
    if (mDDInterface->Redraw()) {
        if (mRedrawFailed) {
            mRedrawFailed = false;
            mLastRedrawReinitTick = 0;
        }
        ++mRedrawCount;
        return;
    }
    m3DTrouble = false;
    mRedrawFailed = true;
    const bool minimized = mMinimized || WindowSys().IsIconic(mMainWindow);
    const std::uint32_t t = platform::GetTickCount();
    if (minimized || !(mActive || (mPhysicallyWindowed && t - mLastRedrawReinitTick > 1000))) return;
    LogToFile("InitDDinterface while redraw");
    mLastRedrawReinitTick = t;
    if (mWidgetManager) mWidgetManager->SetDestImage(nullptr);
    if (mWindowedMode && (!WindowFits() || DesktopIsNot32Bit())) {
        if (mFullScreenUnavailable) {
            Popup(LookUpText("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 32 bit."));
            Shutdown();
        } else {
            mWindowedUnavailable = true;
            SwitchScreenMode(false);
        }
        return;
    }
    const int result = InitDisplayInterface();
    if ((mWindowedMode && result == RESULT_INVALID_COLORDEPTH) || DesktopIsNot32Bit()) {
        if (mActive) {
            SwitchScreenMode(false);
            mWindowedUnavailable = true;
        }
        return;
    }
    if (result == RESULT_3D_FAIL) {
        Set3DMode(false, true);
        return;
    }
    if (result != RESULT_OK) return; // the next draw tries again
    RebuildAllImages();
    if (mWidgetManager) {
        mWidgetManager->SetDestImage(mDDInterface->GetScreenImage());
        mWidgetManager->MarkAllDirty();
    }
}

bool KitAppBase::CheckDevice() {
    platform::Device3D* device = mDDInterface ? mDDInterface->GetDevice() : nullptr;
    if (!device) return true;
    const platform::DeviceResult level = device->TestCooperativeLevel();
    if (level == platform::kDeviceOk) return true;
    if (level == platform::kDeviceLost) {
        if (!mDeviceLost) {
            mDeviceLost = true;
            m3DTrouble = true;
            OnDeviceLost();
            DeviceLostHook();
        }
        return false;
    }
    if (level == platform::kDeviceNotReset) {
        (void)InitDisplayInterface();
        RebuildAllImages();
        if (mWidgetManager) {
            mWidgetManager->SetDestImage(mDDInterface->GetScreenImage());
            mWidgetManager->MarkAllDirty();
        }
        DeviceResetHook();
        mDeviceLost = false;
        return true;
    }
    return false;
}

void KitAppBase::ScreenSaverBlankingCheck(std::uint32_t t) {
    // Only a window makes way for the system's screen saver; full screen, and running as the
    // screen saver, the game goes on.
    if (mScreenSaverMode || !mPhysicallyWindowed) return;
    if (t - gLastBlankCheckTick > 10000) {
        gLastBlankCheckTick = t;
        const int seconds = WindowSys().GetScreenSaverTimeout();
        gBlankTimeout = static_cast<std::uint32_t>(std::max(1, seconds - 2)) * 1000;
        gScreenSaverActive = WindowSys().IsScreenSaverActive();
        if (!gScreenSaverActive) gScreenBlanked = false;
    }
    // The system's idea of the last input also counts input outside our window; a reading
    // from the future is taken as now.
    std::uint32_t lastInput = WindowSys().GetLastInputTime();
    if (SignedDiff(lastInput, t) > 0) lastInput = t;
    mLastInputTick = lastInput;
    if (!gScreenSaverActive) return;
    const std::uint32_t idle = t - mLastInputTick;
    if (gScreenBlanked) {
        if (WindowSys().IsScreenSaverRunning() || idle >= gBlankTimeout) return;
        gScreenBlanked = false;
        if (mWidgetManager) mWidgetManager->MarkAllDirty();
    } else if (idle > gBlankTimeout) {
        gScreenBlanked = true;
    }
}

void KitAppBase::ResetUpdateTimer() {
    mPendingUpdatesTime = 0;
    mLastClockReading = platform::GetTickCount();
}

void KitAppBase::LaunchLoadingThread() {
    if (mLoaderStarted) return;
    mLoadingThrottle = true;
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    mLoaderStarted = true;
    mLoaderThread = platform::StartThread([this] { LoadingThreadMain(); });
}

void KitAppBase::LoadingThreadMain() {
    LoadingThreadBody();
    const std::uint32_t ms = platform::GetTickCount() - mConstructTick;
    std::fprintf(stderr, "Resource Loading Time: %u\r\n", ms);
    mLoaderFinished = true;
}

void KitAppBase::AwaitLoadingThread() {
    while (mLoaderStarted && !mLoaderFinished)
        platform::Sleep(20);
    if (mLoaderThread.joinable()) mLoaderThread.join();
}

double KitAppBase::GetLoadingThreadProgress() {
    if (mLoaded) return 1.0;
    const int total = mLoadingTasksTotal;
    if (!mLoaderStarted || total == 0) return 0.0;
    return std::min(1.0, static_cast<double>(mLoadingTasksDone) / total);
}

void KitAppBase::PostStart() {
    DeleteQueuedWidgets();
    mRunning = false;
    AwaitLoadingThread();
    const std::uint32_t elapsed = platform::GetTickCount() - mStartTick;
    std::fprintf(stderr, "Seconds       = %g\r\n", elapsed / 1000.0);
    std::fprintf(stderr, "Sleep Count   = %d\r\n", mSleepCount);
    std::fprintf(stderr, "Update Count  = %d\r\n", mUpdateCount);
    std::fprintf(stderr, "Draw Count    = %d\r\n", mDrawCount);
    std::fprintf(stderr, "Draw Time     = %d\r\n", mDrawTime);
    std::fprintf(stderr, "Screen Blt    = %d\r\n", mLastPresentTime);
    // Presents per second of the run. (Dividing by the summed draw time instead gives how fast
    // frames could be drawn, thousands a second on a screen that hardly changes.)
    if (elapsed > 0) std::fprintf(stderr, "Avg FPS       = %d\r\n", AverageFps(mDrawCount, elapsed));
    platform::EndTimerPeriod(1);
    PostMainLoopHook();
    WriteToRegistry();
}

} // namespace Kit
