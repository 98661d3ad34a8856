// A level's load: the board of one level of each kind built by the level factory as the loading
// thread builds it (level record, board, scene, interface, pictures, fonts, sounds, dialogs),
// here on the benchmark's own thread so that its processor time is the load's. "first" is the
// level's first load in a game just started at the main menu (a fresh game per run, so the
// pictures only the level uses are decoded there); "again" is the same level built once more in
// that game. The main menu's "first" is the menu's own load in a game that has not built it yet
// (started at the developer's level list).
//
//   board_load_bench [--benchmark_filter=word_seek] [--benchmark_repetitions=N]

#include "bench/app/level_session.h"

#include "game/level_factory.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_app::Session;

bench_app::World gWorld;
std::map<std::string, std::vector<double>> gLoadTimes; // "kind/first" → every run's time

double TimedBuild(TbApp& app, const std::string& level, bool& built) {
    const double start = bench_app::ThreadMilliseconds();
    std::unique_ptr<BoardInterface> board = app.getLevelFactory()->createLevel(level);
    const double time = bench_app::ThreadMilliseconds() - start;
    built = board != nullptr;
    return time;
}

void BM_BoardLoad(benchmark::State& state, const char* kind, const char* level, bool first) {
    for (auto _ : state) {
        state.PauseTiming();
        Session session(gWorld);
        // The menu's first load needs a game that has not built it: the one at the level list.
        const std::string failure = session.Start(false, first && std::string(level) == "Main Menu");
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        bool built = false;
        if (!first) (void)TimedBuild(session.App(), level, built);
        state.ResumeTiming();
        const double time = TimedBuild(session.App(), level, built);
        state.PauseTiming();
        if (!built) {
            state.SkipWithError("the level's board was not built");
            return;
        }
        state.SetIterationTime(time / 1e3);
        gLoadTimes[std::string(kind) + (first ? "/first" : "/again")].push_back(time);
        state.ResumeTiming();
    }
}

struct Kind {
    const char* name;
    const char* level;
};
constexpr Kind kKinds[] = {
    {"hidden_object", "Sample Hall"},
    {"match3", "Sample Match3"},
    {"juicer", "Sample Juicer"},
    {"word_seek", "Sample Words"},
    {"maze", "Sample Maze"},
    {"jigsaw", "Sample Jigsaw"},
    {"pet_laboratory", "(03)_Tamagochi_Animal_Quest"},
    {"main_menu", "Main Menu"},
};

void RegisterAll() {
    for (const Kind& kind : kKinds)
        for (const bool first : {true, false})
            benchmark::RegisterBenchmark(
                (std::string("BM_BoardLoad/") + kind.name + (first ? "/first" : "/again")).c_str(),
                BM_BoardLoad, kind.name, kind.level, first)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench_app::RunOnGameData(argc, argv, "board_load_bench", gWorld, [] {
        for (const auto& [name, times] : gLoadTimes) {
            const bench_app::Spread t = bench_app::SpreadOf(times);
            std::printf("BM_BoardLoad/%-24s median %.1f ms of processor time%s\n", name.c_str(), t.median,
                        name.ends_with("/first") && t.median > 50.0 ? "  <- above the goal (50 ms)" : "");
        }
    });
}
