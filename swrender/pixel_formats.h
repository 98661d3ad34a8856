#pragma once

// One policy per destination pixel format: how a pixel is written opaque and how a source
// colour is blended into it. Colours arrive packed as 0x00RRGGBB words (the top byte is
// ignored); sa is the source alpha 0..239 (the fillers write alphas of 240 and above opaque).
// A straight source still has to be multiplied by sa, a premultiplied one (the bilinear
// fetch) already was.
//
// Pixels are read and written through memcpy: a row pitch need not be a multiple of the
// pixel size.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace swtri {

template <class Pixel> [[nodiscard]] inline Pixel LoadPixel(const std::uint8_t* p) {
    Pixel value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <class Pixel> inline void StorePixel(std::uint8_t* p, Pixel value) {
    std::memcpy(p, &value, sizeof value);
}

// A colour word 0x00RRGGBB from three channels, each cut to its low 8 bits.
[[nodiscard]] constexpr std::uint32_t PackRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// (c × f) >> 8 for every channel of a colour word, with f at most 255 (so the red and blue
// lanes of one multiply cannot reach each other).
[[nodiscard]] constexpr std::uint32_t ScaleRgb(std::uint32_t c, std::uint32_t f) {
    return ((((c & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) | ((((c & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
}

// Exact n ÷ l for l in 1..256 by one multiply: with m = ceil(2^32 / l) the error of
// (n × m) >> 32 stays below 1/l while n × (m × l - 2^32) < 2^32, which holds for n < 2^17.
struct Reciprocals {
    std::uint64_t m[257] = {};
    constexpr Reciprocals() {
        for (std::uint64_t l = 1; l <= 256; ++l)
            m[l] = ((std::uint64_t{1} << 32) + l - 1) / l;
    }
};
inline constexpr Reciprocals kReciprocals{};
[[nodiscard]] inline std::uint32_t DivideSmall(std::uint32_t n, std::uint32_t l) {
    if (n >= (1u << 17)) return n / l;
    return static_cast<std::uint32_t>((n * kReciprocals.m[l]) >> 32);
}

// 32-bit pixels whose alpha takes part: the source is laid over the destination, and the
// result's coverage l = 256 - ((256 - da) × (256 - sa) >> 8) divides the channels out again.
struct Argb8888 {
    using Pixel = std::uint32_t;
    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return pitch; }

    static void Write(std::uint8_t* p, std::uint32_t c) { StorePixel<Pixel>(p, c | 0xFF000000u); }

    // out.c = ((((D.c × da) >> 8) × (256 - sa)) + T) ÷ l, out.a = l - 1, where T is the
    // source term × 256 (tr, tg, tb). Nothing changes when l is 0 (both alphas 0).
    static void BlendTerms(std::uint8_t* p, std::uint32_t tr, std::uint32_t tg, std::uint32_t tb,
                           std::uint32_t sa) {
        const std::uint32_t d = LoadPixel<Pixel>(p);
        const std::uint32_t da = d >> 24;
        const std::uint32_t l = 256 - (((256 - da) * (256 - sa)) >> 8);
        if (l == 0) return;
        const std::uint32_t keep = 256 - sa;
        const std::uint32_t r = DivideSmall(((((d >> 16) & 0xFFu) * da) >> 8) * keep + tr, l);
        const std::uint32_t g = DivideSmall(((((d >> 8) & 0xFFu) * da) >> 8) * keep + tg, l);
        const std::uint32_t b = DivideSmall((((d & 0xFFu) * da) >> 8) * keep + tb, l);
        StorePixel<Pixel>(p, ((l - 1) << 24) | PackRgb(r, g, b));
    }
    // Straight source: T = ((c × sa) >> 8) × 256.
    static void BlendStraight(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        const std::uint32_t t = ScaleRgb(c, sa);
        BlendTerms(p, (t >> 8) & 0xFF00u, t & 0xFF00u, (t & 0xFFu) << 8, sa);
    }
    // Premultiplied source: T = c × 256.
    static void BlendPremul(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        BlendTerms(p, (c >> 8) & 0xFF00u, c & 0xFF00u, (c & 0xFFu) << 8, sa);
    }
    // Untextured vertex colour from 8.16 channels: blue uses its whole part, while green and
    // red keep fraction bits of the interpolated value: T.g = (((g >> 8) × sa) >> 16) × 256,
    // T.r = ((r × sa) >> 24) × 256.
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                            std::uint32_t sa) {
        BlendTerms(p, ((r * sa) >> 24) << 8, (((g >> 8) * sa) >> 16) << 8, (((b >> 16) * sa) >> 8) << 8, sa);
    }
};

// 32-bit pixels of an opaque destination: alpha is never read and always written 255.
// out.c = T + ((D.c × (255 - sa)) >> 8); the destination weight is 255 - sa, not 256 - sa.
// Red and blue are computed in one word and green in another; each sum is cut to its byte.
struct Rgb888 {
    using Pixel = std::uint32_t;
    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return pitch; }

    static void Write(std::uint8_t* p, std::uint32_t c) { StorePixel<Pixel>(p, c | 0xFF000000u); }

    static void BlendPremul(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        const std::uint32_t kept = ScaleRgb(LoadPixel<Pixel>(p), 255 - sa);
        const std::uint32_t rb = ((c & 0x00FF00FFu) + (kept & 0x00FF00FFu)) & 0x00FF00FFu;
        const std::uint32_t g = ((c & 0x0000FF00u) + (kept & 0x0000FF00u)) & 0x0000FF00u;
        StorePixel<Pixel>(p, 0xFF000000u | rb | g);
    }
    // Straight source: T = (c × sa) >> 8.
    static void BlendStraight(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        BlendPremul(p, ScaleRgb(c, sa), sa);
    }
    // Untextured vertex colour: the whole parts of the 8.16 channels as a straight source.
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                            std::uint32_t sa) {
        BlendStraight(p, PackRgb(r >> 16, g >> 16, b >> 16), sa);
    }
};

// 16-bit pixels. Packing truncates each channel to its field. A blend scales the destination
// field by field with k = (255 - sa) >> 3, f -> (f × k) >> 5 (red and blue with one multiply,
// green with another), and adds the packed source with one 16-bit addition.
template <std::uint32_t RedShift, std::uint32_t RedMask, std::uint32_t GreenShift, std::uint32_t GreenMask,
          std::uint32_t KeepMask>
struct Rgb16 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kRedShift = RedShift;
    static constexpr std::uint32_t kRedMask = RedMask;
    static constexpr std::uint32_t kGreenShift = GreenShift;
    static constexpr std::uint32_t kGreenMask = GreenMask;
    static constexpr std::uint32_t kKeepMask = KeepMask;
    static constexpr std::uint32_t kRedBlue = RedMask | 0x001Fu;

    [[nodiscard]] static constexpr std::size_t RowBytes(std::uint32_t pitch) { return (pitch >> 1) * 2; }

    // From a colour word c: red (c >> RedShift) & RedMask, green (c >> GreenShift) &
    // GreenMask, blue (c >> 3) & 0x1F.
    [[nodiscard]] static constexpr std::uint32_t Pack(std::uint32_t c) {
        return ((c >> RedShift) & RedMask) | ((c >> GreenShift) & GreenMask) | ((c >> 3) & 0x001Fu);
    }

    static void Write(std::uint8_t* p, std::uint32_t c) {
        StorePixel<Pixel>(p, static_cast<Pixel>(Pack(c & 0xFFFFFFu)));
    }
    static void BlendPremul(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        const std::uint32_t d = LoadPixel<Pixel>(p);
        const std::uint32_t k = (255 - sa) >> 3;
        const std::uint32_t scaled =
            ((((d & kRedBlue) * k) >> 5) & kRedBlue) | ((((d & GreenMask) * k) >> 5) & GreenMask);
        StorePixel<Pixel>(p, static_cast<Pixel>((scaled + Pack(c & 0xFFFFFFu)) & KeepMask));
    }
    // Straight source: each channel becomes (c × sa) >> 8 before the packing.
    static void BlendStraight(std::uint8_t* p, std::uint32_t c, std::uint32_t sa) {
        BlendPremul(p, ScaleRgb(c, sa), sa);
    }
    static void BlendVertex(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                            std::uint32_t sa) {
        BlendStraight(p, PackRgb(r >> 16, g >> 16, b >> 16), sa);
    }
};

// Red 0xF800, green 0x07E0, blue 0x001F.
using Rgb565 = Rgb16<8, 0xF800u, 5, 0x07E0u, 0xFFFFu>;
// Red 0x7C00, green 0x03E0, blue 0x001F; bit 15 is always written 0.
using Rgb555 = Rgb16<9, 0x7C00u, 6, 0x03E0u, 0x7FFFu>;

} // namespace swtri
