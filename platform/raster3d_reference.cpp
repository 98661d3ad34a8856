// The scalar span functions: the reference every other form is held to, pixel for pixel.

#include "platform/raster3d_span.h"

#include <algorithm>
#include <cstdint>

namespace platform::raster::reference {
namespace {

// Channel-wise a × b / 255 of two ARGB values.
[[nodiscard]] inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
    return (Mul255(a >> 24, b >> 24) << 24) | (Mul255((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
           (Mul255((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | Mul255(a & 0xFF, b & 0xFF);
}

// The index is compared in 64 bits and narrowed only once it is in range, so a coordinate far
// outside the texture still lands on its edge texel. size must be at least 1: with 0, index 0
// would give -1.
[[nodiscard]] inline int ClampTexel(std::int64_t i, int size) {
    return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
}

[[nodiscard]] inline std::uint32_t SamplePoint(const TexelView& tex, std::int64_t s, std::int64_t t) {
    const int x = ClampTexel(s >> 32, tex.width);
    const int y = ClampTexel(t >> 32, tex.height);
    return tex.texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.pitch) +
                      static_cast<std::size_t>(x)];
}

// Example: s = 1.25 gives sc = 0.75, so i = 0 and fx = 192: texel 0 weighs 64 and texel 1 weighs
// 192, out of 256.
[[nodiscard]] inline std::uint32_t SampleLinear(const TexelView& tex, std::int64_t s, std::int64_t t) {
    // The four texels around (s - 0.5, t - 0.5), weighted by the fraction in 1/256.
    const std::int64_t sc = s - (std::int64_t{1} << 31);
    const std::int64_t tc = t - (std::int64_t{1} << 31);
    const std::int64_t i = sc >> 32;
    const std::int64_t j = tc >> 32;
    const auto fx = static_cast<std::uint32_t>((sc >> 24) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((tc >> 24) & 0xFF);
    // Each neighbour is clamped separately. At s = 0.25, i is -1 and both columns become 0, so the
    // border repeats the edge texel whatever the fraction.
    const int x0 = ClampTexel(i, tex.width);
    const int x1 = ClampTexel(i + 1, tex.width);
    const std::size_t pitch = static_cast<std::size_t>(tex.pitch);
    const std::uint32_t* row0 = tex.texels + static_cast<std::size_t>(ClampTexel(j, tex.height)) * pitch;
    const std::uint32_t* row1 = tex.texels + static_cast<std::size_t>(ClampTexel(j + 1, tex.height)) * pitch;
    return LerpPixel(LerpPixel(row0[x0], row0[x1], fx), LerpPixel(row1[x0], row1[x1], fx), fy);
}

// x / 255 rounded to nearest in both 16-bit lanes of t (each lane at most 255 × 255 + 255):
// (t + 128 + ((t + 128) >> 8)) >> 8, exact for every lane value that occurs.
[[nodiscard]] inline std::uint32_t Div255Lanes(std::uint32_t t) {
    // The inner mask keeps the upper lane's low byte from falling into the lower lane. Example:
    // 255 × 255 = 65025 becomes 65153, plus 254 is 65407, and the shift gives 255.
    t += 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Every branch returns alpha 255 and none reads the alpha of dst, so the target stays opaque.
template <BlendOp B> [[nodiscard]] inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src) {
    if constexpr (B == BlendOp::Replace) {
        return src | 0xFF000000u;
    } else {
        const std::uint32_t a = src >> 24;
        if constexpr (B == BlendOp::AlphaBlend) {
            // Both shortcuts return what the formula below would give, so they save work without
            // changing a pixel.
            if (a == 255) return src | 0xFF000000u;
            if (a == 0) return dst | 0xFF000000u;
            // (s a + d (255 - a)) / 255 per channel, red and blue in one word, green in another.
            const std::uint32_t ia = 255 - a;
            // Since a + ia = 255, a lane reaches at most 65025 and red never carries into blue's
            // lane or the reverse. Example: 200 over 100 at a = 128 is 25600 + 12700 = 38300,
            // which divides to 150.
            const std::uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia);
            const std::uint32_t g = Div255Lanes(((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * ia);
            return 0xFF000000u | rb | (g << 8);
        } else {
            if (a == 0) return dst | 0xFF000000u;
            // d + s a / 255 per channel, saturating at 255.
            const std::uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * a) + (dst & 0x00FF00FFu);
            const std::uint32_t g = Div255Lanes(((src >> 8) & 0xFFu) * a) + ((dst >> 8) & 0xFFu);
            const std::uint32_t r = std::min<std::uint32_t>(rb >> 16, 255);
            // A sum can reach 510, so blue needs nine bits here; masking with 0xFF would wrap it
            // before min could saturate it.
            const std::uint32_t b = std::min<std::uint32_t>(rb & 0x1FF, 255);
            return 0xFF000000u | (r << 16) | (std::min<std::uint32_t>(g, 255) << 8) | b;
        }
    }
}

// One span's colour at each pixel, before blending.
template <bool Textured, bool Linear, bool Opaque, Tint T> struct SpanShader {
    // Held by reference, so the input must outlive the shader. s, t and c are copies that advance
    // with each pixel, leaving the caller's input unchanged.
    const SpanInput& in;
    const TexelView* texture;
    std::int64_t s;
    std::int64_t t;
    std::int32_t c[4];

    SpanShader(const SpanInput& input, const TexelView* tex)
        : in(input), texture(tex), s(input.s), t(input.t), c{input.c[0], input.c[1], input.c[2], input.c[3]} {
    }

    // Returns the present pixel's colour, then steps to the next. The channels are packed without
    // masks, so each must stay within 0..255 after the shift: 256 in red would spill into alpha.
    [[nodiscard]] std::uint32_t Colour() {
        if constexpr (T == Tint::Gouraud) {
            const std::uint32_t colour = (static_cast<std::uint32_t>(c[0] >> 16) << 24) |
                                         (static_cast<std::uint32_t>(c[1] >> 16) << 16) |
                                         (static_cast<std::uint32_t>(c[2] >> 16) << 8) |
                                         static_cast<std::uint32_t>(c[3] >> 16);
            for (int k = 0; k < 4; ++k)
                c[k] += in.dc[k];
            return colour;
        } else {
            return in.flat;
        }
    }
    // The shaded source of the next pixel, texel from the given lookup.
    template <class Fetch> [[nodiscard]] std::uint32_t Next(Fetch fetch) {
        // Taken for textured spans too, because this call is what advances the interpolated
        // colour.
        const std::uint32_t colour = Colour();
        if constexpr (!Textured) {
            return colour;
        } else {
            // The callers' lookups read this shader's s and t, so the fetch has to come before the
            // two additions.
            std::uint32_t texel = fetch();
            // Alpha is forced before modulation, so the tint's alpha can still make an opaque
            // texture translucent.
            if constexpr (Opaque) texel |= 0xFF000000u;
            s += in.ds;
            t += in.dt;
            return T == Tint::White ? texel : Modulate(texel, colour);
        }
    }
};

// Each pixel goes through the shader and then the blend, strictly left to right, since the shader
// holds the running coordinates and colour.
template <bool Textured, bool Linear, bool Opaque, Tint T, BlendOp B>
void ShadeSpan(std::uint32_t* dst, int count, const SpanInput& in, const TexelView* texture) {
    SpanShader<Textured, Linear, Opaque, T> sh(in, texture);
    if constexpr (Textured && !Linear) {
        // Point sampling along one texel row (every axis-aligned draw): the row is fixed and,
        // when the whole span stays inside the texture, no texel needs clamping.
        if (in.dt == 0) {
            const std::uint32_t* row =
                texture->texels + static_cast<std::size_t>(ClampTexel(in.t >> 32, texture->height)) *
                                      static_cast<std::size_t>(texture->pitch);
            // Columns change in one direction along the span, so testing the first and last pixel
            // covers those between. Example: s = 2.5, ds = 1 and count = 4 read columns 2 to 5,
            // which fit a width of 6.
            const std::int64_t first = in.s >> 32;
            const std::int64_t last = (in.s + in.ds * (count - 1)) >> 32;
            if (first >= 0 && last >= 0 && first < texture->width && last < texture->width) {
                for (int i = 0; i < count; ++i)
                    dst[i] = BlendPixel<B>(dst[i], sh.Next([&] { return row[sh.s >> 32]; }));
            } else {
                for (int i = 0; i < count; ++i)
                    dst[i] = BlendPixel<B>(
                        dst[i], sh.Next([&] { return row[ClampTexel(sh.s >> 32, texture->width)]; }));
            }
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        dst[i] = BlendPixel<B>(dst[i], sh.Next([&] {
            if constexpr (Textured) {
                return Linear ? SampleLinear(*texture, sh.s, sh.t) : SamplePoint(*texture, sh.s, sh.t);
            } else {
                // Only gives the lookup a return type: for untextured spans Next returns before
                // calling it.
                return 0u;
            }
        }));
    }
}

// Turns the sampler into compile-time flags, so that the pixel loop of each table entry carries no
// tests for sampler, tint or blend.
template <Sampler S, Tint T, BlendOp B> struct Span {
    static void Run(std::uint32_t* dst, int count, const SpanInput& in, const TexelView* texture) {
        constexpr bool kTextured = S != Sampler::None;
        constexpr bool kLinear = S == Sampler::Linear || S == Sampler::LinearOpaque;
        constexpr bool kOpaque = S == Sampler::PointOpaque || S == Sampler::LinearOpaque;
        ShadeSpan<kTextured, kLinear, kOpaque, T, B>(dst, count, in, texture);
    }
};

} // namespace

// Built at compile time, so the table can be used during the start-up of other static objects.
constinit const SpanKernels kSpanKernels = MakeSpanKernels<Span>();

} // namespace platform::raster::reference
