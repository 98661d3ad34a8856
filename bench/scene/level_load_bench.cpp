// Loading the sample scenes of data/ ("levels/demo_a.xml" and the game's first hidden-object
// level "levels/sample_hall.xml", each with its "_meta.xml" companion): the layers with their
// pictures decoded, the objects, tasks, dependency and action lists, sublocations, on a
// headless application with a software display, as the game loads them; and the Demo_A load
// without an application, where the layers get no pictures, which leaves the XML and the scene
// model. Each iteration builds, loads and destroys one level.
//
// The program works in a temporary copy of data/. The application's settings, log and
// per-user folder go there too; the folder is removed at the end.

#include "scene/level.h"
#include "scene/scene_keys.h"

#include "framework/app/kit_app_base.h"
#include "game/xml_document.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/headless_window_system.h"
#include "platform/key_value_store.h"
#include "tests/support/game_data.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevel = "levels/demo_a.xml";
constexpr const char* kHall = "levels/sample_hall.xml";

// The least application that loads pictures: its display on the software device, its log
// lines dropped.
class BenchApp final : public Kit::KitAppBase {
public:
    BenchApp() {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "LevelLoadBench";
        mRegistryKey = "Bench\\LevelLoad";
        mOnlyOneInstance = false;
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    void LogToFile(const std::string&) override {}
};

void LoadLevel(benchmark::State& state, const char* path = kLevel) {
    std::size_t objects = 0;
    for (auto _ : state) {
        ispy::Level level;
        XmlDocument meta;
        level.load(path, meta, true);
        objects = level.getObjects().size();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_LoadSampleLevel(benchmark::State& state) {
    LoadLevel(state);
}

void BM_LoadSampleLevelWithoutPictures(benchmark::State& state) {
    Kit::KitAppBase* app = Kit::gAppBase;
    Kit::gAppBase = nullptr;
    LoadLevel(state);
    Kit::gAppBase = app;
}

void BM_LoadSampleHall(benchmark::State& state) {
    LoadLevel(state, kHall);
}

BENCHMARK(BM_LoadSampleLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSampleHall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSampleLevelWithoutPictures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::string folder = (fs::temp_directory_path() / "level_load_bench_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("level_load_bench: temporary folder");
        return 1;
    }
    const fs::path previous = fs::current_path();
    test_support::CopyGameData(PROJECT_DATA_DIR, folder);
    fs::current_path(folder);
    platform::SetUserDataRoot(folder + "/user");
    platform::SetKeyValueStorePath(folder + "/registry.ini");
    ispy::registerSceneKeys();
    {
        platform::HeadlessWindowSystem windows([] { return platform::GetTickCount(); });
        platform::WindowSystem* previousWindows = Kit::SetAppWindowSystem(&windows);
        {
            BenchApp app;
            app.Init();
            benchmark::RunSpecifiedBenchmarks();
        }
        Kit::SetAppWindowSystem(previousWindows);
    }
    benchmark::Shutdown();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
