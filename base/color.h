#pragma once

#include <cstdint>

namespace Kit {

// A colour as four ints, each meant to lie in 0..255 (alpha 255 is opaque). Nothing clamps:
// a component outside the range spills into its neighbour when packed, and the callers rely
// on that formula for every vertex colour they send to the device.
struct Color {
    std::int32_t mRed = 0;
    std::int32_t mGreen = 0;
    std::int32_t mBlue = 0;
    std::int32_t mAlpha = 255;

    constexpr Color() = default;
    // 0xAARRGGBB; a top byte of 0 reads as opaque, so 0x00RRGGBB is an opaque colour.
    constexpr explicit Color(std::int32_t packed)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF),
          mAlpha((static_cast<std::uint32_t>(packed) >> 24) == 0
                     ? 255
                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(packed) >> 24)) {}
    // The packed value's top byte is ignored; this is the way to make a transparent colour.
    constexpr Color(std::int32_t packed, std::int32_t alpha)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF), mAlpha(alpha) {}
    constexpr Color(std::int32_t red, std::int32_t green, std::int32_t blue)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(255) {}
    constexpr Color(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    constexpr explicit Color(const std::int32_t rgb[3])
        : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]), mAlpha(255) {}

    [[nodiscard]] constexpr std::int32_t GetRed() const { return mRed; }
    [[nodiscard]] constexpr std::int32_t GetGreen() const { return mGreen; }
    [[nodiscard]] constexpr std::int32_t GetBlue() const { return mBlue; }
    [[nodiscard]] constexpr std::int32_t GetAlpha() const { return mAlpha; }

    // ((((alpha << 8) | red) << 8 | green) << 8) | blue, unmasked, computed on unsigned
    // words so that out-of-range components wrap instead of overflowing.
    [[nodiscard]] constexpr std::uint32_t ToInt() const {
        std::uint32_t v = static_cast<std::uint32_t>(mAlpha);
        v = (v << 8) | static_cast<std::uint32_t>(mRed);
        v = (v << 8) | static_cast<std::uint32_t>(mGreen);
        v = (v << 8) | static_cast<std::uint32_t>(mBlue);
        return v;
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;

    static const Color Black;
    static const Color White;
};

inline constexpr Color Color::Black{0, 0, 0};
inline constexpr Color Color::White{255, 255, 255};

} // namespace Kit
