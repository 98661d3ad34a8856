// A full frame through the 3D route on the software device: ten 1024 × 768 alpha-blended
// images blitted onto the 3D screen, the frame ended and presented (headless: the frame is
// copied out). Peers on the same work in the same run: pixman's OVER composite of the ten
// images, and memcpy of the same bytes as the bandwidth limit. The rasteriser alone, in each
// of its forms (argument: reference, sse2, avx2), on the same ten blits, on sprites (mostly
// transparent or opaque) and on the same images stretched with bilinear filtering, as a
// scaled presentation draws them.
#include "platform/raster3d.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/display_host.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kImages = 10;

class BenchHost final : public Kit::DisplayHost {
public:
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }
    int GetDesktopWidth() const override { return 1920; }
    int GetDesktopHeight() const override { return 1080; }
};

// Image i: a colour field with alpha varying across it (about half the pixels partly
// transparent), so every pixel takes the blend.
std::vector<std::uint32_t> ImagePixels(int i) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto a = static_cast<std::uint32_t>(64 + ((x + y + i * 37) & 0x7F));
            p[static_cast<std::size_t>(y) * kWidth + x] =
                (a << 24) | static_cast<std::uint32_t>(((x * (i + 1)) ^ (y * 3)) & 0xFFFFFF);
        }
    return p;
}

void BM_Frame3D(benchmark::State& state) {
    BenchHost host;
    Kit::DDInterface display(&host);
    display.Set3D(true);
    if (display.Init(platform::WindowHandle{1}, true) != Kit::RESULT_OK) {
        state.SkipWithError("display init failed");
        return;
    }
    std::vector<std::unique_ptr<Kit::DDImage>> images;
    for (int i = 0; i < kImages; ++i) {
        images.push_back(std::make_unique<Kit::DDImage>(&display));
        const auto pixels = ImagePixels(i);
        images.back()->SetBits(pixels.data(), kWidth, kHeight, true);
    }
    Kit::DDImage* screen = display.GetScreenImage();
    const Kit::Rect all(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        for (auto& image : images)
            screen->Blt(image.get(), 0, 0, all, Kit::Color::White, 0);
        benchmark::DoNotOptimize(display.Redraw());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
    for (auto& image : images)
        display.Remove3DData(image.get());
}
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMillisecond);

// The ten images as textures, and their quads as the display's batcher passes them: two
// triangles each, corners half a pixel up and left, white, texel-exact or scaled.
struct RasterWork {
    std::vector<std::vector<std::uint32_t>> pixels;
    std::vector<platform::TexelView> textures;
    std::vector<std::uint32_t> target;
    int targetWidth;
    int targetHeight;
    std::vector<platform::DeviceVertex> quad;

    RasterWork(int width, int height) : targetWidth(width), targetHeight(height) {
        for (int i = 0; i < kImages; ++i)
            pixels.push_back(ImagePixels(i));
        for (const auto& p : pixels)
            textures.push_back(platform::TexelView{p.data(), kWidth, kHeight, kWidth, false});
        target.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
        const float x0 = -0.5f, y0 = -0.5f, x1 = static_cast<float>(width) - 0.5f,
                    y1 = static_cast<float>(height) - 0.5f;
        const platform::DeviceVertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                             {x0, y1, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                                             {x1, y0, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                                             {x1, y1, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
        quad = {v[0], v[1], v[2], v[1], v[2], v[3]};
    }
};

void RasterFrame(benchmark::State& state, RasterWork& work, bool linear) {
    const auto path = static_cast<platform::RasterPath>(state.range(0));
    state.SetLabel(platform::RasterPathName(path));
    if (!platform::RasterPathAvailable(path)) {
        state.SkipWithError("not available on this processor");
        return;
    }
    const platform::PixelView target{work.target.data(), work.targetWidth, work.targetHeight,
                                     work.targetWidth};
    platform::RasterState raster;
    raster.linearFilter = linear;
    for (auto _ : state) {
        for (const platform::TexelView& texture : work.textures) {
            raster.texture = &texture;
            platform::RasterizePrimitive(path, target, raster, platform::PrimitiveType::TriangleList,
                                         work.quad.data(), work.quad.size());
        }
        benchmark::DoNotOptimize(work.target.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * work.targetWidth * work.targetHeight);
}

void BM_RasterBlits(benchmark::State& state) {
    RasterWork work(kWidth, kHeight);
    RasterFrame(state, work, false);
}
BENCHMARK(BM_RasterBlits)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Sprites as a game draws most: per 64-pixel stretch of a row, a transparent part, an opaque
// part and a few edge pixels between.
void BM_RasterSprites(benchmark::State& state) {
    RasterWork work(kWidth, kHeight);
    for (auto& p : work.pixels)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const std::size_t x = i % 64;
            const std::uint32_t a = x < 28 ? 0 : (x < 32 || x >= 60 ? (p[i] >> 24) : 255);
            p[i] = a << 24 | (p[i] & 0xFFFFFF);
        }
    RasterFrame(state, work, false);
}
BENCHMARK(BM_RasterSprites)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Stretched by 1.25 onto 1280 × 960.
void BM_RasterStretchedBilinear(benchmark::State& state) {
    RasterWork work(kWidth * 5 / 4, kHeight * 5 / 4);
    RasterFrame(state, work, true);
}
BENCHMARK(BM_RasterStretchedBilinear)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PixmanOver(benchmark::State& state) {
    std::vector<std::vector<std::uint32_t>> sources;
    std::vector<pixman_image_t*> images;
    for (int i = 0; i < kImages; ++i) {
        auto p = ImagePixels(i);
        for (std::uint32_t& c : p) { // pixman wants premultiplied pixels
            const std::uint32_t a = c >> 24;
            auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            c = (a << 24) | mul((c >> 16) & 0xFF) << 16 | mul((c >> 8) & 0xFF) << 8 | mul(c & 0xFF);
        }
        sources.push_back(std::move(p));
        images.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, sources.back().data(), kWidth * 4));
    }
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dest.data(), kWidth * 4);
    for (auto _ : state) {
        for (pixman_image_t* src : images)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
    pixman_image_unref(target);
    for (pixman_image_t* image : images)
        pixman_image_unref(image);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint32_t> source(static_cast<std::size_t>(kWidth) * kHeight, 0x80FFFFFFu);
    std::vector<std::uint32_t> dest(source.size());
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i)
            std::memcpy(dest.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
