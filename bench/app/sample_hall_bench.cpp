// A whole frame of the game in "Sample Hall", headless on a copy of data/ with the executable's
// wiring: one update of 10 ms, the fractional update, the whole screen drawn (scene, task panel,
// HUD, cursor, text) and presented. A frame is the work the loop does each tick while something
// moves; the run clicks the three coins 100 frames apart, so their pulses, flights and
// particles are drawn too. Argument "software" is the default drawing (3D off), "3d" the game
// with the setting Is3D on. Each run draws a fixed 300 frames in a game of its own (a fresh
// per-user folder: repetitions play the same thing) and reports the median and 99th percentile
// of their processor time (of the thread that runs the frame: on a shared machine the wall clock
// also counts the time others take) as counters; the summary line gives them over every run,
// beside the memcpy of one frame's bytes (1024 × 768 × 4) measured in the same program.
//
// The program works in a temporary folder holding a copy of data/; the game's settings, log and
// per-user folder go there too, and it is removed at the end.

#include "bench/app/level_session.h"

#include "hidden_object/c2_ispy_board.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "framework/app/kit_app_base.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_app::Session;

constexpr int kFrames = 300;
constexpr int kFramesPerFind = 100;

bench_app::World gWorld;
// Every frame's processor time per route, over all runs, for the summary.
std::map<std::string, std::vector<double>> gFrameTimes;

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
    Session session(gWorld);
    if (const std::string failure = session.Start(is3D); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    TbApp& app = session.App();
    if (const std::string failure = session.Enter("Sample Hall"); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
    if (board == nullptr || !session.StepUntil([&] { return board->getLevel() != nullptr; }, 3000)) {
        state.SkipWithError("the hall's scene is not shown");
        return;
    }
    int step = 0;
    if (!session.StepUntil(
            [&] {
                session.ClickDialogOn(step++);
                return board->gameplayStartDone();
            },
            4000)) {
        state.SkipWithError("the hall's start did not end");
        return;
    }
    ispy::Level* level = board->getLevel();

    std::vector<double> times;
    times.reserve(kFrames);
    int frame = 0;
    for (auto _ : state) {
        const double start = bench_app::ThreadMilliseconds();
        if (frame % kFramesPerFind == 0) {
            // Input is part of the frame: the pointer on the next coin, clicked.
            const std::string name = "coin_" + std::to_string(frame / kFramesPerFind + 1);
            if (ispy::Object* coin = level->findObject(name)) {
                if (const std::optional<Kit::Point> p = PointOn(coin)) session.Click(p->mX, p->mY);
            }
        } else {
            // The pointer moves a little each frame, so the cursor is drawn anew.
            session.MoveTo(300 + (frame % 40) * 5, 400);
        }
        session.Step();
        benchmark::DoNotOptimize(session.DrawWholeScreen());
        times.push_back(bench_app::ThreadMilliseconds() - start);
        ++frame;
    }
    const bench_app::Spread spread = bench_app::SpreadOf(times);
    state.counters["median_ms"] = spread.median;
    state.counters["p99_ms"] = spread.p99;
    std::vector<double>& all = gFrameTimes[is3D ? "3d" : "software"];
    all.insert(all.end(), times.begin(), times.end());
}

BENCHMARK_CAPTURE(BM_SampleHallFrame, software, false)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleHallFrame, 3d, true)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The bound: one frame's bytes copied.
double gMemcpyMs = 0;
void BM_FrameMemcpy(benchmark::State& state) {
    for (auto _ : state)
        gMemcpyMs = bench_app::FrameMemcpyMilliseconds(200);
    state.counters["median_ms"] = gMemcpyMs;
}
BENCHMARK(BM_FrameMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench_app::RunOnGameData(argc, argv, "sample_hall_bench", gWorld, [] {
        for (const auto& [route, times] : gFrameTimes) {
            const bench_app::Spread t = bench_app::SpreadOf(times);
            std::printf("BM_SampleHallFrame/%-8s median %.3f ms, p99 %.3f ms over %zu frames", route.c_str(),
                        t.median, t.p99, times.size());
            if (gMemcpyMs > 0)
                std::printf(", median %.1f x memcpy of a frame (%.3f ms)", t.median / gMemcpyMs, gMemcpyMs);
            std::printf("\n");
        }
    });
}
