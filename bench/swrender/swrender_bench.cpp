// Fill rate of the software rasteriser at 32 bits: full-screen textured quads (two triangles
// through SWTri_DrawPolygon) over a 1024×768 target, opaque and blended, point-sampled and
// bilinear. Each fill case also reports its rate as a fraction of memcpy of the same bytes,
// the bandwidth limit ("memcpy_ratio" 1.0 = as fast as copying the frame).

#include "swrender/sw_tri.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTexture = 256;
// The clip lines stop one short of the right and bottom edges: a quad over the whole target
// fills (width - 1) × (height - 1) pixels.
constexpr double kPixelsPerFrame = double(kWidth - 1) * double(kHeight - 1);
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

// Pixels per second of memcpy over one frame's bytes, measured once.
double MemcpyPixelRate() {
    static const double rate = [] {
        std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes, 0);
        constexpr int kRounds = 40;
        std::memcpy(to.data(), from.data(), kFrameBytes);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            from[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            std::memcpy(to.data(), from.data(), kFrameBytes);
            benchmark::DoNotOptimize(to.data());
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return kRounds * double(kWidth) * kHeight / elapsed.count();
    }();
    return rate;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFrameBytes));
}

// Arguments: format code, texel alpha (255 = opaque texture), bilinear.
void BM_FillQuad(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const auto texelAlpha = static_cast<std::uint32_t>(state.range(1));
    const bool bilinear = state.range(2) != 0;
    SWTri_InitDrawFuncs();

    std::vector<std::uint32_t> texels(std::size_t{kTexture} * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x)
            texels[std::size_t(y) * kTexture + x] = (texelAlpha << 24) | std::uint32_t(x << 16 | y << 8 | (x ^ y));
    const SWTri_TextureView texture{texels.data(), kTexture, kTexture, texelAlpha < 255, false};
    std::vector<std::uint32_t> target(std::size_t{kWidth} * kHeight, 0xFF336699u);
    const Kit::TriVertex quad[4] = {{0, 0, 0, 0}, {kWidth, 0, 1, 0}, {0, kHeight, 0, 1}, {kWidth, kHeight, 1, 1}};

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SWTri_DrawPolygon(Kit::Rect(0, 0, kWidth, kHeight), Kit::Color::White, quad, 4, &texture, target.data(),
                          kWidth * 4, format, bilinear ? 1 : 0, 0);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double pixels = kPixelsPerFrame * double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(pixels));
    state.counters["memcpy_ratio"] = elapsed.count() > 0 ? pixels / elapsed.count() / MemcpyPixelRate() : 0;
}

void FillCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"format", "alpha", "bilinear"});
    for (int format : {0x8888, 0x888}) {
        b->Args({format, 255, 0}); // opaque, point
        b->Args({format, 128, 0}); // blended, point
        b->Args({format, 255, 1}); // opaque texture, bilinear (written opaque)
        b->Args({format, 128, 1}); // blended, bilinear
    }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillQuad)->Apply(FillCases)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
