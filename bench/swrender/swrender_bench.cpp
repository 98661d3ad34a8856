// Fill rate of the software rasteriser at 32 bits: full-screen textured quads (two triangles
// through SWTri_DrawPolygon) over a 1024×768 target, opaque and blended, point-sampled and
// bilinear. Each fill case also reports its rate as a fraction of memcpy of the same bytes,
// the bandwidth limit ("memcpy_ratio" 1.0 = as fast as copying the frame). pixman's bilinear
// SRC and OVER of the same texture onto the same pixels are the peers of the bilinear cases;
// the ratios are printed at the end. The opaque bilinear fill is also timed in each vector
// form (BM_FillQuadForm/form:1 SSE2, 2 AVX2, 3 AVX-512).

#include "bench/bench_ratios.h"
#include "swrender/filler_forms.h"
#include "swrender/sw_tri.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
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
std::vector<std::uint32_t> TexturePixels(std::uint32_t texelAlpha) {
    std::vector<std::uint32_t> texels(std::size_t{kTexture} * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x)
            texels[std::size_t(y) * kTexture + x] =
                (texelAlpha << 24) | std::uint32_t(x << 16 | y << 8 | (x ^ y));
    return texels;
}

void BM_FillQuad(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const auto texelAlpha = static_cast<std::uint32_t>(state.range(1));
    const bool bilinear = state.range(2) != 0;
    SWTri_InitDrawFuncs();

    const std::vector<std::uint32_t> texels = TexturePixels(texelAlpha);
    const SWTri_TextureView texture{texels.data(), kTexture, kTexture, texelAlpha < 255, false};
    std::vector<std::uint32_t> target(std::size_t{kWidth} * kHeight, 0xFF336699u);
    const Kit::TriVertex quad[4] = {
        {0, 0, 0, 0}, {kWidth, 0, 1, 0}, {0, kHeight, 0, 1}, {kWidth, kHeight, 1, 1}};

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SWTri_DrawPolygon(Kit::Rect(0, 0, kWidth, kHeight), Kit::Color::White, quad, 4, &texture,
                          target.data(), kWidth * 4, format, bilinear ? 1 : 0, 0);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double pixels = kPixelsPerFrame * double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(pixels));
    state.counters["memcpy_ratio"] = elapsed.count() > 0 ? pixels / elapsed.count() / MemcpyPixelRate() : 0;
}

// The opaque bilinear fill at 32 bits with the table filled from one form.
void BM_FillQuadForm(benchmark::State& state) {
    const auto form = static_cast<SWTri_Form>(state.range(0));
    state.SetLabel(SWTri_FormName(form));
    if (SWTri_FillerFor(form, 0) == nullptr) {
        state.SkipWithError("not available on this processor");
        return;
    }
    for (int i = 0; i < SWTri_DrawFuncCount; ++i)
        SWTri_DrawFuncs[i] = SWTri_FillerFor(form, i);
    const std::vector<std::uint32_t> texels = TexturePixels(255);
    const SWTri_TextureView texture{texels.data(), kTexture, kTexture, false, false};
    std::vector<std::uint32_t> target(std::size_t{kWidth} * kHeight, 0xFF336699u);
    const Kit::TriVertex quad[4] = {
        {0, 0, 0, 0}, {kWidth, 0, 1, 0}, {0, kHeight, 0, 1}, {kWidth, kHeight, 1, 1}};
    for (auto _ : state) {
        SWTri_DrawPolygon(Kit::Rect(0, 0, kWidth, kHeight), Kit::Color::White, quad, 4, &texture,
                          target.data(), kWidth * 4, 0x8888, 1, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(kPixelsPerFrame * double(state.iterations())));
    SWTri_InitDrawFuncs();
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

// pixman's bilinear composite of the same texture (premultiplied) stretched over the same
// (width - 1) × (height - 1) pixels. Argument: texel alpha (255: SRC of an opaque texture,
// otherwise OVER).
void BM_PixmanBilinear(benchmark::State& state) {
    const auto texelAlpha = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint32_t> texels = TexturePixels(texelAlpha);
    for (std::uint32_t& c : texels) {
        auto mul = [texelAlpha](std::uint32_t v) { return (v * texelAlpha + 127) / 255; };
        c = (texelAlpha << 24) | mul((c >> 16) & 0xFF) << 16 | mul((c >> 8) & 0xFF) << 8 | mul(c & 0xFF);
    }
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexture, kTexture, texels.data(), kTexture * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kTexture) / kWidth),
                                pixman_double_to_fixed(double(kTexture) / kHeight));
    pixman_image_set_transform(source, &scale);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    std::vector<std::uint32_t> target(std::size_t{kWidth} * kHeight, 0xFF336699u);
    pixman_image_t* dest =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    const pixman_op_t op = texelAlpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_composite32(op, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth - 1, kHeight - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(kPixelsPerFrame * double(state.iterations())));
    pixman_image_unref(dest);
    pixman_image_unref(source);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillQuad)->Apply(FillCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillQuadForm)->ArgName("form")->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinear)->ArgName("alpha")->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* format : {"34952", "2184"}) {
        const std::string fill = std::string("BM_FillQuad/format:") + format;
        reporter.PrintRatio(fill + "/alpha:255/bilinear:1", "BM_PixmanBilinear/alpha:255");
        reporter.PrintRatio(fill + "/alpha:128/bilinear:1", "BM_PixmanBilinear/alpha:128");
    }
    for (int form = 1; form <= 3; ++form)
        reporter.PrintRatio("BM_FillQuadForm/form:" + std::to_string(form), "BM_PixmanBilinear/alpha:255");
    benchmark::Shutdown();
    return 0;
}
