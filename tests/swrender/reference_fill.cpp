/*
 * Rasterises one triangle in fixed point, in plain scalar code, onto a 32-bit or 16-bit pixel
 * buffer. Fill decodes the index, sorts the vertices by y, derives the long edge's slopes and the
 * gradients across a row, then walks the rows. At each pixel the interpolated values q go to
 * TexturedPixel or UntexturedPixel, which skip it, overwrite it or blend it. The long edge's x and
 * attributes carry over from the upper half to the lower, so the halves must run in that order.
 * Results depend on where each shift truncates, so regrouping the arithmetic changes pixels.
 */
#include "reference_fill.h"

#include <cstring>
#include <utility>

namespace swtri_ref {
namespace {

std::int32_t Lo(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
// Multiplies as unsigned so that an overflow wraps: a large delta times Recip(1), which is 2^48,
// does not fit in 64 bits, and signed overflow would be undefined.
std::int64_t Mul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
std::int32_t Wrap(std::int64_t v) {
    return Lo(v);
}
// Smallest whole number not below a 16.16 value: 1.0 gives 1 and 1.5 gives 2. Used for both ends
// of a row range, it includes a top edge lying exactly on a row and excludes such a bottom edge.
std::int32_t Ceil(std::int32_t a) {
    return Wrap(std::int64_t{a} + 0xFFFF) >> 16;
}
// d must not be zero; Fill tests for that before each call. For d = 2.0 (0x20000) the result is
// 2^31, and SlopeOf(1.0, 2^31) then gives 0x8000, which is 0.5.
std::int64_t Recip(std::int32_t d) {
    return (std::int64_t{1} << 48) / d;
}
std::int32_t SlopeOf(std::int32_t delta, std::int64_t r) {
    return Lo(Mul(delta, r) >> 32);
}
std::int32_t Prod16(std::int32_t a, std::int32_t b) {
    return Lo((std::int64_t{a} * b) >> 16);
}

// Attribute k of a vertex: 0 u, 1 v, 2 a, 3 r, 4 g, 5 b.
std::int32_t Attr(const SWTri_FixedVertex& v, int k) {
    const std::int32_t values[6] = {v.u, v.v, v.a, v.r, v.g, v.b};
    return values[k];
}

struct Pixel {
    std::uint8_t* p;
    int format; // 0 8888, 1 888, 2 565, 3 555
};

// memcpy keeps the access valid at any address, since nothing here forces the buffer or its pitch
// to be aligned.
std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(std::uint8_t* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}

// Drops the low bits of each channel without rounding. Full red alone gives 0xF800 in 565 and
// 0x7C00 in 555, where bit 15 stays clear.
std::uint32_t Pack16(int format, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const std::uint32_t c = ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
    if (format == 2) return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
}

void WriteOpaque(Pixel px, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (px.format < 2) {
        Store32(px.p, 0xFF000000u | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
    } else {
        Store16(px.p, static_cast<std::uint16_t>(Pack16(px.format, r, g, b)));
    }
}

// Blends with source terms given per format: tr, tg, tb are T of the 8888 blend (already
// × 256), src are the channels added in the 888 and 16-bit blends.
void Blend(Pixel px, const std::uint32_t t8888[3], const std::uint32_t src[3], std::uint32_t sa) {
    if (px.format == 0) {
        const std::uint32_t d = Load32(px.p);
        const std::uint32_t da = d >> 24;
        // Combined coverage on a scale of 0 to 256. It is 0 when both alphas are 0; leaving then
        // keeps the pixel as it was and avoids the division by l below.
        const std::uint32_t l = 256 - (((256 - da) * (256 - sa)) >> 8);
        if (l == 0) return;
        std::uint32_t out = (l - 1) << 24;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t dc = (d >> (16 - 8 * c)) & 0xFF;
            // Dividing by l turns the weighted sum back into a straight colour. Destination 200
            // with alpha 255, source 100 and sa 128: l is 256, (199 * 128 + 50 * 256) / 256 gives
            // 149.
            const std::uint32_t v = ((((dc * da) >> 8) * (256 - sa)) + t8888[c]) / l;
            out |= (v & 0xFF) << (16 - 8 * c);
        }
        Store32(px.p, out);
    } else if (px.format == 1) {
        const std::uint32_t d = Load32(px.p);
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t dc = (d >> (16 - 8 * c)) & 0xFF;
            out |= ((src[c] + ((dc * (255 - sa)) >> 8)) & 0xFF) << (16 - 8 * c);
        }
        Store32(px.p, out);
    } else {
        const std::uint32_t d = Load16(px.p);
        // The weight is cut to five bits, so a five-bit channel times k needs ten. Red and blue
        // can therefore share one multiplication across the gap left by green, which is scaled on
        // its own.
        const std::uint32_t k = (255 - sa) >> 3;
        std::uint32_t scaled;
        if (px.format == 2) {
            scaled = ((((d & 0xF81F) * k) >> 5) & 0xF81F) | ((((d & 0x07E0) * k) >> 5) & 0x07E0);
        } else {
            scaled = ((((d & 0x7C1F) * k) >> 5) & 0x7C1F) | ((((d & 0x03E0) * k) >> 5) & 0x03E0);
        }
        std::uint32_t out = (scaled + Pack16(px.format, src[0], src[1], src[2])) & 0xFFFF;
        if (px.format == 3) out &= 0x7FFF;
        Store16(px.p, static_cast<std::uint16_t>(out));
    }
}

void BlendStraight(Pixel px, const std::uint32_t c[3], std::uint32_t sa) {
    std::uint32_t t[3], src[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = ((c[i] * sa) >> 8) * 256;
        src[i] = (c[i] * sa) >> 8;
    }
    Blend(px, t, src, sa);
}

// Takes colours already multiplied by alpha, as Bilinear returns them. Sending them through
// BlendStraight would apply alpha twice and darken the result.
void BlendPremul(Pixel px, const std::uint32_t c[3], std::uint32_t sa) {
    std::uint32_t t[3], src[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = c[i] * 256;
        src[i] = c[i];
    }
    Blend(px, t, src, sa);
}

struct Flags {
    bool textured, alpha, vertexColors, modulated, bilinear;
};

// Alpha is 8.16: above 240.0 the pixel is overwritten, above 8.0 it is blended, and at 8.0 or
// below it is left alone. Exactly 240.0 still blends.
void UntexturedPixel(Pixel px, const std::uint32_t q[6]) {
    const std::uint32_t a = q[2], r = q[3], g = q[4], b = q[5];
    if (a > 0x00F00000u) {
        WriteOpaque(px, r >> 16, g >> 16, b >> 16);
    } else if (a > 0x00080000u) {
        const std::uint32_t sa = a >> 16;
        const std::uint32_t whole[3] = {r >> 16, g >> 16, b >> 16};
        std::uint32_t t[3], src[3];
        for (int i = 0; i < 3; ++i) {
            t[i] = ((whole[i] * sa) >> 8) * 256;
            src[i] = (whole[i] * sa) >> 8;
        }
        // The 8888 blend keeps fraction bits of red and green.
        t[0] = ((r * sa) >> 24) * 256;
        t[1] = (((g >> 8) * sa) >> 16) * 256;
        Blend(px, t, src, sa);
    }
}

// Without the alpha flag the texel's own alpha is ignored and base stays 255. With it, the cut-off
// at 8 tests the texel before any modulation, so a later small sa still reaches the blend.
void TexturedPixel(Pixel px, const Flags& f, const std::uint32_t q[6], const SWTri_TextureInfo& tex,
                   const SWTri_ColorARGB& k) {
    const std::uint32_t s = f.bilinear ? Bilinear(tex, q[0], q[1]) : Nearest(tex, q[0], q[1]);
    std::uint32_t base = 255;
    if (f.alpha) {
        base = s >> 24;
        if (base <= 8) return;
    }
    std::uint32_t c[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
    if (!f.alpha && !f.vertexColors && !f.modulated) {
        WriteOpaque(px, c[0], c[1], c[2]);
        return;
    }
    std::uint32_t sa = base;
    if (f.vertexColors || f.modulated) {
        const std::uint32_t kc[4] = {static_cast<std::uint32_t>(k.a), static_cast<std::uint32_t>(k.r),
                                     static_cast<std::uint32_t>(k.g), static_cast<std::uint32_t>(k.b)};
        std::uint32_t factor[4];
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t vc = q[2 + i];
            if (f.vertexColors && f.modulated) {
                // vc is 8.16 and kc a whole number, so the shift by 24 removes 16 fraction bits
                // and divides by 256: 128 with 255.0 gives 127. The order a, r, g, b must match
                // q[2] to q[5].
                factor[i] = (kc[i] * vc) >> 24;
            } else if (f.vertexColors) {
                factor[i] = vc >> 16;
            } else {
                factor[i] = kc[i];
            }
        }
        for (int i = 0; i < 3; ++i)
            c[i] = (c[i] * factor[1 + i]) >> 8;
        sa = (base * factor[0]) >> 8;
        // Bilinear colours already carry the texel's alpha, so the alpha factor has to scale them
        // too, or colour and sa would no longer agree in BlendPremul.
        if (f.bilinear) {
            for (int i = 0; i < 3; ++i)
                c[i] = (c[i] * factor[0]) >> 8;
        }
    }
    if (sa >= 240) {
        WriteOpaque(px, c[0], c[1], c[2]);
    } else if (f.bilinear) {
        BlendPremul(px, c, sa);
    } else {
        BlendStraight(px, c, sa);
    }
}

} // namespace

// Just the final index is checked, not u against the width: with width 4, u = 5.0 and v = 0 read
// texel 1 of row 1. An index at or past count gives 0.
std::uint32_t Nearest(const SWTri_TextureInfo& tex, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t index = (v >> 16) * tex.width + (u >> 16);
    return index < tex.count ? tex.bits[index] : 0;
}

// Subtracting half a texel puts sample points at texel centres, so the four neighbours are
// weighted by distance. Neighbours outside the texture count as 0. Colours are weighted by alpha
// and so come back premultiplied.
std::uint32_t Bilinear(const SWTri_TextureInfo& tex, std::uint32_t u, std::uint32_t v) {
    const std::int32_t us = Wrap(std::int64_t{static_cast<std::int32_t>(u)} - 0x8000);
    const std::int32_t vs = Wrap(std::int64_t{static_cast<std::int32_t>(v)} - 0x8000);
    const std::int32_t fu = SWTri_FloorFixed(us);
    const std::int32_t fv = SWTri_FloorFixed(vs);
    const std::uint32_t base =
        static_cast<std::uint32_t>(fv >> 16) * tex.width + static_cast<std::uint32_t>(fu >> 16);
    // Forces the fraction to an odd value from 1 to 65535. A fraction of 0 would make 65536 *
    // 65536 overflow to 0 in the weights. The cost is slight darkening: an opaque white texel
    // sampled at its centre returns alpha 254 and channels 253.
    const std::uint32_t fx = (static_cast<std::uint32_t>(us - fu) & 0xFFFE) + 1;
    const std::uint32_t fy = (static_cast<std::uint32_t>(vs - fv) & 0xFFFE) + 1;
    const std::uint32_t index[4] = {base, base + 1, base + tex.width, base + tex.width + 1};
    const std::uint32_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
    std::uint32_t t[4], weight[4];
    for (int i = 0; i < 4; ++i) {
        t[i] = index[i] < tex.count ? tex.bits[index[i]] : 0;
        weight[i] = ((t[i] >> 24) * w[i]) >> 16;
    }
    std::uint32_t out = ((weight[0] + weight[1] + weight[2] + weight[3]) & 0xFF) << 24;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += ((t[i] >> shift) & 0xFF) * weight[i];
        out |= ((sum >> 8) & 0xFF) << shift;
    }
    return out;
}

void Fill(int index, const SWTri_FixedVertex* in, std::uint8_t* bits, std::uint32_t pitch,
          const SWTri_TextureInfo& tex, const SWTri_ColorARGB& k) {
    const int format = index >> 5;
    const Flags f{(index & 16) != 0, (index & 8) != 0, (index & 4) != 0, (index & 2) != 0, (index & 1) != 0};
    if (!f.textured && !f.vertexColors) return;

    SWTri_FixedVertex v[3] = {in[0], in[1], in[2]};
    // Untextured colours are modulated at the vertices, before interpolation, which keeps fraction
    // bits: 255.0 with k 128 becomes 127.5. Textured pixels are modulated one by one in
    // TexturedPixel instead.
    if (!f.textured && f.modulated) {
        for (SWTri_FixedVertex& x : v) {
            x.a = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(x.a) * static_cast<std::uint32_t>(k.a)) >> 8);
            x.r = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(x.r) * static_cast<std::uint32_t>(k.r)) >> 8);
            x.g = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(x.g) * static_cast<std::uint32_t>(k.g)) >> 8);
            x.b = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(x.b) * static_cast<std::uint32_t>(k.b)) >> 8);
        }
    }

    const SWTri_FixedVertex* t = &v[0];
    const SWTri_FixedVertex* m = &v[1];
    const SWTri_FixedVertex* b = &v[2];
    if (t->y > m->y) std::swap(t, m);
    if (m->y > b->y) std::swap(m, b);
    if (t->y > m->y) std::swap(t, m);
    const std::int32_t yT = Ceil(t->y), yM = Ceil(m->y), yB = Ceil(b->y);
    // No whole row lies between top and bottom. Past this test the two y values differ, so the
    // first Recip below cannot divide by zero.
    if (yT == yB) return;

    const std::int64_t rl = Recip(Wrap(std::int64_t{b->y} - t->y));
    const std::int32_t dx = SlopeOf(Wrap(std::int64_t{b->x} - t->x), rl);
    std::int32_t dq[6];
    for (int i = 0; i < 6; ++i)
        dq[i] = SlopeOf(Wrap(std::int64_t{Attr(*b, i)} - Attr(*t, i)), rl);
    const std::int32_t hm = Wrap(std::int64_t{m->y} - t->y);
    // The long edge's x at the middle vertex's height. If it equals m->x the triangle has no
    // width, and the reciprocal for the row gradient would divide by zero.
    const std::int32_t xlm = Wrap(std::int64_t{t->x} + Prod16(dx, hm));
    if (xlm == m->x) return;
    const std::int64_t w = Recip(Wrap(std::int64_t{m->x} - xlm));
    std::int32_t gq[6];
    for (int i = 0; i < 6; ++i) {
        // Attribute at the middle vertex minus its value on the long edge at the same height;
        // divided by the signed distance between them it gives the step per pixel, whichever side
        // the long edge is on.
        const std::int64_t d = std::int64_t{Attr(*m, i)} - ((std::int64_t{dq[i]} * hm) >> 16) - Attr(*t, i);
        gq[i] = Lo(Mul(d, w) >> 32);
    }
    const bool longLeft = xlm < m->x;
    // Distance from the top vertex down to the first drawn row. For t->y = 2.25 row 3 is first and
    // pre is 0.75, so x and attributes start 0.75 rows along the long edge.
    const std::int32_t pre = Wrap((std::int64_t{yT} << 16) - t->y);
    std::int32_t xl = Wrap(std::int64_t{t->x} + Prod16(dx, pre));
    std::int32_t ql[6];
    for (int i = 0; i < 6; ++i)
        ql[i] = Wrap(std::int64_t{Attr(*t, i)} + Prod16(dq[i], pre));

    // An odd pitch is rounded down to whole 16-bit units, 13 becoming 12; Canvas::Offset in the
    // tests follows the same rule.
    const std::size_t rowBytes = format >= 2 ? (pitch >> 1) * 2 : pitch;
    const std::size_t pixelBytes = format >= 2 ? 2 : 4;

    // xl and ql are captured by reference, so a second call resumes the long edge where the first
    // stopped; xs, the short edge, is local to each call.
    auto rows = [&](std::int32_t from, std::int32_t to, std::int32_t xs, std::int32_t sx) {
        for (std::int32_t r = from; r < to; ++r) {
            const std::int32_t left = longLeft ? xl : xs;
            const std::int32_t right = longLeft ? xs : xl;
            // A span from 1.25 to 4.0 gives x0 = 2 and x1 = 4, hence pixels 2 and 3. The right end
            // is excluded, so triangles sharing an edge do not both draw it.
            const std::int32_t x0 = Lo((std::int64_t{left} + 0xFFFF) & ~std::int64_t{0xFFFF});
            const std::int32_t x1 = Lo((std::int64_t{right} + 0xFFFF) & ~std::int64_t{0xFFFF});
            const std::int32_t n = Wrap(std::int64_t{x1} - x0) >> 16;
            if (n > 0) {
                std::uint32_t q[6];
                for (int i = 0; i < 6; ++i)
                    q[i] = static_cast<std::uint32_t>(
                        Wrap(std::int64_t{ql[i]} + Prod16(gq[i], Wrap(std::int64_t{x0} - xl))));
                std::uint8_t* p = bits + static_cast<std::size_t>(r) * rowBytes +
                                  static_cast<std::size_t>(x0 >> 16) * pixelBytes;
                for (std::int32_t i = 0; i < n; ++i, p += pixelBytes) {
                    const Pixel px{p, format};
                    if (f.textured) {
                        TexturedPixel(px, f, q, tex, k);
                    } else {
                        UntexturedPixel(px, q);
                    }
                    for (int j = 0; j < 6; ++j)
                        q[j] += static_cast<std::uint32_t>(gq[j]);
                }
            }
            // Steps the edges even after an empty row, or later rows would be shifted.
            xl = Wrap(std::int64_t{xl} + dx);
            for (int i = 0; i < 6; ++i)
                ql[i] = Wrap(std::int64_t{ql[i]} + dq[i]);
            xs = Wrap(std::int64_t{xs} + sx);
        }
    };
    // Skipped when no row lies in the upper half, which also covers a flat top, where the slope
    // would divide by zero.
    if (yM != yT) {
        const std::int32_t sx =
            SlopeOf(Wrap(std::int64_t{m->x} - t->x), Recip(Wrap(std::int64_t{m->y} - t->y)));
        rows(yT, yM, Wrap(std::int64_t{t->x} + Prod16(sx, pre)), sx);
    }
    if (yB != yM) {
        const std::int32_t sx =
            SlopeOf(Wrap(std::int64_t{b->x} - m->x), Recip(Wrap(std::int64_t{b->y} - m->y)));
        const std::int32_t pm = Wrap((std::int64_t{yM} << 16) - m->y);
        rows(yM, yB, Wrap(std::int64_t{m->x} + Prod16(sx, pm)), sx);
    }
}

} // namespace swtri_ref
