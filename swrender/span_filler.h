#pragma once

// The one template behind all span fillers. A filler is FillTriangle<Format, Kind>: the
// pixel-format policy (swrender/pixel_formats.h) decides how a pixel is written and blended,
// the kind's compile-time stages decide what the source of every pixel is:
//
//   1. fetch  S: the nearest texel, or the bilinear texel P (premultiplied by its coverage)
//   2. skip   (kinds with texture alpha) the pixel stays when the texel alpha is 8 or less;
//             base alpha = texel alpha, else 255
//   3. factor F: the drawing colour K, the whole parts of the vertex colour V, or both as
//             (K.c × V.c) >> 24
//   4. source c = (S.c × F.c) >> 8, sa = (base alpha × F.a) >> 8; bilinear kinds multiply c by
//             F.a once more so that it stays premultiplied
//   5. write  sa >= 240 opaque, otherwise blend (straight source for nearest kinds,
//             premultiplied for bilinear ones); kinds with neither alpha nor factor always
//             write opaque
//
// Untextured kinds interpolate V alone: above alpha 240.0 the pixel becomes V, at 8.0 or
// below it stays, in between V is blended with alpha int(V.a). With the drawing colour each
// of the three vertex colours is first multiplied by it, on a copy of the records.

#include "swrender/pixel_formats.h"
#include "swrender/sw_tri.h"
#include "swrender/triangle_walk.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace swtri {

// The texel at (u, v) 16.16, no wrapping and no clamping: index = (v >> 16) × width +
// (u >> 16) in unsigned 32-bit arithmetic, 0 at or past the texel count (so a negative row
// reads 0 and a column past the row end reads the next row).
[[nodiscard]] inline std::uint32_t FetchNearest(const SWTri_TextureInfo& tex, std::uint32_t u,
                                                std::uint32_t v) {
    const std::uint32_t index = (v >> 16) * tex.width + (u >> 16);
    return index < tex.count ? tex.bits[index] : 0u;
}

// The bilinear texel at (u, v) 16.16, texel centres at whole-plus-half coordinates. The four
// neighbours from index (floor(v') >> 16) × width + (floor(u') >> 16), u' = u - 0.5 texel,
// read 0 outside the texel count; their weights, from the fractions with bit 0 forced to 1,
// are scaled by each texel's alpha, so the result is premultiplied and its alpha is the sum
// of the four weights (at most 254: even an opaque area comes out slightly transparent).
[[nodiscard]] inline std::uint32_t FetchBilinear(const SWTri_TextureInfo& tex, std::uint32_t u,
                                                 std::uint32_t v) {
    const std::uint32_t us = u - 0x8000u;
    const std::uint32_t vs = v - 0x8000u;
    const std::int32_t column = SWTri_FloorFixed(static_cast<std::int32_t>(us)) >> 16;
    const std::int32_t row = SWTri_FloorFixed(static_cast<std::int32_t>(vs)) >> 16;
    const std::uint32_t fx = (us & 0xFFFEu) | 1u;
    const std::uint32_t fy = (vs & 0xFFFEu) | 1u;
    const std::uint32_t base =
        static_cast<std::uint32_t>(row) * tex.width + static_cast<std::uint32_t>(column);
    const std::uint32_t below = base + tex.width;

    std::uint32_t t00, t10, t01, t11;
    // One test covers all four when the last of them is inside and no sum wrapped.
    if (below >= base && tex.count > 0 && below < tex.count - 1) {
        t00 = tex.bits[base];
        t10 = tex.bits[base + 1];
        t01 = tex.bits[below];
        t11 = tex.bits[below + 1];
    } else {
        auto at = [&](std::uint32_t index) { return index < tex.count ? tex.bits[index] : 0u; };
        t00 = at(base);
        t10 = at(base + 1);
        t01 = at(below);
        t11 = at(below + 1);
    }

    const std::uint32_t w00 = (((0x10000u - fx) * (0x10000u - fy)) >> 16) * (t00 >> 24) >> 16;
    const std::uint32_t w10 = ((fx * (0x10000u - fy)) >> 16) * (t10 >> 24) >> 16;
    const std::uint32_t w01 = (((0x10000u - fx) * fy) >> 16) * (t01 >> 24) >> 16;
    const std::uint32_t w11 = ((fx * fy) >> 16) * (t11 >> 24) >> 16;

    // Σ channel × weight stays below 2^16 per channel (the weights add up to at most 254), so
    // blue, red and green share one 64-bit multiply per texel in 16-bit lanes.
    auto spread = [](std::uint32_t t) {
        return std::uint64_t{t & 0x00FF00FFu} | (std::uint64_t{t & 0x0000FF00u} << 24);
    };
    const std::uint64_t sum = spread(t00) * w00 + spread(t10) * w10 + spread(t01) * w01 + spread(t11) * w11;
    const std::uint32_t alpha = (w00 + w10 + w01 + w11) & 0xFFu;
    return (alpha << 24) | (static_cast<std::uint32_t>(sum >> 8) & 0x00FF00FFu) |
           (static_cast<std::uint32_t>(sum >> 32) & 0x0000FF00u);
}

// (channel × factor) >> 8 for each channel of a colour word, kept to 8 bits.
[[nodiscard]] inline std::uint32_t Modulate(std::uint32_t c, std::uint32_t fr, std::uint32_t fg,
                                            std::uint32_t fb) {
    return PackRgb((((c >> 16) & 0xFFu) * fr) >> 8, (((c >> 8) & 0xFFu) * fg) >> 8, ((c & 0xFFu) * fb) >> 8);
}

// The compile-time stages of a filler: the five bits of its table offset.
template <bool TexturedK, bool AlphaK, bool VertexColorK, bool ModulatedK, bool BilinearK> struct FillKind {
    static constexpr bool kTextured = TexturedK;
    static constexpr bool kAlpha = AlphaK;
    static constexpr bool kVertexColor = VertexColorK;
    static constexpr bool kModulated = ModulatedK;
    static constexpr bool kBilinear = BilinearK;
};

// Untextured: interpolated a, r, g, b (8.16); the thresholds compare unsigned.
template <class Format>
inline void FillVertexColorSpan(std::uint8_t* p, std::int32_t count, const std::int32_t* q,
                                const std::int32_t* g) {
    std::uint32_t a = static_cast<std::uint32_t>(q[0]);
    std::uint32_t r = static_cast<std::uint32_t>(q[1]);
    std::uint32_t gr = static_cast<std::uint32_t>(q[2]);
    std::uint32_t b = static_cast<std::uint32_t>(q[3]);
    const std::uint32_t da = static_cast<std::uint32_t>(g[0]);
    const std::uint32_t dr = static_cast<std::uint32_t>(g[1]);
    const std::uint32_t dg = static_cast<std::uint32_t>(g[2]);
    const std::uint32_t db = static_cast<std::uint32_t>(g[3]);
    for (std::int32_t i = 0; i < count; ++i, p += sizeof(typename Format::Pixel)) {
        if (a > 0x00F00000u) {
            Format::Write(p, PackRgb(r >> 16, gr >> 16, b >> 16));
        } else if (a > 0x00080000u) {
            Format::BlendVertex(p, r, gr, b, a >> 16);
        }
        a += da;
        r += dr;
        gr += dg;
        b += db;
    }
}

template <class Format, class Kind>
inline void FillTexturedSpan(std::uint8_t* p, std::int32_t count, const std::int32_t* q,
                             const std::int32_t* grad, const SWTri_TextureInfo& texture,
                             const SWTri_ColorARGB& k) {
    // A local copy: the pixel stores cannot alias it, so its fields stay in registers.
    const SWTri_TextureInfo tex = texture;
    constexpr bool kFactor = Kind::kVertexColor || Kind::kModulated;
    std::uint32_t u = static_cast<std::uint32_t>(q[0]);
    std::uint32_t v = static_cast<std::uint32_t>(q[1]);
    const std::uint32_t du = static_cast<std::uint32_t>(grad[0]);
    const std::uint32_t dv = static_cast<std::uint32_t>(grad[1]);
    // Vertex colour (8.16), present only for the vertex-colour kinds.
    std::uint32_t va = 0, vr = 0, vg = 0, vb = 0, dva = 0, dvr = 0, dvg = 0, dvb = 0;
    if constexpr (Kind::kVertexColor) {
        va = static_cast<std::uint32_t>(q[2]);
        vr = static_cast<std::uint32_t>(q[3]);
        vg = static_cast<std::uint32_t>(q[4]);
        vb = static_cast<std::uint32_t>(q[5]);
        dva = static_cast<std::uint32_t>(grad[2]);
        dvr = static_cast<std::uint32_t>(grad[3]);
        dvg = static_cast<std::uint32_t>(grad[4]);
        dvb = static_cast<std::uint32_t>(grad[5]);
    }
    const std::uint32_t ka = static_cast<std::uint32_t>(k.a);
    const std::uint32_t kr = static_cast<std::uint32_t>(k.r);
    const std::uint32_t kg = static_cast<std::uint32_t>(k.g);
    const std::uint32_t kb = static_cast<std::uint32_t>(k.b);

    for (std::int32_t i = 0; i < count; ++i, p += sizeof(typename Format::Pixel)) {
        const std::uint32_t s = Kind::kBilinear ? FetchBilinear(tex, u, v) : FetchNearest(tex, u, v);
        do {
            std::uint32_t baseAlpha = 255;
            if constexpr (Kind::kAlpha) {
                baseAlpha = s >> 24;
                if (baseAlpha <= 8) break;
            }
            std::uint32_t c = s & 0x00FFFFFFu;
            std::uint32_t sa = baseAlpha;
            if constexpr (kFactor) {
                std::uint32_t fa, fr, fg, fb;
                if constexpr (Kind::kVertexColor && Kind::kModulated) {
                    fa = (ka * va) >> 24;
                    fr = (kr * vr) >> 24;
                    fg = (kg * vg) >> 24;
                    fb = (kb * vb) >> 24;
                } else if constexpr (Kind::kVertexColor) {
                    fa = va >> 16;
                    fr = vr >> 16;
                    fg = vg >> 16;
                    fb = vb >> 16;
                } else {
                    fa = ka;
                    fr = kr;
                    fg = kg;
                    fb = kb;
                }
                c = Modulate(c, fr, fg, fb);
                sa = (baseAlpha * fa) >> 8;
                if constexpr (Kind::kBilinear) c = Modulate(c, fa, fa, fa);
            }
            if constexpr (!Kind::kAlpha && !kFactor) {
                Format::Write(p, c);
            } else if (sa >= 240) {
                Format::Write(p, c);
            } else if constexpr (Kind::kBilinear) {
                Format::BlendPremul(p, c, sa);
            } else {
                Format::BlendStraight(p, c, sa);
            }
        } while (false);
        u += du;
        v += dv;
        if constexpr (Kind::kVertexColor) {
            va += dva;
            vr += dvr;
            vg += dvg;
            vb += dvb;
        }
    }
}

// The scalar spans: the reference every vector form is held to.
struct ScalarSpans {
    template <class Format>
    static void VertexColor(std::uint8_t* p, std::int32_t count, const std::int32_t* q,
                            const std::int32_t* g) {
        FillVertexColorSpan<Format>(p, count, q, g);
    }
    template <class Format, class Kind>
    static void Textured(std::uint8_t* p, std::int32_t count, const std::int32_t* q, const std::int32_t* grad,
                         const SWTri_TextureInfo& tex, const SWTri_ColorARGB& k) {
        FillTexturedSpan<Format, Kind>(p, count, q, grad, tex, k);
    }
};

// A span filler: the SWTri_DrawFunc of one format and kind, its spans drawn by Spans.
template <class Format, class Kind, class Spans = ScalarSpans>
void FillTriangle(const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                  const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color,
                  const SWTri_PixelClip* clip) {
    auto* dst = static_cast<std::uint8_t*>(bits);
    const std::size_t rowBytes = Format::RowBytes(pitch);
    constexpr std::size_t kPixelBytes = sizeof(typename Format::Pixel);
    if constexpr (!Kind::kTextured) {
        static_assert(Kind::kVertexColor, "untextured fillers draw vertex colours");
        const SWTri_FixedVertex* v = vertices;
        SWTri_FixedVertex modulated[3];
        if constexpr (Kind::kModulated) {
            // Each channel × the drawing colour's, >> 8, on a copy: every triangle of a fan
            // gets the colour exactly once.
            auto mul = [](std::int32_t channel, std::int32_t factor) {
                return static_cast<std::int32_t>(
                    (static_cast<std::uint32_t>(channel) * static_cast<std::uint32_t>(factor)) >> 8);
            };
            for (int i = 0; i < 3; ++i) {
                modulated[i] = vertices[i];
                modulated[i].a = mul(vertices[i].a, color->a);
                modulated[i].r = mul(vertices[i].r, color->r);
                modulated[i].g = mul(vertices[i].g, color->g);
                modulated[i].b = mul(vertices[i].b, color->b);
            }
            v = modulated;
        }
        WalkTriangle<AttrColor>(v, dst, rowBytes, *clip,
                                [](std::uint8_t* row, std::int32_t x, std::int32_t n, const std::int32_t* q,
                                   const std::int32_t* g) {
                                    Spans::template VertexColor<Format>(
                                        row + static_cast<std::size_t>(x) * kPixelBytes, n, q, g);
                                });
    } else {
        using Attr = std::conditional_t<Kind::kVertexColor, AttrTexelColor, AttrTexel>;
        const SWTri_TextureInfo& tex = *texture;
        const SWTri_ColorARGB& k = *color;
        WalkTriangle<Attr>(vertices, dst, rowBytes, *clip,
                           [&](std::uint8_t* row, std::int32_t x, std::int32_t n, const std::int32_t* q,
                               const std::int32_t* g) {
                               Spans::template Textured<Format, Kind>(
                                   row + static_cast<std::size_t>(x) * kPixelBytes, n, q, g, tex, k);
                           });
    }
}

// The entry at one offset of a format's group of 32. Untextured entries without vertex
// colours draw nothing; the untextured vertex-colour filler ignores the alpha and bilinear
// bits, so it serves four offsets.
template <class Format, int Offset, class Spans> constexpr SWTri_DrawFunc FillerAt() {
    constexpr bool textured = (Offset & SWTri_Textured) != 0;
    constexpr bool alpha = (Offset & SWTri_Alpha) != 0;
    constexpr bool vertexColors = (Offset & SWTri_VertexColors) != 0;
    constexpr bool modulated = (Offset & SWTri_Modulated) != 0;
    constexpr bool bilinear = (Offset & SWTri_Bilinear) != 0;
    if constexpr (!textured && !vertexColors) {
        return &SWTri_DrawNothing;
    } else if constexpr (!textured) {
        return &FillTriangle<Format, FillKind<false, false, true, modulated, false>, Spans>;
    } else {
        return &FillTriangle<Format, FillKind<true, alpha, vertexColors, modulated, bilinear>, Spans>;
    }
}

template <class Format, class Spans, std::size_t... Offsets>
constexpr std::array<SWTri_DrawFunc, 32> MakeGroup(std::index_sequence<Offsets...>) {
    return {FillerAt<Format, static_cast<int>(Offsets), Spans>()...};
}

// The filler at one table index (0 .. SWTri_DrawFuncCount - 1) whose spans Spans draws; the
// four groups in table order: 0x8888, 0x888, 0x565, 0x555.
template <class Spans> [[nodiscard]] SWTri_DrawFunc FillerIn(int index) {
    static constexpr std::array<std::array<SWTri_DrawFunc, 32>, 4> kGroups = {
        MakeGroup<Argb8888, Spans>(std::make_index_sequence<32>()),
        MakeGroup<Rgb888, Spans>(std::make_index_sequence<32>()),
        MakeGroup<Rgb565, Spans>(std::make_index_sequence<32>()),
        MakeGroup<Rgb555, Spans>(std::make_index_sequence<32>()),
    };
    return kGroups[static_cast<std::size_t>(index) / 32][static_cast<std::size_t>(index) % 32];
}

} // namespace swtri
