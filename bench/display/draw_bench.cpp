// What a scene's frame is made of, on the display's screen image (1024 × 768): a 1024 × 768
// picture drawn through Graphics::DrawImageF at a whole-pixel and at a fractional position, on
// the software route (3D off: the surface blits or the filtered drawing) and on the 3D route
// (the rasteriser, flushed each time), for an opaque picture (a background) and one with soft
// alpha edges (a sprite); and the surface blits alone (Blt on the software route: the opaque
// copy, the normal blit white and colourised, additive, mirrored) beside the memory image's
// kernels on the same pixels. Peers in the same run: memcpy of the picture's bytes and pixman's
// OVER of the same picture. Prints the ratios at the end.
#include "bench/bench_ratios.h"
#include "bench/display/bench_display_host.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/graphics/graphics.h"
#include "render/images/blit_kernels.h"
#include "render/images/image_host.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_display::BenchHost;
using bench_display::kHeight;
using bench_display::kWidth;

enum Picture { kOpaque, kSprite, kBands };
const char* const kPictureNames[] = {"opaque", "sprite", "bands"};

// Opaque: a colour field. Sprite: a disc of radius 360 with a 12-pixel soft edge (long opaque
// and transparent runs). Bands: 16-pixel bands of alpha 0, 255 and two mixed.
std::vector<std::uint32_t> PicturePixels(Picture kind) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t a = 255;
            if (kind == kSprite) {
                const double r = std::hypot(x - kWidth / 2 + 0.5, y - kHeight / 2 + 0.5);
                a = static_cast<std::uint32_t>(std::lround(std::clamp((366.0 - r) / 12.0, 0.0, 1.0) * 255));
            } else if (kind == kBands) {
                const int band = (x / 16 + y / 16) % 4;
                a = band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint32_t>((x * 7 + y) & 0xFF);
            }
            p[static_cast<std::size_t>(y) * kWidth + x] =
                (a << 24) | static_cast<std::uint32_t>(((x * 3) ^ y) & 0xFFFFFF);
        }
    return p;
}

// A display on the software device, 3D on or off, with one picture.
struct Scene {
    BenchHost host;
    Kit::DDInterface display{&host};
    std::unique_ptr<Kit::DDImage> picture;
    bool ok = false;

    Scene(bool is3D, Picture kind) {
        display.Set3D(is3D);
        ok = display.Init(platform::WindowHandle{1}, true) == Kit::RESULT_OK;
        picture = std::make_unique<Kit::DDImage>(&display);
        const auto pixels = PicturePixels(kind);
        picture->SetBits(pixels.data(), kWidth, kHeight, true);
    }
    ~Scene() { display.Remove3DData(picture.get()); }
};

// Arguments: route (0 software, 1 3D), position (0 whole pixel, 1 fractional), picture.
void BM_DrawImageF(benchmark::State& state) {
    const bool is3D = state.range(0) == 1;
    const bool fractional = state.range(1) == 1;
    const auto kind = static_cast<Picture>(state.range(2));
    state.SetLabel(std::string(is3D ? "3d" : "software") + (fractional ? " fractional " : " whole ") +
                   kPictureNames[kind]);
    Scene scene(is3D, kind);
    if (!scene.ok) {
        state.SkipWithError("display init failed");
        return;
    }
    Kit::Graphics g(scene.display.GetScreenImage());
    const float x = fractional ? 0.5f : 0.0f, y = fractional ? 0.25f : 0.0f;
    auto draw = [&] {
        g.DrawImageF(scene.picture.get(), x, y);
        if (is3D) scene.display.GetD3DInterface()->Flush();
    };
    draw(); // the texture, the native data and the run lengths are made once
    for (auto _ : state)
        draw();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DrawImageF)->ArgsProduct({{0, 1}, {0, 1}, {kOpaque, kSprite}})->Unit(benchmark::kMicrosecond);

// The surface blits on the software route. Argument: 0 opaque copy, 1 normal white (bands),
// 2 normal colourised (bands), 3 additive white (bands), 4 additive colourised, 5 normal
// mirrored (bands).
const char* const kBlitNames[] = {"opaque copy",         "normal",         "normal colourised", "additive",
                                  "additive colourised", "normal mirrored"};
void BM_SurfaceBlit(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kBlitNames[kind]);
    Scene scene(false, kind == 0 ? kOpaque : kBands);
    if (!scene.ok) {
        state.SkipWithError("display init failed");
        return;
    }
    Kit::DDImage* screen = scene.display.GetScreenImage();
    const Kit::Color color = kind == 2 || kind == 4 ? Kit::Color(200, 160, 120, 220) : Kit::Color::White;
    const int mode = kind == 3 || kind == 4 ? 1 : 0;
    const Kit::Rect all(0, 0, kWidth, kHeight);
    auto draw = [&] {
        if (kind == 5)
            screen->BltMirror(scene.picture.get(), 0, 0, all, color, mode);
        else
            screen->Blt(scene.picture.get(), 0, 0, all, color, mode);
    };
    draw();
    for (auto _ : state)
        draw();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SurfaceBlit)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The memory image's kernels on the same work (the fastest form): 0 memcpy of the rows,
// 1 BltNormalOpaque, 2 BltNormal colourised, 3 BltAdditive white, 4 BltAdditive colourised.
void BM_MemoryKernel(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kind == 0 ? "memcpy rows" : kBlitNames[kind]);
    Kit::MemoryImage source;
    const auto pixels = PicturePixels(kind == 0 ? kOpaque : kBands);
    source.SetBits(pixels.data(), kWidth, kHeight, true);
    std::vector<std::uint32_t> dest(pixels.size(), 0xFF203040u);
    Kit::BlitJob job;
    job.dst = dest.data();
    job.dstPitch = kWidth;
    job.src = source.GetBits();
    job.srcPitch = kWidth;
    job.runs = source.GetRLAlphaData();
    job.width = kWidth;
    job.height = kHeight;
    job.color = kind == 2 || kind == 4 ? Kit::Color(200, 160, 120, 220) : Kit::Color::White;
    job.white = kind != 2 && kind != 4;
    job.saturation = Kit::GetImageHost()->GetSaturationTable();
    job.srcHasAlpha = true;
    for (auto _ : state) {
        switch (kind) {
        case 0:
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(dest.data() + static_cast<std::size_t>(y) * kWidth,
                            job.src + static_cast<std::size_t>(y) * kWidth, kWidth * 4);
            break;
        case 1:
            Kit::BltNormalOpaque(job);
            break;
        case 2:
            Kit::BltNormal(job);
            break;
        default:
            Kit::BltAdditive(job);
            break;
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemoryKernel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    const auto source = PicturePixels(kOpaque);
    std::vector<std::uint32_t> dest(source.size());
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// pixman's OVER of the picture (premultiplied, as it wants it) onto an opaque target.
void BM_PixmanOver(benchmark::State& state) {
    const auto kind = static_cast<Picture>(state.range(0));
    state.SetLabel(kPictureNames[kind]);
    auto pixels = PicturePixels(kind);
    for (std::uint32_t& c : pixels) {
        const std::uint32_t a = c >> 24;
        auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
        c = (a << 24) | mul((c >> 16) & 0xFF) << 16 | mul((c >> 8) & 0xFF) << 8 | mul(c & 0xFF);
    }
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
    std::vector<std::uint32_t> dest(pixels.size(), 0xFF203040u);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dest.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    pixman_image_unref(target);
    pixman_image_unref(source);
}
BENCHMARK(BM_PixmanOver)->DenseRange(kOpaque, kSprite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("The memory image's kernels: %s form.\n", Kit::BlitPathName(Kit::FastestBlitPath()));
    for (int route = 0; route < 2; ++route)
        for (int position = 0; position < 2; ++position)
            for (int picture = kOpaque; picture <= kSprite; ++picture) {
                char name[64];
                std::snprintf(name, sizeof name, "BM_DrawImageF/%d/%d/%d", route, position, picture);
                reporter.PrintRatio(name, "BM_Memcpy");
                reporter.PrintRatio(name, "BM_PixmanOver/" + std::to_string(picture));
            }
    for (int kind = 0; kind <= 4; ++kind)
        reporter.PrintRatio("BM_SurfaceBlit/" + std::to_string(kind),
                            "BM_MemoryKernel/" + std::to_string(kind),
                            "the surface blit against the memory image's kernel");
    reporter.PrintRatio("BM_SurfaceBlit/5", "BM_MemoryKernel/1",
                        "the surface blit against the memory image's kernel");
    benchmark::Shutdown();
    return 0;
}
