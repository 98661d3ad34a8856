// Rectangle fills and lines drawn straight into a display-surface image's locked surface, in
// the surface's own pixel format. The caller has clipped to the image; the writes are still
// kept inside the surface.
#include "render/display/dd_image.h"

#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"

#include "platform/simd_target.h"

#include <algorithm>
#include <cmath>

#if defined(SIMD_X86)
#include <immintrin.h>
#endif

namespace Kit {

namespace surface {

namespace {
// Read through VectorForms by NormalFillRect when it picks its loop; the row functions below do
// not test it themselves.
bool gVectorForms = true;
} // namespace

void SetVectorForms(bool on) {
    gVectorForms = on;
}
bool VectorForms() {
    return gVectorForms;
}

// True when the three masks are the three low bytes in whatever order. A repeated mask fails the
// last test: 0xFF, 0xFF and 0xFF00 combine to 0xFFFF, not 0xFFFFFF.
bool ByteChannels32(const Target& t) {
    if (t.depth != 32) return false;
    const std::uint32_t all = t.mask[0] | t.mask[1] | t.mask[2];
    for (const std::uint32_t m : t.mask)
        if (m != 0xFFu && m != 0xFF00u && m != 0xFF0000u) return false;
    return all == 0xFFFFFFu;
}

// The colour must already be weighted by alpha, as only the destination is scaled here. pitch is
// in bytes, and first points at the rectangle's top-left pixel; nothing is clipped, so the
// rectangle has to lie within the surface.
void NormalFillRows32(std::uint8_t* first, int pitch, int width, int height, std::uint32_t colour,
                      std::uint32_t alpha) {
    const std::uint32_t keep = 256 - alpha;
    // (d_c × keep) >> 8 per low byte; d_c ≤ 255 and keep ≤ 256 keep the product in 16 bits.
    const auto pixel = [&](std::uint32_t d) {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 24; shift += 8)
            v |= ((((d >> shift) & 0xFFu) * keep) >> 8) << shift;
        return colour + v;
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(first + static_cast<std::ptrdiff_t>(y) * pitch);
        // Shared by both loops: the vector loop takes groups of four and the scalar loop what is
        // left, so a width of 10 is 4 + 4 + 2. On other processors the scalar loop does the whole
        // row.
        int x = 0;
#if defined(SIMD_X86)
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i factor = _mm_set1_epi16(static_cast<short>(keep));
            const __m128i low = _mm_set1_epi32(0x00FFFFFF);
            const __m128i add = _mm_set1_epi32(static_cast<int>(colour));
            for (; x + 4 <= width; x += 4) {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                // Bytes are widened to 16-bit lanes by interleaving with zero. The low half of the
                // product is the whole of it, as 255 × 256 = 65280 fits; the shift is logical, so
                // the lane counts as unsigned.
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), factor), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), factor), 8);
                const __m128i v = _mm_and_si128(_mm_packus_epi16(lo, hi), low);
                // Adds whole 32-bit words, exactly like the scalar colour + v, so pixels match on
                // both sides of the changeover.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(v, add));
            }
        }
#endif
        for (; x < width; ++x)
            row[x] = pixel(row[x]);
    }
}

// columns[x] names the source column shown at destination pixel x, so a caller can stretch, repeat
// or reverse the row through it. The indices are not checked. Source values carry alpha in the top
// byte and are added unscaled, as premultiplied colour is.
void NormalBlendGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                              int count) {
    const auto pixel = [](std::uint32_t dst, std::uint32_t v) {
        const std::uint32_t keep = 256 - (v >> 24);
        if (keep == 256) return dst;
        // Adds to v in place, which works as keep was taken beforehand: A = 64 keeps 192, and a
        // surface channel of 200 adds 150.
        for (int shift = 0; shift < 24; shift += 8)
            v += ((((dst >> shift) & 0xFFu) * keep) >> 8) << shift;
        return v;
    };
    int x = 0;
#if defined(SIMD_X86)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i k256 = _mm_set1_epi16(256);
        const __m128i low = _mm_set1_epi32(0x00FFFFFF);
        for (; x + 4 <= count; x += 4) {
            const __m128i v = _mm_setr_epi32(
                static_cast<int>(source[columns[x]]), static_cast<int>(source[columns[x + 1]]),
                static_cast<int>(source[columns[x + 2]]), static_cast<int>(source[columns[x + 3]]));
            const __m128i a = _mm_srli_epi32(v, 24);
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            // Each pixel's 256 − A in the four 16-bit lanes of its channels.
            const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            // Doubling aa puts one pixel's alpha in four adjacent lanes: the low half serves
            // pixels 0 and 1, the high half 2 and 3, in step with the widened dst.
            const __m128i keepLo = _mm_sub_epi16(k256, _mm_unpacklo_epi32(aa, aa));
            const __m128i keepHi = _mm_sub_epi16(k256, _mm_unpackhi_epi32(aa, aa));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keepLo), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keepHi), 8);
            const __m128i out = _mm_add_epi32(v, _mm_and_si128(_mm_packus_epi16(lo, hi), low));
            // A full-width mask chooses per pixel. It is needed since with A = 0 the blend would
            // still add any colour bits of v and replace dst's top byte with 0.
            const __m128i transparent = _mm_cmpeq_epi32(a, zero);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(d + x),
                _mm_or_si128(_mm_and_si128(transparent, dst), _mm_andnot_si128(transparent, out)));
        }
    }
#endif
    for (; x < count; ++x)
        d[x] = pixel(d[x], source[columns[x]]);
}

// Reorders factors from the order of Target's masks into byte order from the lowest: a 0xFF0000
// mask at index 0 puts kc[0] into lane 2. It fits surfaces that pass ByteChannels32, as any other
// mask would also land in lane 2.
GatheredLanes LanesOf(const Target& t, const std::uint32_t (&kc)[3]) {
    GatheredLanes lanes;
    for (int c = 0; c < 3; ++c)
        lanes.lane[t.mask[c] == 0xFFu ? 0 : t.mask[c] == 0xFF00u ? 1 : 2] = kc[c];
    return lanes;
}

void AdditiveGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                           int count, const GatheredLanes& lanes) {
    const auto pixel = [&lanes](std::uint32_t dst, std::uint32_t v) {
        if (v == 0) return dst;
        std::uint32_t out = 0;
        for (int b = 0; b < 3; ++b) {
            // A surface channel of 200 plus a source of 128 at factor 256 makes 328, held at 255
            // by the min.
            const std::uint32_t sum =
                ((dst >> (8 * b)) & 0xFFu) + ((((v >> (8 * b)) & 0xFFu) * lanes.lane[b]) >> 8);
            out |= std::min(sum, 255u) << (8 * b);
        }
        return out;
    };
    int x = 0;
#if defined(SIMD_X86)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi32(0x00FFFFFF);
        const auto l0 = static_cast<short>(lanes.lane[0]), l1 = static_cast<short>(lanes.lane[1]),
                   l2 = static_cast<short>(lanes.lane[2]);
        // v_c × kc ≤ 255 × 256 fits a 16-bit lane unsigned; the shift is a logical one.
        const __m128i factor = _mm_setr_epi16(l0, l1, l2, 0, l0, l1, l2, 0);
        for (; x + 4 <= count; x += 4) {
            const __m128i v = _mm_setr_epi32(
                static_cast<int>(source[columns[x]]), static_cast<int>(source[columns[x + 1]]),
                static_cast<int>(source[columns[x + 2]]), static_cast<int>(source[columns[x + 3]]));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 8);
            // The saturating byte addition does the work of std::min for four pixels at once; low
            // then clears the top bytes like the scalar form.
            const __m128i out = _mm_and_si128(_mm_adds_epu8(dst, _mm_packus_epi16(lo, hi)), low);
            const __m128i skip = _mm_cmpeq_epi32(v, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(skip, dst), _mm_andnot_si128(skip, out)));
        }
    }
#endif
    for (; x < count; ++x)
        d[x] = pixel(d[x], source[columns[x]]);
}

// Here alpha affects only the destination's share. The source channels are multiplied by the lanes
// as given, so whatever weight the tint's alpha is to have on them must already be in the factors.
void TintedNormalGatheredRow32(std::uint32_t* d, const std::uint32_t* source, const std::int32_t* columns,
                               int count, const GatheredLanes& lanes, std::uint32_t alpha) {
    const auto weight = [alpha](std::uint32_t v) { return (v >> 24) * alpha / 255; };
    const auto pixel = [&lanes, &weight](std::uint32_t dst, std::uint32_t v) {
        const std::uint32_t w = weight(v);
        // Tests the combined weight, not v: A = 1 with alpha = 128 gives 128 / 255 = 0 and the
        // pixel is left alone.
        if (w == 0) return dst;
        std::uint32_t out = 0;
        for (int b = 0; b < 3; ++b) {
            // Both products share one shift. With w = 64, a source of 100 at factor 128 over 200
            // gives (12800 + 38400) >> 8 = 200.
            const std::uint32_t sum =
                ((v >> (8 * b)) & 0xFFu) * lanes.lane[b] + ((dst >> (8 * b)) & 0xFFu) * (256 - w);
            out |= ((sum >> 8) & 0xFFu) << (8 * b);
        }
        return out;
    };
    int x = 0;
#if defined(SIMD_X86)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i byte = _mm_set1_epi32(0xFF);
        const auto l0 = static_cast<short>(lanes.lane[0]), l1 = static_cast<short>(lanes.lane[1]),
                   l2 = static_cast<short>(lanes.lane[2]);
        // One pixel's (v_c, d_c) pairs times (kc, 256 − w): its three 32-bit sums and a zero.
        const auto blend = [&](__m128i pairs, std::uint32_t w) {
            const auto keep = static_cast<short>(256 - w);
            // Each multiply-add joins two neighbouring lanes, v_c × kc + d_c × keep, into one
            // 32-bit sum. The zero pair empties the fourth byte.
            const __m128i factor = _mm_setr_epi16(l0, keep, l1, keep, l2, keep, 0, 0);
            return _mm_and_si128(_mm_srli_epi32(_mm_madd_epi16(pairs, factor), 8), byte);
        };
        for (; x + 4 <= count; x += 4) {
            const std::uint32_t s0 = source[columns[x]], s1 = source[columns[x + 1]],
                                s2 = source[columns[x + 2]], s3 = source[columns[x + 3]];
            const std::uint32_t w0 = weight(s0), w1 = weight(s1), w2 = weight(s2), w3 = weight(s3);
            const __m128i v = _mm_setr_epi32(static_cast<int>(s0), static_cast<int>(s1), static_cast<int>(s2),
                                             static_cast<int>(s3));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i vLo = _mm_unpacklo_epi8(v, zero), vHi = _mm_unpackhi_epi8(v, zero);
            const __m128i dLo = _mm_unpacklo_epi8(dst, zero), dHi = _mm_unpackhi_epi8(dst, zero);
            const __m128i p0 = blend(_mm_unpacklo_epi16(vLo, dLo), w0);
            const __m128i p1 = blend(_mm_unpackhi_epi16(vLo, dLo), w1);
            const __m128i p2 = blend(_mm_unpacklo_epi16(vHi, dHi), w2);
            const __m128i p3 = blend(_mm_unpackhi_epi16(vHi, dHi), w3);
            const __m128i out = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
            // The same test as the scalar w == 0, so small alphas that round away also leave dst
            // whole.
            const __m128i skip = _mm_cmpeq_epi32(_mm_setr_epi32(static_cast<int>(w0), static_cast<int>(w1),
                                                                static_cast<int>(w2), static_cast<int>(w3)),
                                                 zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(skip, dst), _mm_andnot_si128(skip, out)));
        }
    }
#endif
    for (; x < count; ++x)
        d[x] = pixel(d[x], source[columns[x]]);
}

} // namespace surface

using surface::Component;
using surface::Target;

namespace {

// Fills the rectangle's rows, each pixel becoming value(d).
template <class Op> void ForEachPixel(const Target& t, const Rect& rect, Op op) {
    // Clipping once up front lets the loop call Get and Put without a test per pixel.
    const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            t.Put(x, y, op(t.Get(x, y)));
}

// Colour term and per-pixel destination term of a translucent normal fill; the value of an
// opaque one.
struct NormalFill {
    std::uint32_t colour = 0;
    std::uint32_t alpha = 255;
    const Target* t = nullptr;

    // The colour term is worked out once here, so each pixel costs only the destination's part.
    // Keeps a pointer to target, which must outlive the fill.
    NormalFill(const Target& target, const Color& color) : alpha(pixel::Channel(color.mAlpha)), t(&target) {
        const bool wide = target.depth == 32;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t m = target.mask[c], k = Component(color, c);
            // On a 0xF800 mask a component of 128 gives 129 × 0xF800 >> 8 = 0x7CF8, which the mask
            // cuts to 0x7800. The + 1 lets 255 reach the full mask.
            if (alpha == 255) {
                // 16-bit: ((c + 1) × m) >> 8; 32-bit: (c × m) >> 8 (opaque white is 0xFEFEFE).
                colour |= (((wide ? k : k + 1) * m) >> 8) & m;
            } else {
                // Component 200 at alpha 128 scales to 100; with a 0xFF mask (101 × 0xFF) >> 8 is
                // 100 again, the + 1 making up for the mask being 255 and not 256.
                const std::uint32_t scaled = (k * alpha + (wide ? 127u : 128u)) >> 8;
                colour |= (((scaled + 1) * m) >> 8) & m;
            }
        }
    }
    [[nodiscard]] std::uint32_t operator()(std::uint32_t d) const {
        if (alpha == 255) return colour;
        std::uint32_t v = colour;
        for (int c = 0; c < 3; ++c) {
            // For a 5-bit channel at 31 with alpha 1, 31 × 255 + 31 = 7936 shifts to 31; without
            // the added mask it would drop to 30.
            const std::uint32_t m = t->mask[c];
            // 16-bit rounds the destination up by m / 256.
            v += (((d & m) * (256 - alpha) + (t->depth == 16 ? m : 0u)) >> 8) & m;
        }
        return v;
    }
};

// Additive: per channel table[(a × c / 255) >> (8 − n) + ((d & m) >> s)] << s.
struct AdditiveFill {
    std::uint32_t term[3] = {};
    const Target* t = nullptr;

    AdditiveFill(const Target& target, const Color& color) : t(&target) {
        const std::uint32_t a = pixel::Channel(color.mAlpha);
        for (int c = 0; c < 3; ++c)
            term[c] = (a * Component(color, c) / 255) >> (8 - target.bitCount[c]);
    }
    [[nodiscard]] std::uint32_t operator()(std::uint32_t d) const {
        std::uint32_t v = 0;
        for (int c = 0; c < 3; ++c)
            v |= t->Saturate(c, term[c] + ((d & t->mask[c]) >> t->shift[c]));
        return v;
    }
};

// The normal line's colour: ((m >> 1) + c × m) >> 8 when opaque, else the rounded colour
// term plus ((m >> 1) + (d & m) × (256 − a)) >> 8 per pixel.
struct NormalLine {
    std::uint32_t colour = 0;
    std::uint32_t alpha = 255;
    const Target* t = nullptr;

    NormalLine(const Target& target, const Color& color) : alpha(pixel::Channel(color.mAlpha)), t(&target) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t m = target.mask[c], k = Component(color, c);
            // Opaque lines take k directly; the rounding formula would turn 255 into (65025 + 128)
            // >> 8 = 254.
            const std::uint32_t weight = alpha == 255 ? k : (k * alpha + 128) >> 8;
            colour |= (((m >> 1) + weight * m) >> 8) & m;
        }
    }
    [[nodiscard]] std::uint32_t operator()(std::uint32_t d) const {
        if (alpha == 255) return colour;
        std::uint32_t v = colour;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t m = t->mask[c];
            v += (((m >> 1) + (d & m) * (256 - alpha)) >> 8) & m;
        }
        return v;
    }
};

// Bresenham walk between double end points, stopping at their bounding box. fractional:
// the start error includes the start point's fraction across the minor axis.
template <class Plot> void WalkLine(double x0, double y0, double x1, double y1, bool fractional, Plot plot) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const double minY = std::min(y0, y1), maxY = std::max(y0, y1);
    const double ax = std::abs(dx), ay = std::abs(dy);
    const bool xMajor = ax > ay;
    // Walk along the major axis (u) from its smaller end; v is the minor axis.
    double su, sv, eu, ev;
    // Swapping the ends so that u grows leaves one loop for all directions; only v can run either
    // way, through step.
    if (xMajor) {
        const bool forward = dx >= 0;
        su = forward ? x0 : x1;
        sv = forward ? y0 : y1;
        eu = forward ? x1 : x0;
        ev = forward ? y1 : y0;
    } else {
        const bool forward = dy >= 0;
        su = forward ? y0 : y1;
        sv = forward ? x0 : x1;
        eu = forward ? y1 : y0;
        ev = forward ? x1 : x0;
    }
    const double major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    const double minU = xMajor ? minX : minY, maxU = xMajor ? maxX : maxY;
    const double minV = xMajor ? minY : minX, maxV = xMajor ? maxY : maxX;
    const int step = ev - sv >= 0 ? 1 : -1;
    int cu = pixel::TruncToInt(su), cv = pixel::TruncToInt(sv);
    const int twoMinor = pixel::TruncToInt(2 * minor);
    const int diagonal = pixel::TruncToInt(2 * (minor - major));
    // From (0, 0) to (4, 2) the start error is 0 with increments 4 and −4, which plots (0, 0), (1,
    // 0), (2, 1), (3, 1), (4, 2).
    int e = fractional ? pixel::TruncToInt((sv - cv) * twoMinor + pixel::TruncToInt(2 * minor - major))
                       : pixel::TruncToInt(2 * minor - major);
    // Plots before testing, so the start pixel is drawn even for a line of no length.
    for (;;) {
        if (xMajor)
            plot(cu, cv);
        else
            plot(cv, cu);
        const int next = cu + 1;
        // eu is a double: a line ending at 4.7 still plots position 4 and stops as 5 passes it.
        if (next > eu) return;
        if (e < 1) {
            e += twoMinor;
        } else {
            cv += step;
            // Only a minor step can leave the box sideways, so the test sits in this branch; it
            // ends the line rather than clamping it.
            if (next < minU || cv < minV || cv > maxV || next > maxU) return;
            e += diagonal;
        }
        cu = next;
    }
}

} // namespace

void DDImage::NormalFillRect(const Rect& rect, const Color& color) {
    if (mLockDisabled || !BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) {
        const NormalFill fill(t, color);
        const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
        // The row form blends bytes at fixed positions, so it needs byte-wide channels; its colour
        // comes ready weighted from NormalFill.
        if (fill.alpha != 255 && surface::VectorForms() && surface::ByteChannels32(t)) {
            // The dims and spotlights over whole screens: a row at a time, several pixels a step.
            if (r.mWidth > 0 && r.mHeight > 0)
                surface::NormalFillRows32(t.bits + static_cast<std::ptrdiff_t>(r.mY) * t.pitch + r.mX * 4,
                                          t.pitch, r.mWidth, r.mHeight, fill.colour, fill.alpha);
        } else if (fill.alpha == 255 && t.depth == 32 && surface::VectorForms()) {
            // An opaque colour is a complete pixel value, so this form needs only the 32-bit depth
            // and not byte-aligned channels.
            for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
                auto* row =
                    reinterpret_cast<std::uint32_t*>(t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch);
                std::fill(row + r.mX, row + r.mX + r.mWidth, fill.colour);
            }
        } else {
            ForEachPixel(t, rect, fill);
        }
    }
    UnlockSurface();
}

void DDImage::AdditiveFillRect(const Rect& rect, const Color& color) {
    if (mLockDisabled || !BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) ForEachPixel(t, rect, AdditiveFill(t, color));
    UnlockSurface();
}

void DDImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color) {
    if (mLockDisabled || !BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) {
        const NormalLine op(t, color);
        // The walk follows the line outside the surface too, so each point is tested before it is
        // read or written.
        WalkLine(startX, startY, endX, endY, true, [&](int x, int y) {
            if (t.Inside(x, y)) t.Put(x, y, op(t.Get(x, y)));
        });
    }
    UnlockSurface();
}

void DDImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color) {
    if (mLockDisabled || !BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) {
        const AdditiveFill op(t, color);
        // On 32-bit surfaces the start error leaves out the start point's fraction.
        WalkLine(startX, startY, endX, endY, t.depth == 16, [&](int x, int y) {
            if (t.Inside(x, y)) t.Put(x, y, op(t.Get(x, y)));
        });
    }
    UnlockSurface();
}

void DDImage::AdditiveDrawLineAA(double, double, double, double, const Color&) {}

namespace {

// One pixel of the anti-aliased line at coverage k: weight g = (k × (a + 1)) >> 8.
struct AABlend {
    const Target* t;
    std::uint32_t colour; // per channel (c × m) >> 8
    std::uint32_t alpha;

    void operator()(int x, int y, std::uint32_t k) const {
        // Lets NormalDrawLineAA hand over both end points without testing them first.
        if (!t->Inside(x, y)) return;
        // The + 1 makes full coverage at full alpha come out as 255 × 256 >> 8 = 255, not 254.
        const std::uint32_t g = (k * (alpha + 1)) >> 8;
        const std::uint32_t d = t->Get(x, y);
        if (t->depth == 32) {
            std::uint32_t v = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t c = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                v |= ((c * g + dc * (256 - g)) >> 8) << shift;
            }
            t->Put(x, y, v);
        } else if (t->Is565() || t->Is555()) {
            // Five-bit weights on the spread form: the colour's g >> 3, the destination's
            // 31 − ((g − 1) >> 3) (32 when g is 0).
            const std::uint32_t mask = t->Is565() ? surface::kSpread565 : surface::kSpread555;
            const std::uint32_t cw = g >> 3;
            // The signed cast is needed for g = 0: −1 >> 3 stays −1 and gives 32, which keeps the
            // destination whole. For g = 128 both weights are 16.
            const std::uint32_t dw =
                static_cast<std::uint32_t>(31 - ((static_cast<std::int32_t>(g) - 1) >> 3));
            // Each product is masked before the addition, so that leftover fractions cannot carry
            // into a neighbouring channel.
            const std::uint32_t v = (((surface::Spread(colour, mask) * cw) >> 5) & mask) +
                                    (((surface::Spread(d, mask) * dw) >> 5) & mask);
            t->Put(x, y, surface::Fold(v));
        } else {
            std::uint32_t v = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t m = t->mask[c];
                v |= m & (((colour & m) * g + (d & m) * (256 - g)) >> 8);
            }
            t->Put(x, y, v);
        }
    }
};

} // namespace

void DDImage::NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color) {
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) {
        std::uint32_t colour = 0;
        for (int c = 0; c < 3; ++c)
            colour |= ((Component(color, c) * t.mask[c]) >> 8) & t.mask[c];
        const AABlend blend{&t, colour, pixel::Channel(color.mAlpha)};
        double X0 = startX, Y0 = startY, X1 = endX, Y1 = endY;
        int x0 = pixel::TruncToInt(X0), y0 = pixel::TruncToInt(Y0);
        int x1 = pixel::TruncToInt(X1), y1 = pixel::TruncToInt(Y1);
        // Puts the upper end first, since both loops only move y downwards; leftward lines are
        // handled by w.
        if (y1 < y0) {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int w = x1 < x0 ? -1 : 1;
        const long long ax = std::llabs(static_cast<long long>(x1) - x0),
                        ay = static_cast<long long>(y1) - y0;
        const double fx = std::abs(X1 - X0), fy = Y1 - Y0;
        // 16.16 accumulator, starting at the product of the first point's fractions.
        auto acc =
            static_cast<std::uint32_t>(pixel::TruncToInt(std::abs(Y0 - y0) * std::abs(X0 - x0) * 65536));
        // Eight bits below the whole part: acc = 0x8000 is half a pixel and gives 128.
        auto fraction = [&acc] { return (acc >> 8) & 0xFF; };
        blend(x0, y0, 255 - fraction());
        int x = x0, y = y0;
        // Set when the line's own pixel leaves the surface; the rest is then given up, end pixel
        // included.
        bool ended = false;
        if (ax < ay) {
            // Minor-axis advance per step in 16.16: 3 across over 12 down is 0x4000, so x moves on
            // every fourth step when acc starts at 0. The loop is empty for ay ≤ 1, which is also
            // when the division is left out.
            const auto gradient =
                ay > 1 ? static_cast<std::uint32_t>(pixel::TruncToInt(fx / fy * 65536)) : 0u;
            for (long long i = 1; i < ay && !ended; ++i) {
                acc += gradient;
                if (acc >= 0x10000u) {
                    acc &= 0xFFFFu;
                    x += w;
                }
                ++y;
                if (!t.Inside(x, y)) {
                    ended = true;
                    break;
                }
                // The two shares add up to 255, divided by how far the line lies towards the next
                // column in direction w.
                blend(x, y, 255 - fraction());
                if (t.Inside(x + w, y)) blend(x + w, y, fraction());
            }
        } else {
            const auto gradient =
                ax > 1 ? static_cast<std::uint32_t>(pixel::TruncToInt(fy / fx * 65536)) : 0u;
            // Roles exchanged: x advances on every step and y on overflow. Equal extents come here
            // too, unlike in WalkLine.
            for (long long i = 1; i < ax && !ended; ++i) {
                acc += gradient;
                if (acc >= 0x10000u) {
                    acc &= 0xFFFFu;
                    ++y;
                }
                x += w;
                if (!t.Inside(x, y)) {
                    ended = true;
                    break;
                }
                blend(x, y, 255 - fraction());
                // Testing the lower edge is enough, as (x, y) has just been found inside.
                if (y < t.height - 1) blend(x, y + 1, fraction());
            }
        }
        if (!ended) blend(x1, y1, 255 - fraction());
    }
    UnlockSurface();
}

} // namespace Kit
