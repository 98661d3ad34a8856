// A whole frame of every kind of level of the game, entered from the main menu as a player
// reaches it (the hall's method, bench/app/sample_hall_bench.cpp, for all of them), headless on a
// copy of data/ with the executable's wiring: one update of 10 ms, the fractional update, the
// whole screen drawn and presented. The levels are left as a first start leaves them (whatever
// help, tutorial or dialog greets the player stays up), the pointer moving over the board each
// frame; on the match-3 board a swap is made each time the grid rests, so elements are removed
// and fall through the measured frames. Each level on both routes: "software" (the default
// drawing) and "3d" (the setting Is3D on). Each run draws a fixed number of frames in a game of
// its own (a fresh per-user folder), so repetitions play the same thing; the median and 99th
// percentile of the frames' processor time (of the thread that runs them) are counters, and the
// summary gives them over every run beside the memcpy of one frame's bytes (1024 × 768 × 4)
// measured in the same program. On the software route "reused" is the share of frames in which
// the screen's memo put its copy of the still layers back (render/display/screen_memo.h), and
// "ops_skipped" how many drawing operations each such copy stood for.
//
//   level_frame_bench [--benchmark_filter=word_seek] [--benchmark_repetitions=N]

#include "bench/app/level_session.h"

#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "minigames/tiles/match3_boards/match3_board.h"

#include "framework/app/kit_app_base.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_app::Session;

constexpr int kFrames = 300;
// Updates between the level's appearance and the first measured frame: its opening (the journal
// closing over it, a help sliding in) is over.
constexpr int kSettleUpdates = 150;

bench_app::World gWorld;
std::map<std::string, std::vector<double>> gFrameTimes; // "kind/route" → every frame's time

// The match-3 board, its grid at rest: the first neighbour pair whose exchange makes a run,
// clicked as two clicks on the cells. False when the grid is busy or offers no swap.
bool SwapOnRestingGrid(Session& session, GameMatch3::Match3Board& board) {
    GameMatch3::Match3Grid* grid = board.getGrid();
    if (grid == nullptr || board.getFalling()->fallingCount() != 0 || !board.getRemover()->empty() ||
        board.getSwapper()->isRunning() || board.isCompletionStarted())
        return false;
    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y)
            for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                if (nx >= grid->width || ny >= grid->height ||
                    grid->matchesAfterExchange(x, y, nx, ny).empty())
                    continue;
                const Vec2f a = board.getGridDrawer()->geometry.cellCenter(x, y);
                const Vec2f b = board.getGridDrawer()->geometry.cellCenter(nx, ny);
                session.Click(static_cast<int>(a.x), static_cast<int>(a.y));
                session.Click(static_cast<int>(b.x), static_cast<int>(b.y));
                return true;
            }
    return false;
}

void BM_LevelFrame(benchmark::State& state, const char* kind, const char* level, bool is3D) {
    Session session(gWorld);
    if (const std::string failure = session.Start(is3D); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (const std::string failure = session.Enter(level); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    TbApp& app = session.App();
    auto* match3 = dynamic_cast<GameMatch3::Match3Board*>(app.getCurrentWidget());
    if (std::string(kind) == "match3_falling" && match3 == nullptr) {
        state.SkipWithError("no match-3 board");
        return;
    }
    for (int i = 0; i < kSettleUpdates; ++i)
        session.Step();
    if (match3 != nullptr) {
        // The help that opens the board is read and clicked away, as a player does before playing.
        int step = 0;
        (void)session.StepUntil(
            [&] {
                TutorialSequenceInterface* help = match3->help();
                if (help == nullptr || !help->isRunning()) return true;
                if (++step % 20 == 0) session.Click(512, 384);
                return false;
            },
            2000);
    }

    std::vector<double> times;
    times.reserve(kFrames);
    int frame = 0;
    // The software screen's memo of still layers: how many frames put a kept copy back, and how
    // many drawing operations those copies stood for.
    const Kit::DDImage* screen = app.mDDInterface ? app.mDDInterface->GetScreenImage() : nullptr;
    const Kit::ScreenMemo* memo = screen != nullptr ? screen->GetScreenMemo() : nullptr;
    const Kit::ScreenMemo::Counts before = memo != nullptr ? memo->GetCounts() : Kit::ScreenMemo::Counts{};
    for (auto _ : state) {
        const double start = bench_app::ThreadMilliseconds();
        // Input is part of the frame: the pointer moves a little each frame (the cursor drawn
        // anew), and on the match-3 board a swap is made once the grid rests.
        if (match3 == nullptr || !SwapOnRestingGrid(session, *match3))
            session.MoveTo(300 + (frame % 40) * 5, 400);
        session.Step();
        benchmark::DoNotOptimize(session.DrawWholeScreen());
        times.push_back(bench_app::ThreadMilliseconds() - start);
        ++frame;
    }
    const bench_app::Spread spread = bench_app::SpreadOf(times);
    state.counters["median_ms"] = spread.median;
    state.counters["p99_ms"] = spread.p99;
    if (memo != nullptr) {
        const Kit::ScreenMemo::Counts& after = memo->GetCounts();
        state.counters["reused"] = static_cast<double>(after.reused - before.reused) / kFrames;
        state.counters["ops_skipped"] =
            static_cast<double>(after.skipped - before.skipped) /
            static_cast<double>(std::max<std::uint64_t>(1, after.reused - before.reused));
    }
    std::vector<double>& all = gFrameTimes[std::string(kind) + (is3D ? "/3d" : "/software")];
    all.insert(all.end(), times.begin(), times.end());
}

struct Kind {
    const char* name;
    const char* level;
};
// One level of each kind the game plays, from data/levels.xml.
constexpr Kind kKinds[] = {
    {"hidden_object", "Sample Hall"},
    {"match3_falling", "Sample Match3"},
    {"juicer", "Sample Juicer"},
    {"word_seek", "Sample Words"},
    {"maze", "Sample Maze"},
    {"jigsaw", "Sample Jigsaw"},
    {"pet_laboratory", "(03)_Tamagochi_Animal_Quest"},
    {"main_menu", "Main Menu"},
    // Scenery only: scrolling clouds, turning sign and lantern, a fountain's particles.
    {"ambience", "Ambience"},
};

void RegisterAll() {
    for (const Kind& kind : kKinds)
        for (const bool is3D : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("BM_LevelFrame/") + kind.name + (is3D ? "/3d" : "/software")).c_str(),
                BM_LevelFrame, kind.name, kind.level, is3D)
                ->Iterations(kFrames)
                ->Unit(benchmark::kMillisecond);
}

double gMemcpyMs = 0;
void BM_FrameMemcpy(benchmark::State& state) {
    for (auto _ : state)
        gMemcpyMs = bench_app::FrameMemcpyMilliseconds(200);
    state.counters["median_ms"] = gMemcpyMs;
}
BENCHMARK(BM_FrameMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench_app::RunOnGameData(argc, argv, "level_frame_bench", gWorld, [] {
        bool met = true;
        for (const auto& [name, times] : gFrameTimes) {
            const bench_app::Spread t = bench_app::SpreadOf(times);
            const double ratio = gMemcpyMs > 0 ? t.median / gMemcpyMs : 0;
            const bool ok = t.median <= 3.0 && (gMemcpyMs <= 0 || ratio <= 20.0);
            met = met && ok;
            std::printf("BM_LevelFrame/%-26s median %.3f ms, p99 %.3f ms, %.1f x memcpy of a frame%s\n",
                        name.c_str(), t.median, t.p99, ratio,
                        ok ? "" : "  <- above the goal (3 ms, 20 x memcpy)");
        }
        if (gMemcpyMs > 0) std::printf("memcpy of a frame's bytes: %.3f ms\n", gMemcpyMs);
        if (!gFrameTimes.empty()) std::printf("every frame within its goal: %s\n", met ? "yes" : "no");
    });
}
