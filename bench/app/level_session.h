#pragma once

// The game as the frame benchmarks play it: headless on a copy of data/ with the executable's
// wiring, the stepped clock, input through the window system's queue. Each session starts in a
// per-user folder of its own (fresh settings and profiles, as a first start), so a benchmark
// run again (repetitions) plays the same thing; a level is entered from the main menu as a player
// reaches it, the journal that covers its load closed by its button.

#include "app/wiring.h"
#include "boards/base_board.h"
#include "game/app_wiring.h"
#include "game/level_loader.h"
#include "game/tb_app.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/headless_window_system.h"
#include "platform/key_value_store.h"
#include "tests/support/game_data.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench_app {

// The processor time of the calling thread, in milliseconds: on a shared machine the wall clock
// also counts the time others take.
inline double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Median and 99th percentile of a set of times.
struct Spread {
    double median = 0;
    double p99 = 0;
};
inline Spread SpreadOf(std::vector<double> times) {
    if (times.empty()) return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

// The memcpy of one frame's bytes (1024 × 768 × 4): the bound the frames are read against.
inline double FrameMemcpyMilliseconds(int rounds) {
    std::vector<std::uint32_t> source(1024 * 768, 0xFF336699u), dest(source.size());
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = ThreadMilliseconds();
        std::memcpy(dest.data(), source.data(), source.size() * 4);
        asm volatile("" : : "r"(dest.data()) : "memory");
        times.push_back(ThreadMilliseconds() - start);
    }
    return SpreadOf(times).median;
}

// The process-wide pieces every session shares: the copy of data/ (the working folder), the
// stepped clock and the headless window system. One per program, made in main.
struct World {
    std::string folder;
    platform::ManualClock* clock = nullptr;
    platform::HeadlessWindowSystem* windows = nullptr;
    int sessions = 0;
};

// Reads the benchmark library's arguments, then runs the registered benchmarks on a copy of
// data/ in a temporary folder named after `name`, on the stepped clock and the headless window
// system; `report` prints the figures before the folder goes. 1 on an unknown argument or when
// the folder cannot be made.
inline int RunOnGameData(int& argc, char** argv, const char* name, World& world,
                         const std::function<void()>& report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    namespace fs = std::filesystem;
    world.folder = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (mkdtemp(world.folder.data()) == nullptr) {
        std::perror((std::string(name) + ": temporary folder").c_str());
        return 1;
    }
    const fs::path previous = fs::current_path();
    test_support::CopyGameData(PROJECT_DATA_DIR, world.folder + "/data");
    fs::current_path(world.folder + "/data");
    {
        platform::ManualClock clock(100000);
        platform::ScopedClock scoped(clock);
        world.clock = &clock;
        platform::HeadlessWindowSystem windows([] { return platform::GetTickCount(); });
        world.windows = &windows;
        platform::WindowSystem* previousWindows = Kit::SetAppWindowSystem(&windows);
        quendal::registerGameFeatures();
        benchmark::RunSpecifiedBenchmarks();
        Kit::SetAppWindowSystem(previousWindows);
        world.clock = nullptr;
        world.windows = nullptr;
    }
    report();
    benchmark::Shutdown();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(world.folder, ignored);
    return 0;
}

class Session {
public:
    explicit Session(World& world) : mWorld(world) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The game started with "-nologo" in a fresh per-user folder on the asked route (the setting
    // Is3D), active, at the main menu; with `levelList` at the developer's level list instead
    // ("-developer"), the main menu never built. An empty string on success, else what went wrong.
    std::string Start(bool is3D, bool levelList = false) {
        const std::string user = mWorld.folder + "/user" + std::to_string(++mWorld.sessions);
        platform::SetUserDataRoot(user);
        platform::SetKeyValueStorePath(user + "/registry.ini");
        if (is3D) {
            std::filesystem::create_directories(user + "/Harrowpitcher/Moorglimse");
            std::ofstream(user + "/Harrowpitcher/Moorglimse/settings.ini") << "[settings]\nIs3D=dw:1\n";
        }
        quendal::fillAppWiring(mWiring);
        mApp = std::make_unique<TbApp>(levelList ? "-nologo -developer" : "-nologo", mWiring);
        mApp->Init();
        mApp->LoadingThreadCompleted();
        mWorld.windows->InjectActivation(true);
        Pump();
        if (mApp->Is3DAccelerated() != is3D) return "the display is not on the asked route";
        if (levelList) return mApp->getCurrentWidget() != nullptr ? std::string() : "no level list";
        if (!StepUntil([&] { return Shown("Main Menu"); }, 3000)) return "no main menu";
        return {};
    }

    // The level entered from the main menu and shown, nothing of the change left over it.
    std::string Enter(const std::string& level) {
        if (level == "Main Menu") return {};
        mApp->goToLevel(level, 0);
        if (!StepUntil(
                [&] {
                    CloseWaitingJournal();
                    return Shown(level);
                },
                3000))
            return level + " not shown";
        return {};
    }

    // One update as the loop runs it (10 ms), the loading thread given a moment.
    void Step() {
        mWorld.clock->Advance(10);
        mApp->UpdateFrames();
        mApp->DeleteQueuedWidgets();
        mApp->DoUpdateFramesF(1.0f);
        mApp->DeleteQueuedWidgets();
    }
    bool StepUntil(const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The whole screen drawn and presented, as a frame where the scene moves draws it.
    bool DrawWholeScreen() {
        mApp->GetWidgetManager()->MarkAllDirty();
        mApp->mForceRedraw = true;
        return mApp->DrawDirty();
    }

    void Pump() {
        mApp->WindowSys().PumpMessages();
        while (mApp->DispatchQueuedMessage()) {
        }
    }
    // A left click at a point of the game's screen through the input queue, at the window pixel
    // that shows it (a full screen fitted onto a wider desktop shows the game's pixels scaled,
    // beside bars).
    void Click(int x, int y) {
        mWorld.windows->InjectClick(mApp->WindowSys().ClientToScreen(mApp->mMainWindow, WindowPixel(x, y)));
        Pump();
    }
    void MoveTo(int x, int y) {
        mWorld.windows->InjectMouseMove(
            mApp->WindowSys().ClientToScreen(mApp->mMainWindow, WindowPixel(x, y)));
        Pump();
    }
    // The middle of the window pixels that the widget tree maps onto the game's pixel (x, y).
    platform::Point WindowPixel(int x, int y) const {
        const Kit::WidgetManager* tree = mApp->GetWidgetManager();
        const Kit::Rect& window = tree->mWindowRect;
        const Kit::Rect& logical = tree->mLogicalRect;
        if (window.mWidth <= 0 || window.mHeight <= 0 || logical.mWidth <= 0 || logical.mHeight <= 0)
            return {x, y};
        const auto middle = [](int v, int from, int size, int to, int toSize) {
            return to + static_cast<int>(((2LL * (v - from) + 1) * toSize) / (2LL * size));
        };
        return {middle(x, logical.mX, logical.mWidth, window.mX, window.mWidth),
                middle(y, logical.mY, logical.mHeight, window.mY, window.mHeight)};
    }

    // The journal that covers a level's load waits for its close button: pressed, as a player would.
    void CloseWaitingJournal() {
        if (mApp->levelLoader && !mApp->levelLoader->isFinished()) return;
        auto* journal = dynamic_cast<tb::TbJournal*>(mApp->journal.get());
        if (journal == nullptr || !journal->isShown() || !journal->isLoadingMode() || !journal->canClose() ||
            journal->appearState() != C2Journal::kOpen)
            return;
        const Kit::Point at = journal->buttonCentre(C2Journal::kClose);
        Kit::WidgetManager* tree = mApp->GetWidgetManager();
        tree->MouseMove(at.mX, at.mY);
        tree->MouseDown(at.mX, at.mY, 1);
        tree->MouseUp(at.mX, at.mY, 1);
    }

    // The board's character dialog, clicked on every 15th step as a player reads it: its next or
    // yes button, else its last bubble.
    void ClickDialogOn(int step) {
        auto* board = dynamic_cast<BaseBoard*>(mApp->getCurrentWidget());
        auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
        if (player == nullptr || !player->isShowing() || player->bubbles().empty() || step % 15 != 0) return;
        Kit::Widget* target = player->bubbles().back().get();
        for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
            FourStateButton* button = player->lineButton(id);
            if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
        }
        const Kit::Point at = target->GetAbsPos();
        Click(at.mX + target->mWidth / 2, at.mY + target->mHeight / 2);
    }

    // The level is the current one, its board in the tree, no loading screen, journal or
    // transition over it.
    bool Shown(const std::string& level) {
        return mApp->currentLevelName == level && mApp->getCurrentWidget() != nullptr &&
               mApp->loadingScreen == nullptr && !mApp->isJournalShown() && !mApp->transition;
    }

    TbApp& App() { return *mApp; }

private:
    World& mWorld;
    AppWiring mWiring;
    std::unique_ptr<TbApp> mApp;
};

} // namespace bench_app
