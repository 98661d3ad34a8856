// A full frame through the 3D route on the software device: ten 1024 × 768 alpha-blended
// images blitted onto the 3D screen, the frame ended and presented (headless: the frame is
// copied out). Peers on the same work in the same run: pixman's OVER composite of the ten
// images, and memcpy of the same bytes as the bandwidth limit.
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
        for (auto& image : images) screen->Blt(image.get(), 0, 0, all, Kit::Color::White, 0);
        benchmark::DoNotOptimize(display.Redraw());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
    for (auto& image : images) display.Remove3DData(image.get());
}
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMillisecond);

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
        images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, sources.back().data(), kWidth * 4));
    }
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dest.data(), kWidth * 4);
    for (auto _ : state) {
        for (pixman_image_t* src : images)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
    pixman_image_unref(target);
    for (pixman_image_t* image : images) pixman_image_unref(image);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint32_t> source(static_cast<std::size_t>(kWidth) * kHeight, 0x80FFFFFFu);
    std::vector<std::uint32_t> dest(source.size());
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i) std::memcpy(dest.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
