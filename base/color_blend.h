#pragma once

// Colour arithmetic on packed ARGB words, beside Kit::Color (base/color.h). Kept out of color.h
// so that the widgets and everything above them do not recompile for a helper only a few
// mini-games call.

#include <cstdint>

namespace Kit {

// The packed ARGB colour of `top` composited over `bottom` with straight alpha. A top of alpha 0
// returns the bottom unchanged. Otherwise the result's alpha is
// A = bottom alpha + (255 − bottom alpha) × top alpha / 255 (integer division; the same as
// top alpha + (255 − top alpha) × bottom alpha / 255), the top's weight w = top alpha × 255 / A
// (low 8 bits), and each of red, green and blue is (w × top + (256 − w) × bottom) / 256, truncated.
[[nodiscard]] constexpr std::uint32_t blendArgbOver(std::uint32_t bottom, std::uint32_t top) {
    const std::uint32_t topAlpha = top >> 24;
    if (topAlpha == 0) return bottom;
    const std::uint32_t bottomAlpha = bottom >> 24;
    const std::uint32_t alpha = bottomAlpha + (255 - bottomAlpha) * topAlpha / 255;
    const std::uint32_t w = (topAlpha * 255 / alpha) & 0xFF;
    std::uint32_t result = alpha << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t t = (top >> shift) & 0xFF;
        const std::uint32_t b = (bottom >> shift) & 0xFF;
        result |= ((w * t + (256 - w) * b) / 256) << shift;
    }
    return result;
}

} // namespace Kit
