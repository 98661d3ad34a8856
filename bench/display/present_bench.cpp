// The full-screen present of the SDL back end: a 1024 × 768 frame fitted into a 1920 × 1080
// window surface (1440 × 1080 in the middle, bars beside it), as a first start shows the game.
// Ours is the presenter's own drawing (platform/sdl/sdl_frame_sink.h: the device's vectorised
// bilinear stretch); the peer is SDL's software linear stretch (SDL_SoftStretchLinear) of the
// same frame into the same surface, which the presenter used before. Also: a frame of which
// only a cursor-sized block changed (what the presenter draws and sends then), and the cost
// of finding that block (ShownFrame). Plain surfaces: no display is needed.

#include "bench/bench_ratios.h"
#include "platform/frame_sink.h"
#include "platform/sdl/sdl_frame_sink.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
const platform::Rect kView{240, 0, 1680, 1080};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A frame with detail everywhere, as a scene has (the stretch's work does not depend on it).
std::vector<std::uint32_t> Frame(std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint32_t& p : pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = x & 0xFFFFFFu;
    }
    return pixels;
}

SurfacePtr WindowSurface() {
    return SurfacePtr(
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888));
}

void BM_PresentOurs(benchmark::State& state) {
    const std::vector<std::uint32_t> frame = Frame(1);
    SurfacePtr target = WindowSurface();
    (void)platform::DrawFrameIntoSurface(target.get(), kView, frame.data(), kFrameWidth, kFrameHeight,
                                         kFrameWidth, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::DrawFrameIntoSurface(
            target.get(), kView, frame.data(), kFrameWidth, kFrameHeight, kFrameWidth, false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kView.Width() * kView.Height());
}
BENCHMARK(BM_PresentOurs)->Unit(benchmark::kMillisecond);

void BM_PresentSdlSoftStretch(benchmark::State& state) {
    std::vector<std::uint32_t> frame = Frame(1);
    SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), kFrameWidth, kFrameHeight, 32,
                                                         kFrameWidth * 4, SDL_PIXELFORMAT_RGB888));
    SurfacePtr target = WindowSurface();
    SDL_Rect to{kView.left, kView.top, kView.Width(), kView.Height()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SDL_SoftStretchLinear(source.get(), nullptr, target.get(), &to));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kView.Width() * kView.Height());
}
BENCHMARK(BM_PresentSdlSoftStretch)->Unit(benchmark::kMillisecond);

// A 32 × 32 block changed (the cursor, a blinking light): found, then only what reads it drawn.
void BM_PresentChangedBlock(benchmark::State& state) {
    std::vector<std::uint32_t> frames[2] = {Frame(1), Frame(1)};
    for (int y = 300; y < 332; ++y)
        for (int x = 500; x < 532; ++x)
            frames[1][static_cast<std::size_t>(y) * kFrameWidth + x] ^= 0x00808080u;
    SurfacePtr target = WindowSurface();
    platform::ShownFrame shown;
    int i = 0;
    for (auto _ : state) {
        const std::vector<std::uint32_t>& frame = frames[i++ & 1];
        const platform::Rect changed = shown.Update(frame.data(), kFrameWidth, kFrameHeight, kFrameWidth);
        benchmark::DoNotOptimize(platform::DrawFrameIntoSurface(
            target.get(), kView, frame.data(), kFrameWidth, kFrameHeight, kFrameWidth, false, changed));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentChangedBlock)->Unit(benchmark::kMillisecond);

// memcpy of the window surface's bytes (1920 × 1080 × 4): the bound of any full present.
void BM_PresentMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0x336699u),
        to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PresentOurs", "BM_PresentSdlSoftStretch");
    reporter.PrintRatio("BM_PresentOurs", "BM_PresentMemcpy", "the bound: a copy of the window's bytes");
    reporter.PrintRatio("BM_PresentChangedBlock", "BM_PresentOurs",
                        "a changed block against the whole frame");
    if (reporter.Has("BM_PresentOurs"))
        std::printf("BM_PresentOurs: %.3f ms a full-screen present (goal: at most 1.5 ms)\n",
                    reporter.Time("BM_PresentOurs"));
    benchmark::Shutdown();
    return 0;
}
