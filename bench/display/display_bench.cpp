// A full frame through the 3D route on the software device: ten 1024 × 768 alpha-blended
// images blitted onto the 3D screen, the frame ended and presented (headless: the frame is
// copied out). Peers on the same work in the same run: pixman's OVER composite of the ten
// images, and memcpy of the same bytes as the bandwidth limit. The rasteriser alone, in each
// of its forms (argument: reference, sse2, avx2, avx512), on the same ten blits, on sprites (mostly
// transparent or opaque) and on the same images stretched with bilinear filtering, as a
// scaled presentation draws them, beside pixman's bilinear OVER of the same work. The fitted
// full-screen present (the 1024 × 768 frame stretched to 1440 × 1080 in a 1920 × 1080
// back buffer) beside pixman's bilinear SRC of the same stretch. Prints the ratios at the end.
#include "bench/bench_ratios.h"
#include "bench/display/bench_display_host.h"
#include "platform/device3d.h"
#include "platform/frame_sink.h"
#include "platform/raster3d.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bench_display::BenchHost;
using bench_display::kHeight;
using bench_display::kWidth;
constexpr int kImages = 10;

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
    auto frame = [&] {
        for (auto& image : images)
            screen->Blt(image.get(), 0, 0, all, Kit::Color::White, 0);
        benchmark::DoNotOptimize(display.Redraw());
    };
    // The first frame makes the images' textures; the frames of a running game reuse them.
    frame();
    for (auto _ : state)
        frame();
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
BENCHMARK(BM_RasterBlits)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_RasterSprites)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Stretched by 1.25 onto 1280 × 960.
void BM_RasterStretchedBilinear(benchmark::State& state) {
    RasterWork work(kWidth * 5 / 4, kHeight * 5 / 4);
    RasterFrame(state, work, true);
}
BENCHMARK(BM_RasterStretchedBilinear)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// pixman composites the ten images (premultiplied, as it wants them) onto an opaque
// target of the given size, scaled to it with bilinear filtering when the sizes differ.
void PixmanComposite(benchmark::State& state, pixman_op_t op, int targetWidth, int targetHeight, int images) {
    std::vector<std::vector<std::uint32_t>> sources;
    std::vector<pixman_image_t*> pictures;
    for (int i = 0; i < images; ++i) {
        auto p = ImagePixels(i);
        for (std::uint32_t& c : p) {
            const std::uint32_t a = c >> 24;
            auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            c = (a << 24) | mul((c >> 16) & 0xFF) << 16 | mul((c >> 8) & 0xFF) << 8 | mul(c & 0xFF);
        }
        sources.push_back(std::move(p));
        pictures.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, sources.back().data(), kWidth * 4));
        if (targetWidth != kWidth || targetHeight != kHeight) {
            pixman_transform_t scale;
            pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kWidth) / targetWidth),
                                        pixman_double_to_fixed(double(kHeight) / targetHeight));
            pixman_image_set_transform(pictures.back(), &scale);
            pixman_image_set_filter(pictures.back(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(pictures.back(), PIXMAN_REPEAT_PAD);
        }
    }
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(targetWidth) * targetHeight, 0xFF000000u);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, targetWidth, targetHeight, dest.data(), targetWidth * 4);
    for (auto _ : state) {
        for (pixman_image_t* src : pictures)
            pixman_image_composite32(op, src, nullptr, target, 0, 0, 0, 0, 0, 0, targetWidth, targetHeight);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * images * targetWidth * targetHeight);
    pixman_image_unref(target);
    for (pixman_image_t* picture : pictures)
        pixman_image_unref(picture);
}

void BM_PixmanOver(benchmark::State& state) {
    PixmanComposite(state, PIXMAN_OP_OVER, kWidth, kHeight, kImages);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

// The work of BM_RasterStretchedBilinear.
void BM_PixmanStretchedBilinearOver(benchmark::State& state) {
    PixmanComposite(state, PIXMAN_OP_OVER, kWidth * 5 / 4, kHeight * 5 / 4, kImages);
}
BENCHMARK(BM_PixmanStretchedBilinearOver)->Unit(benchmark::kMillisecond);

// The stretch of the fitted present: one opaque frame onto 1440 × 1080.
void BM_PixmanPresentBilinearSrc(benchmark::State& state) {
    PixmanComposite(state, PIXMAN_OP_SRC, 1440, 1080, 1);
}
BENCHMARK(BM_PixmanPresentBilinearSrc)->Unit(benchmark::kMillisecond);

// A sink that drops every frame: what the software present costs before a back end takes it.
class DroppingSink final : public platform::FrameSink {
public:
    bool PresentFrame(platform::WindowHandle, const std::uint32_t*, int, int, int) override { return true; }
};

// The fitted full-screen present: a 1024 × 768 picture on the widescreen target, stretched
// with bilinear filtering into the 1440 × 1080 presentation rectangle of the 1920 × 1080
// back buffer, bars beside it. Argument 0: the frame is dropped after the stretch; 1: the
// headless sink copies it out as well.
void BM_PresentFitted(benchmark::State& state) {
    DroppingSink dropping;
    if (state.range(0) == 0) platform::SetFrameSink(&dropping);
    BenchHost host;
    Kit::DDInterface display(&host);
    display.Set3D(true);
    if (display.Init(platform::WindowHandle{1}, false) != Kit::RESULT_OK ||
        !display.IsWidescreenTargetInUse()) {
        platform::SetFrameSink(nullptr);
        state.SkipWithError("no fitted widescreen display");
        return;
    }
    auto image = std::make_unique<Kit::DDImage>(&display);
    auto pixels = ImagePixels(0);
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000u;
    image->SetBits(pixels.data(), kWidth, kHeight, false);
    display.GetDevice()->SelectWidescreenRenderTarget();
    display.GetScreenImage()->Blt(image.get(), 0, 0, Kit::Rect(0, 0, kWidth, kHeight), Kit::Color::White, 0);
    for (auto _ : state) {
        display.GetDevice()->SelectWidescreenRenderTarget();
        benchmark::DoNotOptimize(display.Redraw());
    }
    state.SetItemsProcessed(state.iterations() * 1440 * 1080);
    display.Remove3DData(image.get());
    platform::SetFrameSink(nullptr);
}
BENCHMARK(BM_PresentFitted)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// memcpy of the frame's bytes: each of the ten images (distinct sources, as the frame reads
// them) copied onto one 1024 × 768 target.
void BM_Memcpy(benchmark::State& state) {
    std::vector<std::vector<std::uint32_t>> sources;
    for (int i = 0; i < kImages; ++i)
        sources.push_back(ImagePixels(i));
    std::vector<std::uint32_t> dest(sources[0].size());
    for (auto _ : state) {
        for (const auto& source : sources)
            std::memcpy(dest.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("The device draws with the %s form.\n",
                platform::RasterPathName(platform::FastestRasterPath()));
    reporter.PrintRatio("BM_Frame3D", "BM_PixmanOver");
    reporter.PrintRatio("BM_Frame3D", "BM_Memcpy");
    for (platform::RasterPath path : platform::kAllRasterPaths) {
        char arg[8];
        std::snprintf(arg, sizeof arg, "/%d", static_cast<int>(path));
        reporter.PrintRatio(std::string("BM_RasterBlits") + arg, "BM_PixmanOver");
        reporter.PrintRatio(std::string("BM_RasterStretchedBilinear") + arg,
                            "BM_PixmanStretchedBilinearOver");
    }
    reporter.PrintRatio("BM_PresentFitted/0", "BM_PixmanPresentBilinearSrc");
    benchmark::Shutdown();
    return 0;
}
