// Blits on 1024 × 768 ARGB buffers: our normal blit onto an opaque destination and our
// additive blit, against pixman's OVER and ADD composites and memcpy of the same bytes, in one
// run. Prints each ratio (our time ÷ the peer's) at the end.
//
// The main source is "bands": 16-pixel bands of alpha 0, alpha 255 and two of mixed alpha.
// Two more sources show how the picture changes with the alpha layout: "sprite", a large
// disc with soft edges (long opaque and transparent runs, as most game art has), and
// "noise", where every pixel picks alpha 0, 255 or a mixed value at random (no runs at all:
// the worst case for our run walk and for pixman's four-pixel tests alike). Our kernels are
// also timed one by one for each vector form this processor runs (Kernel/...), on the bands.
//
// The over-composition onto a destination with alpha (a translucent layer being built up),
// white and colourised, runs beside pixman's OVER onto an a8r8g8b8 destination (and, for the
// colour, through a solid mask of that colour), on the bands.
#include "bench/bench_ratios.h"
#include "render/images/blit_kernels.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

enum Source { kBands, kSprite, kNoise };
const char* const kSourceNames[] = {"bands", "sprite", "noise"};

std::vector<std::uint32_t> SourcePixels(Source kind) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 random(1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t a = 0;
            if (kind == kBands) {
                const int band = (x / 16 + y / 16) % 4;
                a = band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint32_t>((x * 7 + y) & 0xFF);
            } else if (kind == kSprite) {
                // Radius 360 around the centre, a 12-pixel soft edge.
                const double r = std::hypot(x - kWidth / 2 + 0.5, y - kHeight / 2 + 0.5);
                a = static_cast<std::uint32_t>(std::lround(std::clamp((366.0 - r) / 12.0, 0.0, 1.0) * 255));
            } else {
                const std::uint32_t k = random() % 3;
                a = k == 0 ? 0 : k == 1 ? 255 : random() % 254 + 1;
            }
            p[static_cast<std::size_t>(y) * kWidth + x] =
                (a << 24) | static_cast<std::uint32_t>((x ^ y) & 0xFFFFFF);
        }
    return p;
}

struct Buffers {
    Kit::MemoryImage source;
    Kit::MemoryImage dest;
    std::vector<std::uint32_t> premultiplied; // pixman's form of the same source
    std::vector<std::uint32_t> pixmanDest;
    // A destination with alpha: a colour field whose alpha varies across it, and its
    // premultiplied form for pixman.
    Kit::MemoryImage layer;
    std::vector<std::uint32_t> layerPixels;
    std::vector<std::uint32_t> pixmanLayer;
    explicit Buffers(Source kind) {
        const auto pixels = SourcePixels(kind);
        source.SetBits(pixels.data(), kWidth, kHeight, true);
        std::vector<std::uint32_t> opaque(pixels.size(), 0xFF203040u);
        dest.SetBits(opaque.data(), kWidth, kHeight, false);
        dest.mHasAlpha = dest.mHasTrans = false;
        premultiplied.resize(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t p = pixels[i], a = p >> 24;
            premultiplied[i] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
                               ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
        }
        pixmanDest = opaque;
        layerPixels.resize(pixels.size());
        pixmanLayer.resize(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t a = static_cast<std::uint32_t>(i * 13 % 251) + 4;
            layerPixels[i] = a << 24 | 0x203040u;
            pixmanLayer[i] = a << 24 | (0x20 * a / 255) << 16 | (0x30 * a / 255) << 8 | (0x40 * a / 255);
        }
        layer.SetBits(layerPixels.data(), kWidth, kHeight, true);
    }
};

Buffers& TheBuffers(Source kind) {
    static Buffers bands(kBands), sprite(kSprite), noise(kNoise);
    return kind == kBands ? bands : kind == kSprite ? sprite : noise;
}

void OurBlit(benchmark::State& state, Source kind, int drawMode) {
    Buffers& b = TheBuffers(kind);
    (void)b.source.GetRLAlphaData(); // built once, as the game's sprites keep it
    for (auto _ : state) {
        b.dest.Blt(&b.source, 0, 0, Kit::Rect(0, 0, kWidth, kHeight), Kit::Color(255, 255, 255, 255),
                   drawMode);
        benchmark::ClobberMemory();
    }
}

void PixmanComposite(benchmark::State& state, Source kind, pixman_op_t op) {
    Buffers& b = TheBuffers(kind);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, b.premultiplied.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, b.pixmanDest.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Our normal blit onto the destination with alpha, white or colourised.
void OurOverAlpha(benchmark::State& state, Kit::Color colour) {
    Buffers& b = TheBuffers(kBands);
    for (auto _ : state) {
        b.layer.Blt(&b.source, 0, 0, Kit::Rect(0, 0, kWidth, kHeight), colour, 0);
        benchmark::ClobberMemory();
    }
}

// pixman's OVER onto an a8r8g8b8 destination; with a colour, through a solid mask of it.
void PixmanOverAlpha(benchmark::State& state, bool coloured) {
    Buffers& b = TheBuffers(kBands);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, b.premultiplied.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, b.pixmanLayer.data(), kWidth * 4);
    const pixman_color_t colour{0xC8C8, 0x5A5A, 0xFFFF, 0xFFFF};
    pixman_image_t* mask = coloured ? pixman_image_create_solid_fill(&colour) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    if (mask != nullptr) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void Memcpy(benchmark::State& state) {
    Buffers& b = TheBuffers(kBands);
    for (auto _ : state) {
        std::memcpy(b.pixmanDest.data(), b.premultiplied.data(), b.premultiplied.size() * 4);
        benchmark::ClobberMemory();
    }
}

// The whole bands source onto a destination of the same size, white.
Kit::BlitJob BandsJob(Buffers& b, Kit::MemoryImage& dest) {
    Kit::BlitJob job;
    job.dst = dest.GetBits();
    job.dstPitch = kWidth;
    job.src = b.source.GetBits();
    job.srcPitch = kWidth;
    job.runs = b.source.GetRLAlphaData();
    job.width = kWidth;
    job.height = kHeight;
    job.saturation = b.source.GetApp()->GetSaturationTable();
    job.srcHasAlpha = true;
    return job;
}

// One kernel of one form, called directly on the bands.
void Kernel(benchmark::State& state, const Kit::BlitKernels* kernels, bool additive) {
    Buffers& b = TheBuffers(kBands);
    const Kit::BlitJob job = BandsJob(b, b.dest);
    for (auto _ : state) {
        (additive ? kernels->additive : kernels->normalOpaque)(job);
        benchmark::ClobberMemory();
    }
}

// The over-composition kernel of one form onto the destination with alpha, white or
// colourised.
void OverKernel(benchmark::State& state, const Kit::BlitKernels* kernels, Kit::Color colour) {
    Buffers& b = TheBuffers(kBands);
    Kit::BlitJob job = BandsJob(b, b.layer);
    job.color = colour;
    job.white = colour.mRed == 255 && colour.mGreen == 255 && colour.mBlue == 255 && colour.mAlpha == 255;
    for (auto _ : state) {
        kernels->normal(job);
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The four first, on the bands; then the other sources; then the kernels.
    const Source sources[] = {kBands, kSprite, kNoise};
    for (Source kind : sources) {
        const std::string suffix = kind == kBands ? "" : std::string("/") + kSourceNames[kind];
        benchmark::RegisterBenchmark(("OurNormalOpaque" + suffix).c_str(), OurBlit, kind, 0)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OurAdditive" + suffix).c_str(), OurBlit, kind, 1)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PixmanOver" + suffix).c_str(), PixmanComposite, kind, PIXMAN_OP_OVER)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PixmanAdd" + suffix).c_str(), PixmanComposite, kind, PIXMAN_OP_ADD)
            ->Unit(benchmark::kMicrosecond);
        if (kind == kBands) benchmark::RegisterBenchmark("Memcpy", Memcpy)->Unit(benchmark::kMicrosecond);
    }
    const Kit::Color white(255, 255, 255, 255), colour(200, 90, 255, 255);
    benchmark::RegisterBenchmark("OurOverAlpha", OurOverAlpha, white)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PixmanOverAlpha", PixmanOverAlpha, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OurOverAlphaColour", OurOverAlpha, colour)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PixmanOverAlphaColour", PixmanOverAlpha, true)
        ->Unit(benchmark::kMicrosecond);
    for (Kit::BlitPath path : Kit::kAllBlitPaths) {
        const Kit::BlitKernels* kernels = Kit::BlitKernelsFor(path);
        if (kernels == nullptr) continue;
        const std::string name = Kit::BlitPathName(path);
        benchmark::RegisterBenchmark(("Kernel/NormalOpaque/" + name).c_str(), Kernel, kernels, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Kernel/Additive/" + name).c_str(), Kernel, kernels, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Kernel/OverAlpha/" + name).c_str(), OverKernel, kernels, white)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Kernel/OverAlphaColour/" + name).c_str(), OverKernel, kernels, colour)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& ours, const std::string& peer) { reporter.PrintRatio(ours, peer); };
    std::printf("Blits use the %s kernels.\n", Kit::BlitPathName(Kit::FastestBlitPath()));
    ratio("OurNormalOpaque", "PixmanOver");
    ratio("OurNormalOpaque", "Memcpy");
    ratio("OurAdditive", "PixmanAdd");
    ratio("OurAdditive", "Memcpy");
    ratio("OurOverAlpha", "PixmanOverAlpha");
    ratio("OurOverAlphaColour", "PixmanOverAlphaColour");
    for (Source kind : {kSprite, kNoise}) {
        const std::string suffix = std::string("/") + kSourceNames[kind];
        ratio("OurNormalOpaque" + suffix, "PixmanOver" + suffix);
        ratio("OurAdditive" + suffix, "PixmanAdd" + suffix);
    }
    for (Kit::BlitPath path : Kit::kAllBlitPaths) {
        if (Kit::BlitKernelsFor(path) == nullptr) continue;
        const std::string name = Kit::BlitPathName(path);
        ratio("Kernel/NormalOpaque/" + name, "PixmanOver");
        ratio("Kernel/Additive/" + name, "PixmanAdd");
        ratio("Kernel/OverAlpha/" + name, "PixmanOverAlpha");
        ratio("Kernel/OverAlphaColour/" + name, "PixmanOverAlphaColour");
    }
    benchmark::Shutdown();
    return 0;
}
