// Blits on 1024 × 768 ARGB buffers: our normal blit onto an opaque destination and our
// additive blit, against pixman's OVER and ADD composites and memcpy of the same bytes, in one
// run. Prints each ratio (our time ÷ the peer's) at the end.
#include "render/images/memory_image.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A sprite-like source: opaque middle, transparent stripes, soft partial-alpha edges.
std::vector<std::uint32_t> SourcePixels() {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int band = (x / 16 + y / 16) % 4;
            const std::uint32_t a = band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint32_t>((x * 7 + y) & 0xFF);
            p[static_cast<std::size_t>(y) * kWidth + x] = (a << 24) | static_cast<std::uint32_t>((x ^ y) & 0xFFFFFF);
        }
    return p;
}

struct Buffers {
    Kit::MemoryImage source;
    Kit::MemoryImage dest;
    std::vector<std::uint32_t> premultiplied;   // pixman's form of the same source
    std::vector<std::uint32_t> pixmanDest;
    Buffers() {
        const auto pixels = SourcePixels();
        source.SetBits(pixels.data(), kWidth, kHeight, true);
        std::vector<std::uint32_t> opaque(pixels.size(), 0xFF203040u);
        dest.SetBits(opaque.data(), kWidth, kHeight, false);
        dest.mHasAlpha = dest.mHasTrans = false;
        premultiplied.resize(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t p = pixels[i], a = p >> 24;
            premultiplied[i] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                               ((p & 0xFF) * a / 255);
        }
        pixmanDest = opaque;
    }
};

Buffers& TheBuffers() {
    static Buffers buffers;
    return buffers;
}

void OurNormalOpaque(benchmark::State& state) {
    Buffers& b = TheBuffers();
    (void)b.source.GetRLAlphaData();   // built once, as the game's sprites keep it
    for (auto _ : state) {
        b.dest.Blt(&b.source, 0, 0, Kit::Rect(0, 0, kWidth, kHeight), Kit::Color(255, 255, 255, 255), 0);
        benchmark::ClobberMemory();
    }
}

void OurAdditive(benchmark::State& state) {
    Buffers& b = TheBuffers();
    for (auto _ : state) {
        b.dest.Blt(&b.source, 0, 0, Kit::Rect(0, 0, kWidth, kHeight), Kit::Color(255, 255, 255, 255), 1);
        benchmark::ClobberMemory();
    }
}

void PixmanComposite(benchmark::State& state, pixman_op_t op) {
    Buffers& b = TheBuffers();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, b.premultiplied.data(), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, b.pixmanDest.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void PixmanOver(benchmark::State& state) { PixmanComposite(state, PIXMAN_OP_OVER); }
void PixmanAdd(benchmark::State& state) { PixmanComposite(state, PIXMAN_OP_ADD); }

void Memcpy(benchmark::State& state) {
    Buffers& b = TheBuffers();
    for (auto _ : state) {
        std::memcpy(b.pixmanDest.data(), b.premultiplied.data(), b.premultiplied.size() * 4);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(OurNormalOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurAdditive)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.mTimes;
    auto ratio = [&](const char* ours, const char* peer) {
        if (t.count(ours) == 0 || t.count(peer) == 0 || t[peer] <= 0) return;
        std::printf("%-16s / %-10s = %.2f (below 1: ours is faster)\n", ours, peer, t[ours] / t[peer]);
    };
    ratio("OurNormalOpaque", "PixmanOver");
    ratio("OurNormalOpaque", "Memcpy");
    ratio("OurAdditive", "PixmanAdd");
    ratio("OurAdditive", "Memcpy");
    benchmark::Shutdown();
    return 0;
}
