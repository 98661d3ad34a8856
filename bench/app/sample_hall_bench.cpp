// A whole frame of the game in "Sample Hall", headless on a copy of data/ with the executable's
// wiring: one update of 10 ms, the fractional update, the whole screen drawn (scene, task panel,
// HUD, cursor, text) and presented. A frame is the work the loop does each tick while something
// moves; the run clicks the three coins 100 frames apart, so their pulses, flights and
// particles are drawn too. Argument "software" is the default drawing (3D off), "3d" the game
// with the setting Is3D on. Each benchmark draws a fixed 300 frames and reports the median and
// 99th percentile of their processor time (of the thread that runs the frame: on a shared machine
// the wall clock also counts the time others take) as counters; the memcpy of one frame's bytes (1024 × 768 × 4) runs in the same
// program as the bound they are read against.
//
// The program works in a temporary folder holding a copy of data/; the game's settings, log and
// per-user folder go there too, and it is removed at the end.

#include "app/wiring.h"
#include "boards/base_board.h"
#include "game/app_wiring.h"
#include "game/level_loader.h"
#include "game/tb_app.h"
#include "hidden_object/c2_ispy_board.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/exit.h"
#include "platform/headless_window_system.h"
#include "platform/key_value_store.h"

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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The processor time of the calling thread, in milliseconds.
double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr int kFrames = 300;
constexpr int kFramesPerFind = 100;

platform::ManualClock* gClock = nullptr;
platform::HeadlessWindowSystem* gWindows = nullptr;
std::string gFolder;
// Median and 99th percentile of each benchmark's frames, in milliseconds, for the summary.
std::map<std::string, std::pair<double, double>> gFrameTimes;

// One update as the loop runs it, the loading thread given a moment.
void Step(TbApp& app) {
    gClock->Advance(10);
    app.UpdateFrames();
    app.DeleteQueuedWidgets();
    app.DoUpdateFramesF(1.0f);
    app.DeleteQueuedWidgets();
}

bool StepUntil(TbApp& app, const std::function<bool()>& done, int bound) {
    for (int i = 0; i < bound && !done(); ++i) {
        Step(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The journal that covers a level's load waits for its close button: pressed, as a player would.
void CloseWaitingJournal(TbApp& app) {
    if (app.levelLoader && !app.levelLoader->isFinished()) return;
    auto* journal = dynamic_cast<tb::TbJournal*>(app.journal.get());
    if (journal == nullptr || !journal->isShown() || !journal->isLoadingMode() || !journal->canClose() ||
        journal->appearState() != C2Journal::kOpen)
        return;
    const Kit::Point at = journal->buttonCentre(C2Journal::kClose);
    Kit::WidgetManager* tree = app.GetWidgetManager();
    tree->MouseMove(at.mX, at.mY);
    tree->MouseDown(at.mX, at.mY, 1);
    tree->MouseUp(at.mX, at.mY, 1);
}

void Pump(TbApp& app);

// The board's dialog, clicked on every 15th step as a player reads it: its next or yes button,
// else its last bubble.
void ClickDialogOn(TbApp& app, int step) {
    auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
    auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
    if (player == nullptr || !player->isShowing() || player->bubbles().empty() || step % 15 != 0) return;
    Kit::Widget* target = player->bubbles().back().get();
    for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
        FourStateButton* button = player->lineButton(id);
        if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
    }
    const Kit::Point at = target->GetAbsPos();
    gWindows->InjectClick(app.WindowSys().ClientToScreen(app.mMainWindow,
                                                         {at.mX + target->mWidth / 2, at.mY + target->mHeight / 2}));
    Pump(app);
}

bool Shown(TbApp& app, const std::string& level) {
    auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
    const bool sceneShown = level != "Sample Hall" || (board != nullptr && board->getLevel() != nullptr);
    return app.currentLevelName == level && sceneShown && app.loadingScreen == nullptr && !app.isJournalShown() &&
           !app.transition;
}

void Pump(TbApp& app) {
    app.WindowSys().PumpMessages();
    while (app.DispatchQueuedMessage()) {
    }
}

// A point of the object that the level's hit test gives to it, near its layer's centre.
std::optional<Kit::Point> PointOn(ispy::Object* object) {
    ispy::Level* level = object->getLevel();
    const Kit::Rect r = object->currentLayer()->getBounds();
    const int cx = r.mX + r.mWidth / 2, cy = r.mY + r.mHeight / 2;
    for (int radius = 0; radius < std::max(r.mWidth, r.mHeight); radius += 2)
        for (int dy = -radius; dy <= radius; dy += 2)
            for (int dx = -radius; dx <= radius; dx += 2)
                if (level->objectAt(cx + dx, cy + dy) == object) return Kit::Point(cx + dx, cy + dy);
    return std::nullopt;
}

void BM_SampleHallFrame(benchmark::State& state, bool is3D) {
    // A fresh per-user folder per run, so each starts from the same settings.
    const std::string user = gFolder + (is3D ? "/user3d" : "/user");
    platform::SetUserDataRoot(user);
    platform::SetKeyValueStorePath(user + "/registry.ini");
    if (is3D) {
        fs::create_directories(user + "/Harrowpitcher/Moorglimse");
        std::ofstream(user + "/Harrowpitcher/Moorglimse/settings.ini") << "[settings]\nIs3D=dw:1\n";
    }
    AppWiring wiring;
    quendal::fillAppWiring(wiring);
    auto app = std::make_unique<TbApp>("-nologo", wiring);
    app->Init();
    app->LoadingThreadCompleted();
    gWindows->InjectActivation(true);
    Pump(*app);
    if (app->Is3DAccelerated() != is3D) {
        state.SkipWithError("the display is not on the asked route");
        return;
    }
    if (!StepUntil(*app, [&] { return Shown(*app, "Main Menu"); }, 3000)) {
        state.SkipWithError("no main menu");
        return;
    }
    app->goToLevel("Sample Hall", 0);
    if (!StepUntil(*app, [&] {
            CloseWaitingJournal(*app);
            return Shown(*app, "Sample Hall");
        }, 3000)) {
        state.SkipWithError("Sample Hall not shown");
        return;
    }
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    int step = 0;
    if (!StepUntil(*app, [&] {
            ClickDialogOn(*app, step++);
            return board->gameplayStartDone();
        }, 4000)) {
        state.SkipWithError("the hall's start did not end");
        return;
    }
    ispy::Level* level = board->getLevel();

    std::vector<double> times;
    times.reserve(kFrames);
    int frame = 0;
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        if (frame % kFramesPerFind == 0) {
            // Input is part of the frame: the pointer on the next coin, clicked.
            const std::string name = "coin_" + std::to_string(frame / kFramesPerFind + 1);
            if (ispy::Object* coin = level->findObject(name)) {
                if (const std::optional<Kit::Point> p = PointOn(coin)) {
                    gWindows->InjectClick(app->WindowSys().ClientToScreen(app->mMainWindow, {p->mX, p->mY}));
                    Pump(*app);
                }
            }
        } else {
            // The pointer moves a little each frame, so the cursor is drawn anew.
            const int x = 300 + (frame % 40) * 5;
            gWindows->InjectMouseMove(app->WindowSys().ClientToScreen(app->mMainWindow, {x, 400}));
            Pump(*app);
        }
        Step(*app);
        // The whole screen, as a frame where the scene moves draws it.
        app->GetWidgetManager()->MarkAllDirty();
        app->mForceRedraw = true;
        benchmark::DoNotOptimize(app->DrawDirty());
        times.push_back(ThreadMilliseconds() - start);
        ++frame;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    gFrameTimes[is3D ? "3d" : "software"] = {median, p99};
}

BENCHMARK_CAPTURE(BM_SampleHallFrame, software, false)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleHallFrame, 3d, true)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The bound: one frame's bytes copied.
double gMemcpyMs = 0;
void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> source(1024 * 768, 0xFF336699u), dest(source.size());
    std::vector<double> times;
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        std::memcpy(dest.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
        times.push_back(ThreadMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    gMemcpyMs = times[times.size() / 2];
    state.counters["median_ms"] = gMemcpyMs;
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    gFolder = (fs::temp_directory_path() / "sample_hall_bench_XXXXXX").string();
    if (mkdtemp(gFolder.data()) == nullptr) {
        std::perror("sample_hall_bench: temporary folder");
        return 1;
    }
    const fs::path previous = fs::current_path();
    fs::copy(PROJECT_DATA_DIR, gFolder, fs::copy_options::recursive);
    fs::current_path(gFolder);
    {
        platform::ManualClock clock(100000);
        platform::ScopedClock scoped(clock);
        gClock = &clock;
        platform::HeadlessWindowSystem windows([] { return platform::GetTickCount(); });
        gWindows = &windows;
        platform::WindowSystem* previousWindows = Kit::SetAppWindowSystem(&windows);
        quendal::registerGameFeatures();
        benchmark::RunSpecifiedBenchmarks();
        Kit::SetAppWindowSystem(previousWindows);
    }
    for (const auto& [route, t] : gFrameTimes) {
        std::printf("BM_SampleHallFrame/%-8s median %.3f ms, p99 %.3f ms", route.c_str(), t.first, t.second);
        if (gMemcpyMs > 0) std::printf(", median %.1f x memcpy of a frame (%.3f ms)", t.first / gMemcpyMs, gMemcpyMs);
        std::printf("\n");
    }
    benchmark::Shutdown();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    return 0;
}
