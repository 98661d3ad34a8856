#pragma once

// The per-pixel arithmetic of the software drawing on memory images. Pixels are 0xAARRGGBB,
// not premultiplied; colour weights are in 256ths; all arithmetic is in 32 bits.

#include "base/color.h"

#include <cstdint>
#include <limits>

namespace Kit::pixel {

[[nodiscard]] constexpr bool IsWhite(const Color& c) {
    return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
}

// A colour component as the low byte the drawing arithmetic uses.
[[nodiscard]] constexpr std::uint32_t Channel(std::int32_t c) {
    return static_cast<std::uint32_t>(c) & 0xFF;
}

// Truncation toward zero that stays defined for values outside the int range.
[[nodiscard]] inline int TruncToInt(double v) {
    if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
    if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

[[nodiscard]] constexpr std::uint32_t A(std::uint32_t p) {
    return p >> 24;
}
[[nodiscard]] constexpr std::uint32_t R(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}
[[nodiscard]] constexpr std::uint32_t G(std::uint32_t p) {
    return (p >> 8) & 0xFF;
}
[[nodiscard]] constexpr std::uint32_t B(std::uint32_t p) {
    return p & 0xFF;
}
[[nodiscard]] constexpr std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                           std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Over-composition onto a destination with alpha, source alpha sa and source channels
// sr, sg, sb:
//   newA = dA + (255 − dA) × sa / 255
//   w    = sa × 255 / newA
//   c    = (s × w + d × (256 − w)) / 256,  alpha newA.
// Onto an opaque destination w = sa. With newA = 0 (nothing to show, nothing shown) the
// destination stays as it is.
[[nodiscard]] inline std::uint32_t ComposeOver(std::uint32_t d, std::uint32_t sr, std::uint32_t sg,
                                               std::uint32_t sb, std::uint32_t sa) {
    const std::uint32_t dA = A(d);
    const std::uint32_t newA = dA + (255 - dA) * sa / 255;
    if (newA == 0) return d;
    const std::uint32_t w = sa * 255 / newA;
    const std::uint32_t iw = 256 - w;
    return Pack(newA, (sr * w + R(d) * iw) >> 8, (sg * w + G(d) * iw) >> 8, (sb * w + B(d) * iw) >> 8);
}

[[nodiscard]] inline std::uint32_t ComposeOver(std::uint32_t d, std::uint32_t s, std::uint32_t sa) {
    return ComposeOver(d, R(s), G(s), B(s), sa);
}

// Onto an opaque destination, each term truncated on its own:
//   c = d × (256 − sa) / 256 + s × sa / 256,  alpha 255.
[[nodiscard]] inline std::uint32_t ComposeOpaque(std::uint32_t d, std::uint32_t s, std::uint32_t sa) {
    const std::uint32_t ia = 256 - sa;
    return Pack(255, ((R(d) * ia) >> 8) + ((R(s) * sa) >> 8), ((G(d) * ia) >> 8) + ((G(s) * sa) >> 8),
                ((B(d) * ia) >> 8) + ((B(s) * sa) >> 8));
}

} // namespace Kit::pixel
