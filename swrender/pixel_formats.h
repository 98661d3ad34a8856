#pragma once

// One policy per destination pixel format: how a pixel is written opaque and how a source
// colour is blended into it. Colours arrive as separate channels 0..255 (anything above is
// cut to its low 8 bits when stored); sa is the source alpha 0..239 (the fillers write
// alphas of 240 and above opaque). A straight source still has to be multiplied by sa, a
// premultiplied one (the bilinear fetch) already was.
//
// Pixels are read and written through memcpy: a row pitch need not be a multiple of the
// pixel size.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace swtri {

template <class Pixel>
[[nodiscard]] inline Pixel LoadPixel(const std::uint8_t* p) {
    Pixel value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <class Pixel>
inline void StorePixel(std::uint8_t* p, Pixel value) {
    std::memcpy(p, &value, sizeof value);
}

// 0xAARRGGBB with an opaque alpha from three channels.
[[nodiscard]] constexpr std::uint32_t OpaqueArgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// 32-bit pixels whose alpha takes part: the source is laid over the destination, and the
// result's coverage l = 256 - ((256 - da) × (256 - sa) >> 8) divides the channels out again.
struct Argb8888 {
    using Pixel = std::uint32_t;
    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return pitch; }

    static void Write(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        StorePixel<Pixel>(p, OpaqueArgb(r, g, b));
    }
    // A texel written as it is, with alpha 255.
    static void WriteTexel(std::uint8_t* p, std::uint32_t argb) { StorePixel<Pixel>(p, argb | 0xFF000000u); }

    // out.c = ((((D.c × da) >> 8) × (256 - sa)) + T) ÷ l, out.a = l - 1, where T is the
    // source term × 256. Nothing changes when l is 0 (both alphas 0).
    static void BlendTerms(std::uint8_t* p, std::uint32_t tr, std::uint32_t tg, std::uint32_t tb, std::uint32_t sa) {
        const std::uint32_t d = LoadPixel<Pixel>(p);
        const std::uint32_t da = d >> 24;
        const std::uint32_t l = 256 - (((256 - da) * (256 - sa)) >> 8);
        if (l == 0) return;
        const std::uint32_t keep = 256 - sa;
        const std::uint32_t r = (((((d >> 16) & 0xFFu) * da) >> 8) * keep + tr) / l;
        const std::uint32_t g = (((((d >> 8) & 0xFFu) * da) >> 8) * keep + tg) / l;
        const std::uint32_t b = ((((d & 0xFFu) * da) >> 8) * keep + tb) / l;
        StorePixel<Pixel>(p, ((l - 1) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu));
    }
    // Straight source: T = ((c × sa) >> 8) × 256.
    static void BlendStraight(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendTerms(p, ((r * sa) >> 8) << 8, ((g * sa) >> 8) << 8, ((b * sa) >> 8) << 8, sa);
    }
    // Premultiplied source: T = c × 256.
    static void BlendPremul(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendTerms(p, r << 8, g << 8, b << 8, sa);
    }
    // Untextured vertex colour from 8.16 channels: blue uses its whole part, while green and
    // red keep fraction bits of the interpolated value: T.g = (((g >> 8) × sa) >> 16) × 256,
    // T.r = ((r × sa) >> 24) × 256.
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendTerms(p, ((r * sa) >> 24) << 8, (((g >> 8) * sa) >> 16) << 8, (((b >> 16) * sa) >> 8) << 8, sa);
    }
};

// 32-bit pixels of an opaque destination: alpha is never read and always written 255.
// out.c = T + ((D.c × (255 - sa)) >> 8); the destination weight is 255 - sa, not 256 - sa.
struct Rgb888 {
    using Pixel = std::uint32_t;
    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return pitch; }

    static void Write(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        StorePixel<Pixel>(p, OpaqueArgb(r, g, b));
    }
    static void WriteTexel(std::uint8_t* p, std::uint32_t argb) { StorePixel<Pixel>(p, argb | 0xFF000000u); }

    static void BlendPremul(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        const std::uint32_t d = LoadPixel<Pixel>(p);
        const std::uint32_t keep = 255 - sa;
        Write(p, r + ((((d >> 16) & 0xFFu) * keep) >> 8), g + ((((d >> 8) & 0xFFu) * keep) >> 8),
              b + (((d & 0xFFu) * keep) >> 8));
    }
    // Straight source: T = (c × sa) >> 8.
    static void BlendStraight(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendPremul(p, (r * sa) >> 8, (g * sa) >> 8, (b * sa) >> 8, sa);
    }
    // Untextured vertex colour: the whole parts of the 8.16 channels as a straight source.
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendStraight(p, r >> 16, g >> 16, b >> 16, sa);
    }
};

// 16-bit pixels. Packing truncates each channel to its field. A blend scales the destination
// field by field with k = (255 - sa) >> 3, f -> (f × k) >> 5 (red and blue with one multiply,
// green with another), and adds the packed source with one 16-bit addition.
template <std::uint32_t RedShift, std::uint32_t RedMask, std::uint32_t GreenShift, std::uint32_t GreenMask,
          std::uint32_t KeepMask>
struct Rgb16 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kRedBlue = RedMask | 0x001Fu;

    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return (pitch >> 1) * 2; }

    // From a colour word c = r << 16 | g << 8 | b: red (c >> RedShift) & RedMask, green
    // (c >> GreenShift) & GreenMask, blue (c >> 3) & 0x1F.
    [[nodiscard]] static constexpr std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        const std::uint32_t c = ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
        return ((c >> RedShift) & RedMask) | ((c >> GreenShift) & GreenMask) | ((c >> 3) & 0x001Fu);
    }

    static void Write(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        StorePixel<Pixel>(p, static_cast<Pixel>(Pack(r, g, b)));
    }
    static void WriteTexel(std::uint8_t* p, std::uint32_t argb) {
        StorePixel<Pixel>(p, static_cast<Pixel>(Pack(argb >> 16, argb >> 8, argb)));
    }
    static void BlendPremul(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        const std::uint32_t d = LoadPixel<Pixel>(p);
        const std::uint32_t k = (255 - sa) >> 3;
        const std::uint32_t scaled = ((((d & kRedBlue) * k) >> 5) & kRedBlue) | ((((d & GreenMask) * k) >> 5) & GreenMask);
        StorePixel<Pixel>(p, static_cast<Pixel>((scaled + Pack(r, g, b)) & KeepMask));
    }
    // Straight source: each channel becomes (c × sa) >> 8 before the packing.
    static void BlendStraight(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendPremul(p, (r * sa) >> 8, (g * sa) >> 8, (b * sa) >> 8, sa);
    }
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t sa) {
        BlendStraight(p, r >> 16, g >> 16, b >> 16, sa);
    }
};

// Red 0xF800, green 0x07E0, blue 0x001F.
using Rgb565 = Rgb16<8, 0xF800u, 5, 0x07E0u, 0xFFFFu>;
// Red 0x7C00, green 0x03E0, blue 0x001F; bit 15 is always written 0.
using Rgb555 = Rgb16<9, 0x7C00u, 6, 0x03E0u, 0x7FFFu>;

} // namespace swtri
