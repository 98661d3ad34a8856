#pragma once

// The sampling shared by the software rotated blits (memory images and display surfaces), which
// also draw every translation to a fractional position. Conventions are those of the 3D route:
// destination pixel i of a row maps to the 16.16 source position s (in pixels of the source
// rectangle, pixel j's centre at j); the pixel is drawn when s lies in [-1/2, size - 1/2) on
// both axes, so an image drawn at an integer position covers exactly its own size, and at any
// position it covers every row and column. The 2 x 2 neighbourhood is clamped to the source
// rectangle (its edge pixels repeat, nothing beside the rectangle bleeds in), and the weights
// are exact: an opaque neighbourhood sums to 256, so opaque pixels replace the destination and
// an integer position gives the source's own colours.

#include "base/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kit::rotated {

// floor(a / b) for b != 0.
[[nodiscard]] inline long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Narrows the columns first .. last so that start + column × step stays in [lo, hi); false
// when no column is left.
[[nodiscard]] inline bool NarrowSpan(long long start, long long step, long long lo, long long hi, long long& first,
                                     long long& last) {
    if (step == 0) return start >= lo && start < hi && first <= last;
    if (step > 0) {
        first = std::max(first, -FloorDiv(start - lo, step));              // ceil((lo - start) / step)
        last = std::min(last, FloorDiv(hi - 1 - start, step));
    } else {
        first = std::max(first, -FloorDiv(start - (hi - 1), step));        // ceil((hi - 1 - start) / step)
        last = std::min(last, FloorDiv(lo - start, step));
    }
    return first <= last;
}

// Narrows a row's columns to the pixels whose sample (u, v) at column c = (u0 + c du, v0 + c dv)
// lies in the source rectangle of width w and height h as above.
[[nodiscard]] inline bool CoveredSpan(long long u0, long long v0, long long du, long long dv, long long w, long long h,
                                      long long& first, long long& last) {
    constexpr long long kHalf = 0x8000;
    return NarrowSpan(u0, du, -kHalf, w * 65536 - kHalf, first, last) &&
           NarrowSpan(v0, dv, -kHalf, h * 65536 - kHalf, first, last);
}

// One sample: the linear indices of the four neighbours in the source image (top left, right,
// below, below right) and their area weights, which sum to 65536.
struct Sample {
    long long index[4];
    std::uint32_t area[4];
};

[[nodiscard]] inline Sample SampleAt(long long u, long long v, const Rect& srcRect, long long imageWidth) {
    const long long w = std::max(srcRect.mWidth, 1), h = std::max(srcRect.mHeight, 1);
    const long long x0 = std::clamp(u >> 16, 0LL, w - 1), x1 = std::clamp((u >> 16) + 1, 0LL, w - 1);
    const long long y0 = std::clamp(v >> 16, 0LL, h - 1), y1 = std::clamp((v >> 16) + 1, 0LL, h - 1);
    const std::uint32_t fx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
    const std::uint32_t fy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
    const long long row0 = (srcRect.mY + y0) * imageWidth + srcRect.mX;
    const long long row1 = (srcRect.mY + y1) * imageWidth + srcRect.mX;
    return Sample{{row0 + x0, row0 + x1, row1 + x0, row1 + x1},
                  {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy}};
}

// The sample's coverage in 1/256 (0 .. 256) and its colour channels (red, green, blue) weighted
// by it, each channel × coverage (0 .. 255 × 256), rounded: an opaque neighbourhood of one
// colour c gives 256 and c × 256.
struct Mix {
    std::uint32_t coverage;
    std::uint32_t channel[3];
};

[[nodiscard]] inline Mix MixOf(const Sample& sample, const std::uint32_t (&pixels)[4]) {
    std::uint64_t total = 0, sums[3] = {0, 0, 0};
    for (int n = 0; n < 4; ++n) {
        const std::uint64_t weight = static_cast<std::uint64_t>(sample.area[n]) * (pixels[n] >> 24);
        total += weight;
        sums[0] += weight * ((pixels[n] >> 16) & 0xFF);
        sums[1] += weight * ((pixels[n] >> 8) & 0xFF);
        sums[2] += weight * (pixels[n] & 0xFF);
    }
    constexpr std::uint64_t kUnit = 255 * 256; // area 65536 × alpha 255 → 256
    Mix mix{};
    mix.coverage = static_cast<std::uint32_t>((total + kUnit / 2) / kUnit);
    for (int k = 0; k < 3; ++k) mix.channel[k] = static_cast<std::uint32_t>((sums[k] + kUnit / 2) / kUnit);
    return mix;
}

// The mix with its coverage and channels scaled by an alpha of 0 .. 255 (255 keeps them).
[[nodiscard]] inline Mix Faded(Mix mix, std::uint32_t alpha) {
    mix.coverage = (mix.coverage * alpha + 127) / 255;
    for (std::uint32_t& c : mix.channel) c = (c * alpha + 127) / 255;
    return mix;
}

// The destination columns (or rows) a draw whose turned corners span [low, high] may cover,
// within [clipLow, clipHigh): a pixel's sample reaches half a pixel beyond the corners.
struct Range {
    long long first;
    long long end; // exclusive
};
[[nodiscard]] inline Range CoveredRange(double low, double high, long long clipLow, long long clipHigh) {
    const auto lo = static_cast<long long>(std::floor(std::clamp(low - 1.0, -1e15, 1e15)));
    const auto hi = static_cast<long long>(std::ceil(std::clamp(high + 1.0, -1e15, 1e15))) + 1;
    return Range{std::max(lo, clipLow), std::min(hi, clipHigh)};
}

} // namespace Kit::rotated
