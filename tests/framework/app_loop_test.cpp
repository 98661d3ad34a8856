// Loop timing on the stepped clock: sleeping advances it, and a step that neither updates nor
// sleeps costs one millisecond of processor time, as the real loop's spinning would.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/recording_widget_manager.h"

#include "platform/clock.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using kit_test::RecordingWidgetManager;

class LoopApp : public Kit::KitAppBase {
public:
    LoopApp() {
        auto manager = std::make_unique<RecordingWidgetManager>();
        tree = manager.get();
        mWidgetManager = std::move(manager);
        mMainThreadId = platform::CurrentThreadId();
    }

    void Redraw() override {
        presents.push_back(platform::GetTickCount());
        KitAppBase::Redraw();
    }
    void LoadingThreadBody() override {
        mLoadingTasksDone = 1;
        mLoadingTasksTotal = 4; // published last: a reader that sees the total sees the 1
        while (!releaseLoader)
            std::this_thread::yield();
        mLoadingTasksDone = 4;
    }
    void LoadingThreadCompleted() override {
        ++completions;
        completionThread = std::this_thread::get_id();
    }

    // One step of the loop. A loop that goes round twice without updating or sleeping is
    // spinning; the spin costs a millisecond so the stepped clock moves on.
    void Step() {
        const std::uint32_t before = platform::GetTickCount();
        const int updatesBefore = mUpdateCount;
        bool updated = false;
        UpdateAppStep(updated);
        if (platform::GetTickCount() != before || mUpdateCount != updatesBefore)
            idleSteps = 0;
        else if (++idleSteps >= 6) {
            kit_test::AdvanceClock(1);
            idleSteps = 0;
        }
    }
    int idleSteps = 0;
    // Steps until the clock has moved on by ms.
    void RunFor(std::uint32_t ms) {
        const std::uint32_t start = platform::GetTickCount();
        while (platform::GetTickCount() - start < ms)
            Step();
    }

    RecordingWidgetManager* tree = nullptr;
    std::vector<std::uint32_t> presents;
    std::atomic<bool> releaseLoader{false};
    int completions = 0;
    std::thread::id completionThread;
};

class AppLoopTest : public kit_test::HeadlessAppTest {};

TEST_F(AppLoopTest, HundredUpdatesASecondWithoutFractionalUpdates) {
    LoopApp app;
    app.mLoaded = true;
    app.RunFor(100); // settle into step with the clock
    const int updates = app.tree->updates;
    app.RunFor(1000);
    EXPECT_EQ(app.tree->updates - updates, 100);
    EXPECT_TRUE(app.tree->fractions.empty());
}

TEST_F(AppLoopTest, LongStallOwesAtMost200Milliseconds) {
    LoopApp app;
    app.mLoaded = true;
    app.RunFor(100);
    kit_test::AdvanceClock(5000);
    const int updates = app.tree->updates;
    const int draws = app.tree->draws;
    const std::uint32_t stalledAt = platform::GetTickCount();
    // Catch-up happens without sleeping: every update owed runs before the clock moves.
    while (platform::GetTickCount() == stalledAt)
        app.Step();
    EXPECT_EQ(app.tree->updates - updates, 20);
    // Once loaded, the catch-up is broken up by draws (at most 10 updates between two).
    EXPECT_GE(app.tree->draws - draws, 2);
    EXPECT_LE(app.tree->draws - draws, 3);
}

TEST_F(AppLoopTest, SpeedFactorsScaleTheUpdateRate) {
    struct Case {
        double speed;
        int updatesPerSecond;
        int maxBetweenDraws;
    };
    const Case cases[] = {{2.0, 200, 20}, {0.25, 25, 3}, {1.0, 100, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        LoopApp app;
        app.mLoaded = true;
        app.mSpeedMultiplier = c.speed;
        app.RunFor(100);
        const int updates = app.tree->updates;
        app.RunFor(1000);
        EXPECT_NEAR(app.tree->updates - updates, c.updatesPerSecond, 1);

        // After a stall, the number of updates between two draws is capped.
        int sinceDraw = 0;
        int most = 0;
        app.tree->onUpdate = [&] { most = std::max(most, ++sinceDraw); };
        const int draws = app.tree->draws;
        kit_test::AdvanceClock(5000);
        int lastDraws = draws;
        const std::uint32_t stalledAt = platform::GetTickCount();
        while (platform::GetTickCount() == stalledAt) {
            app.Step();
            if (app.tree->draws != lastDraws) {
                lastDraws = app.tree->draws;
                sinceDraw = 0;
            }
        }
        EXPECT_LE(most, c.maxBetweenDraws);
        EXPECT_GE(most, c.maxBetweenDraws - 1);
    }
}

TEST_F(AppLoopTest, SpeedZeroStopsUpdatesAndDrawing) {
    LoopApp app;
    app.mLoaded = true;
    app.mSpeedMultiplier = 0;
    for (int i = 0; i < 200; ++i) {
        app.Step();
        kit_test::AdvanceClock(5);
    }
    EXPECT_EQ(app.tree->updates, 0);
    EXPECT_EQ(app.tree->draws, 0);
}

TEST_F(AppLoopTest, SmoothModeAt60HzCarriesFractionalUpdates) {
    LoopApp app;
    app.mLoaded = true;
    app.mSmoothUpdates = true;
    app.mRefreshRate = 60;
    app.RunFor(100);
    const int updates = app.tree->updates;
    const std::size_t frames = app.tree->fractions.size();
    app.RunFor(1000);
    EXPECT_NEAR(app.tree->updates - updates, 100, 2);
    EXPECT_NEAR(static_cast<int>(app.tree->fractions.size() - frames), 60, 1);
    for (float f : app.tree->fractions)
        EXPECT_NEAR(f, 1000.0f / 600.0f, 1e-5);
}

TEST_F(AppLoopTest, CleanScreenIsPresentedOnceASecond) {
    LoopApp app;
    app.mLoaded = true;
    app.RunFor(50);
    const std::size_t before = app.presents.size();
    app.RunFor(5000);
    ASSERT_EQ(app.presents.size() - before, 5u);
    for (std::size_t i = before + 1; i < app.presents.size(); ++i) {
        EXPECT_GE(app.presents[i] - app.presents[i - 1], 1000u);
        EXPECT_LE(app.presents[i] - app.presents[i - 1], 1010u);
    }
}

// A window's sink that says whether each frame held the same pixels as the one before.
class StillnessSink : public platform::FrameSink {
public:
    bool PresentFrame(platform::WindowHandle, const std::uint32_t*, int, int, int) override { return true; }
    [[nodiscard]] bool LastFrameUnchanged() const override { return unchanged; }
    bool unchanged = true;
};

// A board that marks itself dirty every update while its picture stays the same is composed
// twenty times a second instead of a hundred; a frame that differs or any message brings back
// every frame at once, and the updates keep their rate throughout.
TEST_F(AppLoopTest, StillPictureIsComposedLessOftenUntilItChangesOrInputArrives) {
    StillnessSink sink;
    platform::SetFrameSink(&sink);
    {
        LoopApp app;
        app.mLoaded = true;
        app.tree->stayDirty = true;
        const auto presentsOver = [&app](std::uint32_t ms) {
            const std::size_t before = app.presents.size();
            app.RunFor(ms);
            return static_cast<int>(app.presents.size() - before);
        };
        EXPECT_GE(presentsOver(300), 29) << "every frame until the picture has been still for a while";
        app.RunFor(200);
        const int updates = app.tree->updates;
        EXPECT_NEAR(presentsOver(1000), 20, 1);
        EXPECT_EQ(app.tree->updates - updates, 100);

        sink.unchanged = false;
        app.RunFor(60); // the next composed frame differs
        EXPECT_GE(presentsOver(200), 19);

        sink.unchanged = true;
        app.RunFor(1000);
        EXPECT_NEAR(presentsOver(500), 10, 1);
        platform::Message input;
        input.message = platform::WM_MOUSEMOVE;
        app.mInputQueue.push_back(input);
        EXPECT_GE(presentsOver(200), 19) << "input ends the slow pace at once";
    }
    platform::SetFrameSink(nullptr);
}

// The headless sink compares nothing: every frame owed is composed and presented, as the
// whole-game runs' pictures expect.
TEST_F(AppLoopTest, WithoutAComparingSinkEveryDirtyFrameIsPresented) {
    LoopApp app;
    app.mLoaded = true;
    app.tree->stayDirty = true;
    app.RunFor(2000);
    const std::size_t before = app.presents.size();
    app.RunFor(1000);
    EXPECT_GE(app.presents.size() - before, 99u);
}

// Minimised, the updates go on at their rate, but in batches: the loop waits on the window
// system (which a restore ends at once) about ten times a second instead of sleeping a hundred.
TEST_F(AppLoopTest, MinimisedTheLoopWaitsOnTheWindowSystem) {
    platform::HeadlessWindowSystem windows([] { return platform::GetTickCount(); });
    platform::WindowSystem* previous = Kit::SetAppWindowSystem(&windows);
    {
        LoopApp app;
        app.mLoaded = true;
        app.RunFor(100);
        EXPECT_EQ(windows.WaitCount(), 0);
        app.mMinimized = true;
        const int updates = app.mUpdateCount;
        const int sleeps = app.mSleepCount;
        app.RunFor(1000);
        EXPECT_NEAR(app.mUpdateCount - updates, 100, 10);
        EXPECT_GE(windows.WaitCount(), 9);
        EXPECT_LE(windows.WaitCount(), 11);
        EXPECT_EQ(windows.WaitCount(), app.mSleepCount - sleeps);

        app.mMinimized = false;
        app.RunFor(100);
        const int waits = windows.WaitCount();
        const int restoredUpdates = app.mUpdateCount;
        app.RunFor(1000);
        EXPECT_EQ(windows.WaitCount(), waits) << "restored, the loop sleeps again";
        EXPECT_EQ(app.mUpdateCount - restoredUpdates, 100);
    }
    Kit::SetAppWindowSystem(previous);
}

TEST_F(AppLoopTest, WhileLoadingFramesArePacedFiftyMillisecondsApart) {
    LoopApp app;
    app.tree->stayDirty = true;
    app.mLoaderStarted = true; // the loading thread runs (its flags are all the loop reads)
    app.RunFor(100);
    const std::size_t start = app.presents.size();
    app.RunFor(1000);
    // Presents keep to a 50 ms cadence although every update leaves something dirty.
    const std::size_t presents = app.presents.size() - start;
    EXPECT_GE(presents, 19u);
    EXPECT_LE(presents, 21u);
    for (std::size_t i = start + 1; i < app.presents.size(); ++i)
        EXPECT_GE(app.presents[i] - app.presents[i - 1], 40u);

    // Once loading is over every update may present again.
    app.mLoaderFinished = true;
    app.RunFor(100);
    const std::size_t before = app.presents.size();
    app.RunFor(100);
    EXPECT_GE(app.presents.size() - before, 9u);
}

TEST_F(AppLoopTest, DeferredDeletionWaitsForItsLoopDepth) {
    LoopApp app;
    app.mLoaded = true;
    std::vector<int> deleted;
    bool nestedDone = false;
    std::vector<int> deletedInsideNested;
    app.tree->onUpdate = [&] {
        if (nestedDone || app.mStepDepth != 1) return;
        nestedDone = true;
        // Queued by the outer loop's update, then a modal loop runs inside it.
        app.SafeDeleteWidget(new kit_test::ProbeWidget(&deleted, 1));
        // A widget queued from inside one of the modal loop's steps (depth 2).
        ++app.mStepDepth;
        app.SafeDeleteWidget(new kit_test::ProbeWidget(&deleted, 2));
        --app.mStepDepth;
        for (int i = 0; i < 50; ++i) {
            app.UpdateApp();
            kit_test::AdvanceClock(1);
        }
        deletedInsideNested = deleted;
    };
    app.RunFor(50);
    ASSERT_TRUE(nestedDone);
    // Inside the nested loop only its own widget went; the outer one waited.
    EXPECT_EQ(deletedInsideNested, std::vector<int>{2});
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    EXPECT_TRUE(app.mDeleteQueue.empty());
}

TEST_F(AppLoopTest, LoadingThreadCompletesOnceOnTheMainThread) {
    LoopApp app;
    app.LaunchLoadingThread();
    EXPECT_TRUE(app.mLoadingThrottle);
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::AboveNormal);
    while (app.mLoadingTasksTotal == 0)
        std::this_thread::yield();
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.25);

    app.RunFor(200);
    EXPECT_EQ(app.completions, 0);
    EXPECT_FALSE(app.mLoaded);

    app.releaseLoader = true;
    while (!app.mLoaderFinished)
        std::this_thread::yield();
    app.RunFor(200);
    EXPECT_EQ(app.completions, 1);
    EXPECT_EQ(app.completionThread, std::this_thread::get_id());
    EXPECT_TRUE(app.mLoaded);
    EXPECT_FALSE(app.mLoadingThrottle);
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::Normal);
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
    app.AwaitLoadingThread();
}

TEST_F(AppLoopTest, ShutdownFromAnotherThreadIsCarriedOutByTheLoop) {
    LoopApp app;
    std::thread([&] { app.Shutdown(); }).join();
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_FALSE(app.mShutdown);
    app.RunFor(20);
    EXPECT_TRUE(app.mShutdown);
}

// PreShutdown clears what the widgets use (the game's character table, its particle systems):
// once the loop has carried out a shutdown asked for from another thread (a signal's), it updates,
// updates fractionally and draws no more, and the tree's updates were stopped before the clearing.
TEST_F(AppLoopTest, AShutdownFromAnotherThreadIsFollowedByNoUpdateOrDrawing) {
    struct ClearingApp : LoopApp {
        void PreShutdown() override {
            cleared = true;
            stoppedBefore = tree->stops > 0;
        }
        bool cleared = false;
        bool stoppedBefore = false;
    } app;
    app.mLoaded = true;
    app.mSmoothUpdates = true;
    app.RunFor(100);
    ASSERT_GT(app.tree->updates, 0);
    ASSERT_FALSE(app.tree->fractions.empty());
    ASSERT_GT(app.tree->draws, 0);
    int updatesAfter = 0;
    app.tree->onUpdate = [&] { updatesAfter += app.cleared ? 1 : 0; };
    std::thread([&] { app.Shutdown(); }).join();
    const std::size_t fractions = app.tree->fractions.size();
    const int draws = app.tree->draws;
    app.RunFor(50);
    ASSERT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.stoppedBefore);
    EXPECT_EQ(updatesAfter, 0);
    EXPECT_EQ(app.tree->fractions.size(), fractions);
    EXPECT_EQ(app.tree->draws, draws);
}

// A widget's update may end the run itself (the exit screen when its clip ends). At 60 frames a
// second a step runs a second update after the first now and then (the ticks owed between two
// frames); when that update ends the run, the rest of the step updates nothing more: no further
// owed update, no fractional update.
TEST_F(AppLoopTest, AnUpdateThatEndsTheRunIsTheLastUpdate) {
    LoopApp app;
    app.mLoaded = true;
    app.mSmoothUpdates = true;
    app.mRefreshRate = 60;
    app.RunFor(100);
    int updatesAfter = 0;
    bool ended = false;
    std::size_t fractionsAtEnd = 0;
    app.tree->onUpdate = [&] {
        if (ended) {
            ++updatesAfter;
            return;
        }
        // The step's own updates after its first (the state machine has left state 1 for them).
        if (app.mStepState != 3) return;
        ended = true;
        fractionsAtEnd = app.tree->fractions.size();
        app.Shutdown();
    };
    app.RunFor(500);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(app.mShutdown);
    EXPECT_EQ(app.tree->stops, 1);
    EXPECT_EQ(updatesAfter, 0);
    EXPECT_EQ(app.tree->fractions.size(), fractionsAtEnd);
}

TEST_F(AppLoopTest, ScreenSaverDueStopsUpdatesAndDrawingUntilInput) {
    // A one-minute screen saver, switched on: 58 s without input stand the game still.
    windows().SetScreenSaver({60, true, false});
    LoopApp app;
    app.mLoaded = true;
    app.RunFor(1000);
    windows().InjectMouseMove({5, 5});
    app.RunFor(56500);
    int updates = app.tree->updates;
    app.RunFor(500);
    EXPECT_GT(app.tree->updates, updates); // 57 s idle: still running
    EXPECT_FALSE(Kit::gScreenBlanked);
    app.RunFor(2000); // past 58 s, within one check
    EXPECT_TRUE(Kit::gScreenBlanked);
    EXPECT_EQ(Kit::gBlankTimeout, 58000u);
    updates = app.tree->updates;
    const std::size_t presents = app.presents.size();
    const int sleeps = app.mSleepCount;
    app.RunFor(5000);
    EXPECT_EQ(app.tree->updates, updates);
    EXPECT_EQ(app.presents.size(), presents);
    // Blanked, the loop sleeps out its ticks instead of keeping a processor busy.
    EXPECT_GE(app.mSleepCount - sleeps, 100);

    // Input resumes the game at the next check and marks everything dirty.
    const int marked = app.tree->markAllDirty;
    windows().InjectMouseMove({6, 6});
    app.RunFor(1500);
    EXPECT_FALSE(Kit::gScreenBlanked);
    EXPECT_GT(app.tree->updates, updates);
    EXPECT_GT(app.presents.size(), presents);
    EXPECT_EQ(app.tree->markAllDirty, marked + 1);
}

TEST_F(AppLoopTest, NoBlankingWithoutAnActiveSaverInFullScreenOrWhileItRuns) {
    struct Case {
        const char* name;
        platform::HeadlessScreenSaver saver;
        bool windowed;
    };
    for (const Case& c :
         {Case{"saver off", {60, false, false}, true}, Case{"full screen", {60, true, false}, false}}) {
        SCOPED_TRACE(c.name);
        windows().SetScreenSaver(c.saver);
        LoopApp app;
        app.mLoaded = true;
        app.mPhysicallyWindowed = c.windowed;
        app.RunFor(70000);
        const int updates = app.tree->updates;
        app.RunFor(1000);
        EXPECT_FALSE(Kit::gScreenBlanked);
        EXPECT_GT(app.tree->updates, updates);
    }
    // Once blanked, a saver the system reports as running keeps the game still despite input.
    windows().SetScreenSaver({10, true, true});
    LoopApp app;
    app.mLoaded = true;
    app.RunFor(12000);
    ASSERT_TRUE(Kit::gScreenBlanked);
    windows().InjectMouseMove({7, 7});
    app.RunFor(3000);
    EXPECT_TRUE(Kit::gScreenBlanked);
    windows().SetScreenSaver({10, true, false});
    app.RunFor(1500);
    EXPECT_FALSE(Kit::gScreenBlanked);
}

} // namespace
