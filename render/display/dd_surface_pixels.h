#pragma once

// What the software drawing of display-surface images works on: the locked surface (pixel
// address, pitch, depth, channel masks) and the display's channel layout (shifts, bit counts,
// saturation tables, RGB-order flag). All pixel arithmetic is on unsigned 32-bit values; a
// 16-bit surface keeps the low 16 bits of what is written.

#include "base/color.h"
#include "platform/device3d.h"
#include "render/display/dd_interface.h"

#include <algorithm>
#include <cstdint>

namespace Kit::surface {

inline constexpr std::uint32_t kSpread565 = 0x07E0F81Fu;
inline constexpr std::uint32_t kSpread555 = 0x03E07C1Fu;

// The low 16 bits of p with green moved into the high half, so that one multiplication scales
// all three channels; Fold brings it back.
[[nodiscard]] constexpr std::uint32_t Spread(std::uint32_t p, std::uint32_t mask) {
    return ((p & 0xFFFFu) * 0x10001u) & mask;
}
[[nodiscard]] constexpr std::uint32_t Fold(std::uint32_t x) {
    return (x | (x >> 16)) & 0xFFFFu;
}

[[nodiscard]] constexpr std::uint32_t Component(const Color& c, int channel) {
    return static_cast<std::uint32_t>(channel == 0 ? c.mRed : channel == 1 ? c.mGreen : c.mBlue) & 0xFFu;
}
[[nodiscard]] constexpr bool IsWhite(const Color& c) {
    return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
}

struct Target {
    std::uint8_t* bits = nullptr;
    int pitch = 0;
    int depth = 0; // bits per pixel: 16 and 32 draw, anything else draws nothing
    int width = 0; // the smaller of the image's and the surface's size
    int height = 0;
    std::uint32_t mask[3] = {}; // red, green, blue, from the surface
    std::int32_t shift[3] = {}; // from the display
    std::int32_t bitCount[3] = {};
    const std::int32_t* table[3] = {}; // the display's saturation tables
    bool rgbOrder = false;

    Target(const platform::SurfaceDesc& desc, const DDInterface& display, int imageWidth, int imageHeight) {
        bits = static_cast<std::uint8_t*>(desc.bits);
        pitch = desc.pitch;
        depth = bits != nullptr ? desc.format.bitsPerPixel : 0;
        width = std::min(imageWidth, desc.width);
        height = std::min(imageHeight, desc.height);
        mask[0] = desc.format.redMask;
        mask[1] = desc.format.greenMask;
        mask[2] = desc.format.blueMask;
        shift[0] = display.mRedShift;
        shift[1] = display.mGreenShift;
        shift[2] = display.mBlueShift;
        bitCount[0] = display.mRedBits;
        bitCount[1] = display.mGreenBits;
        bitCount[2] = display.mBlueBits;
        for (int c = 0; c < 3; ++c) {
            const auto& t = display.GetSaturationTable(c);
            table[c] = t.empty() ? nullptr : t.data();
        }
        rgbOrder = GetRGBOrder();
    }

    [[nodiscard]] bool Drawable() const {
        return (depth == 16 || depth == 32) && table[0] != nullptr && table[1] != nullptr &&
               table[2] != nullptr;
    }
    [[nodiscard]] bool Is565() const { return depth == 16 && mask[1] == 0x07E0u; }
    [[nodiscard]] bool Is555() const { return depth == 16 && mask[1] == 0x03E0u; }
    [[nodiscard]] bool Inside(long long x, long long y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }

    [[nodiscard]] std::uint32_t Get(int x, int y) const {
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        if (depth == 16) return reinterpret_cast<const std::uint16_t*>(row)[x];
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    void Put(int x, int y, std::uint32_t value) const {
        std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        if (depth == 16) {
            reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
        } else {
            reinterpret_cast<std::uint32_t*>(row)[x] = value;
        }
    }
    // The saturated sum of a channel, placed at the channel's position.
    [[nodiscard]] std::uint32_t Saturate(int c, std::uint32_t index) const {
        return static_cast<std::uint32_t>(table[c][index]) << shift[c];
    }
};

// The vector forms of the surface loops (on unless switched off): tests and benchmarks switch
// them off to draw with the per-pixel forms, which stay the reference. Main thread.
void SetVectorForms(bool on);
[[nodiscard]] bool VectorForms();

// Rows of a translucent normal fill on a 32-bit surface whose three channels are whole bytes
// below the top one (any order): each channel c of d becomes (d_c × (256 − alpha)) >> 8 in
// place, the top byte 0, and `colour` is added to the whole 32-bit value (carries included),
// the same value the per-pixel form gives for those layouts. width × height pixels from
// `first`, rows `pitch` bytes apart, several pixels a step (SSE2); the per-pixel form of the
// fill is the reference it is held to.
[[nodiscard]] bool ByteChannels32(const Target& t);
void NormalFillRows32(std::uint8_t* first, int pitch, int width, int height, std::uint32_t colour,
                      std::uint32_t alpha);

// One row of the white normal blend of premultiplied native values v (alpha A in the top byte)
// onto a 32-bit surface with byte channels: A = 0 leaves d; otherwise v + Σ ((d_c × (256 − A))
// >> 8) in place (32-bit sum). count pixels to `d`, the i-th from source[columns[i]], several
// a step (SSE2); the per-pixel stretch is the reference it is held to.
void NormalBlendGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                              int count);

// The other three blends of a gathered row onto a 32-bit surface with byte channels, the same
// values as the per-pixel stretch gives: `lane[b]` is the colour factor kc of the channel in
// byte b (0, 1, 2; b = 3 is the top byte, never a channel). The top byte of every pixel
// written is 0; a pixel the blend skips keeps all four.
//   additive: skip v = 0; d_c + v_c × kc / 256 saturated at 255 (white: kc = 256, so d_c + v_c)
//   tinted normal: w = A × alpha / 255, skip w = 0; (v_c × kc + d_c × (256 − w)) >> 8, low byte
struct GatheredLanes {
    std::uint32_t lane[4] = {};
};
// The lanes of a colour on the target, when every channel sits in a whole byte of it.
[[nodiscard]] GatheredLanes LanesOf(const Target& t, const std::uint32_t (&kc)[3]);
void AdditiveGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                           int count, const GatheredLanes& lanes);
void TintedNormalGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                               int count, const GatheredLanes& lanes, std::uint32_t alpha);

} // namespace Kit::surface
