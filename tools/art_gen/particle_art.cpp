/*
 * Computes three sprites pixel by pixel from formulas instead of drawing shapes. Each function
 * appends its pixels row by row, left to right, and samples at pixel centres (+ 0.5), which keeps
 * the spot and the sparks symmetric.
 */
#include "tools/art_gen/particle_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artgen {

namespace {

std::uint32_t White(double alpha) {
    // Clamping lets callers pass values below 0 or above 1. Alpha goes in the top byte, so 0.5
    // becomes 0x80FFFFFF; a rounded alpha of 0 gives plain 0.
    const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0));
    return a == 0 ? 0u : (a << 24) | 0x00FFFFFFu;
}

ArtFile SoftSpot() {
    constexpr int kSide = 32;
    ArtFile file{"data/particles/gfx_spot_01.png", kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0) / (kSide / 2.0);
            const double t = std::clamp(1.0 - d, 0.0, 1.0);
            // Smoothstep: flat at both the middle and the rim, so no edge shows.
            file.pixels.push_back(White(t * t * (3 - 2 * t)));
        }
    return file;
}

ArtFile SparkStrip() {
    constexpr int kFrame = 16;
    constexpr int kFrames = 4;
    ArtFile file{"particles/spark_strip.png", kFrame * kFrames, kFrame, {}};
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame * kFrames; ++x) {
            const int frame = x / kFrame;
            // Reach runs 7.5, 6, 4.5, 3 over the frames.
            const double reach = 7.5 - frame * 1.5; // each frame smaller
            const double dx = std::fabs((x % kFrame) + 0.5 - kFrame / 2.0);
            const double dy = std::fabs(y + 0.5 - kFrame / 2.0);
            // Two thin rays crossing, plus a round core.
            const double ray = std::max(1.0 - dx / reach - dy / 1.2, 1.0 - dy / reach - dx / 1.2);
            const double core = 1.0 - std::hypot(dx, dy) / (reach * 0.45);
            file.pixels.push_back(White(std::max(ray, core)));
        }
    return file;
}

ArtFile HeartMask() {
    constexpr int kSide = 64;
    ArtFile file{"particles/mask_heart.png", kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The heart curve (x² + y² − 1)³ − x² y³ ≤ 0, y upward.
            const double u = (x + 0.5 - kSide / 2.0) / (kSide * 0.4);
            // Negated because rows grow downwards; the lower tip, v = -1, falls at y 60.8.
            const double v = -(y + 0.5 - kSide * 0.55) / (kSide * 0.4);
            const double f = std::pow(u * u + v * v - 1, 3) - u * u * v * v * v;
            file.pixels.push_back(f <= 0 ? 0xFFFFFFFFu : 0xFF000000u);
        }
    return file;
}

} // namespace

std::vector<ArtFile> MakeParticleArt() {
    return {SoftSpot(), SparkStrip(), HeartMask()};
}

} // namespace artgen
