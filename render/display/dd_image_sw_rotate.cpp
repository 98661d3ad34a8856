// Rotated drawing of display-surface images: the route choice and the bilinear loop that
// writes straight into the locked surface.
#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"

#include "platform/simd_target.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(SIMD_X86)
#include <immintrin.h>
#endif

namespace Kit {

using surface::Component;
using surface::Target;

namespace {

// Source pixels by linear index (ARGB, not premultiplied). Only an index outside the pixel
// array (a neighbour past the first or last pixel) is clamped to the array; a neighbour
// beside the rectangle but inside the array reads that pixel.
struct RotationSource {
    SourcePixels pixels;
    long long last;

    explicit RotationSource(MemoryImage& image)
        : pixels(image), last(static_cast<long long>(std::max(image.mWidth, 1)) *
                                  static_cast<long long>(std::max(image.mHeight, 1)) -
                              1) {}
    [[nodiscard]] std::uint32_t At(long long index) const {
        return pixels.At(static_cast<std::size_t>(std::clamp(index, 0LL, last)));
    }
};

// The destination term ((D & m) × inv) >> 8 & m of every channel at once.
std::uint32_t Keep(const Target& t, std::uint32_t d, std::uint32_t inv) {
    std::uint32_t keep = 0;
    for (int c = 0; c < 3; ++c)
        keep |= (((d & t.mask[c]) * inv) >> 8) & t.mask[c];
    return keep;
}

// One row of the white normal rotation onto a 32-bit surface with red, green and blue in bytes
// 2, 1 and 0: the arithmetic of the per-pixel loop below, which stays the reference. The i-th
// pixel of d samples the source at (su + i du, sv + i dv) in 16.16 from the source rectangle's
// corner (ox, oy), its four neighbours read from bits at rows `pitch` pixels apart, each index
// clamped to [0, last]. Every value lies in 32 bits (RotatedRowFits).
struct RotatedRow {
    const std::uint32_t* bits;
    std::int32_t ox, oy, pitch, last;
    std::int32_t su, sv, du, dv;
};

// Whether a row of count samples from (su, sv), and every index it reads, lies in 32 bits.
bool RotatedRowFits(long long su, long long sv, long long du, long long dv, long long count,
                    const Rect& srcRect, long long pitch, long long last) {
    constexpr long long kLimit = 1LL << 30;
    const long long suEnd = su + (count - 1) * du, svEnd = sv + (count - 1) * dv;
    for (const long long v : {su, sv, suEnd, svEnd})
        if (std::llabs(v) >= kLimit) return false;
    const long long rows = std::llabs(srcRect.mY) + (std::max(std::llabs(sv), std::llabs(svEnd)) >> 16) + 2;
    const long long columns =
        std::llabs(srcRect.mX) + (std::max(std::llabs(su), std::llabs(suEnd)) >> 16) + 2;
    return pitch < kLimit && last < kLimit && rows < kLimit / std::max(pitch, 1LL) &&
           rows * pitch + columns < kLimit;
}

#if defined(SIMD_X86)
SIMD_BEGIN_AVX2
// (Plain functions, not lambdas: the target attribute reaches only functions.)
inline __m256i Product16(__m256i a, __m256i b) {
    return _mm256_srli_epi32(_mm256_mullo_epi32(a, b), 16);
}
// Each index clamped to [0, last], then gathered.
inline __m256i Gather(const std::uint32_t* bits, __m256i index, __m256i last) {
    const __m256i inside = _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), last);
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(bits), inside, 4);
}

// Eight pixels a step; returns how many it drew (count rounded down to a multiple of 8).
int RotatedWhiteRow32Avx2(const RotatedRow& r, std::uint32_t* d, int count) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i su = _mm256_add_epi32(_mm256_set1_epi32(r.su), _mm256_mullo_epi32(lane, _mm256_set1_epi32(r.du)));
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(r.sv), _mm256_mullo_epi32(lane, _mm256_set1_epi32(r.dv)));
    const __m256i stepU = _mm256_set1_epi32(r.du * 8), stepV = _mm256_set1_epi32(r.dv * 8);
    const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(r.last);
    const __m256i pitch = _mm256_set1_epi32(r.pitch), oy = _mm256_set1_epi32(r.oy),
                  ox = _mm256_set1_epi32(r.ox);
    const __m256i one = _mm256_set1_epi32(1), fraction = _mm256_set1_epi32(0xFFFE),
                  whole = _mm256_set1_epi32(0x10000);
    const __m256i byte = _mm256_set1_epi32(0xFF), redBlue = _mm256_set1_epi32(0xFF00FF),
                  green = _mm256_set1_epi32(0xFF00);
    const __m256i k256 = _mm256_set1_epi32(256);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i base =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(_mm256_srai_epi32(sv, 16), oy), pitch),
                             _mm256_add_epi32(_mm256_srai_epi32(su, 16), ox));
        const __m256i below = _mm256_add_epi32(base, pitch);
        const __m256i p[4] = {Gather(r.bits, base, last), Gather(r.bits, _mm256_add_epi32(base, one), last),
                              Gather(r.bits, below, last),
                              Gather(r.bits, _mm256_add_epi32(below, one), last)};
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(su, fraction), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(sv, fraction), one);
        const __m256i gx = _mm256_sub_epi32(whole, fx), gy = _mm256_sub_epi32(whole, fy);
        const __m256i area[4] = {Product16(gx, gy), Product16(fx, gy), Product16(gx, fy), Product16(fx, fy)};
        __m256i wsum = zero, rb = zero, g = zero;
        for (int n = 0; n < 4; ++n) {
            // Σ c × w ≤ 255 × 255 keeps red and blue apart in the two halves of one lane.
            const __m256i w = Product16(area[n], _mm256_srli_epi32(p[n], 24));
            wsum = _mm256_add_epi32(wsum, w);
            rb = _mm256_add_epi32(rb, _mm256_mullo_epi32(_mm256_and_si256(p[n], redBlue), w));
            g = _mm256_add_epi32(g,
                                 _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p[n], 8), byte), w));
        }
        const __m256i inv = _mm256_sub_epi32(k256, wsum);
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i keep = _mm256_or_si256(
            _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(dst, redBlue), inv), 8),
                             redBlue),
            _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(dst, green), inv), 8),
                             green));
        const __m256i source =
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(rb, 8), redBlue), _mm256_and_si256(g, green));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi32(source, keep));
        su = _mm256_add_epi32(su, stepU);
        sv = _mm256_add_epi32(sv, stepV);
    }
    return i;
}
SIMD_END
#endif

// The vector row where this processor and build have it (on unless tests switch the vector
// forms off); 0 pixels drawn otherwise.
int RotatedWhiteRow32(const RotatedRow& r, std::uint32_t* d, int count) {
#if defined(SIMD_X86)
    static const bool avx2 = platform::CpuHasAvx2();
    if (avx2 && surface::VectorForms()) return RotatedWhiteRow32Avx2(r, d, count);
#endif
    (void)r;
    (void)d;
    (void)count;
    return 0;
}

} // namespace

void DDImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, std::int32_t drawMode, double angle, float centerX,
                         float centerY) {
    if (mMemo && mMemo->Take(src, ScreenMemo::RotatedOp{
                                      {x, y, srcRect, clipRect, color, drawMode}, angle, centerX, centerY}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (src) src->mDrawn = true;
    if (mLockDisabled) return;
    CommitBits();
    if (Check3D()) {
        if (auto* source = dynamic_cast<MemoryImage*>(src))
            mDisplay->GetD3DInterface()->BltRotated(source, x, y, clipRect, color, drawMode, srcRect, centerX,
                                                    centerY, angle);
        return;
    }
    if (DrawsOnBits()) {
        MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
        return;
    }

    const DoubleRect bounds = RotatedArea(x, y, srcRect, clipRect, angle, centerX, centerY);
    if (!(bounds.mWidth > 0) || !(bounds.mHeight > 0)) return;
    // Not a memory image: nothing to draw, and nothing reached the surface, so the software
    // copies stay.
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source || source->mWidth <= 0 || source->mHeight <= 0) return;
    source->CommitBits();
    const RotationSource pixels(*source);

    const double c = std::cos(angle), s = std::sin(angle);
    const long long du = pixel::TruncToInt(c * 65536), dv = pixel::TruncToInt(s * 65536);
    mSurfaceDrawn = false;
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    // The screen's memo may narrow what is written (mWriteWindow), never where sampling starts.
    const Rect writable =
        mWriteWindow.value_or(Rect(0, 0, t.width, t.height)).Intersection(Rect(0, 0, t.width, t.height));
    if (t.Drawable() && writable.mWidth > 0 && writable.mHeight > 0) {
        const long long left = writable.mX, right = left + writable.mWidth;
        const int top = writable.mY, bottom = top + writable.mHeight;
        const int X0 = pixel::TruncToInt(bounds.mX), Y0 = pixel::TruncToInt(bounds.mY);
        const long long W = srcRect.mWidth, H = srcRect.mHeight;
        const long long lastColumn = pixel::TruncToInt(bounds.mWidth - 1);
        const long long imageWidth = source->mWidth;
        const bool additive = drawMode != 0;
        const bool white = surface::IsWhite(color);
        const std::uint32_t ca = pixel::Channel(color.mAlpha);
        std::uint32_t kc[3];
        for (int k = 0; k < 3; ++k)
            kc[k] = additive ? Component(color, k) * ca / 255 : Component(color, k);
        const bool packed = !additive && white && t.rgbOrder && (t.Is565() || t.Is555());
        const std::uint32_t spreadMask = t.Is565() ? surface::kSpread565 : surface::kSpread555;
        // The white normal rotation onto the usual 32-bit screen has a row form several pixels a step.
        const bool rowForm = !additive && white && pixels.pixels.bits != nullptr && t.depth == 32 &&
                             t.mask[0] == 0xFF0000u && t.mask[1] == 0xFF00u && t.mask[2] == 0xFFu &&
                             t.shift[0] == 16 && t.shift[1] == 8 && t.shift[2] == 0 && t.bitCount[0] == 8 &&
                             t.bitCount[1] == 8 && t.bitCount[2] == 8;

        for (int r = 0; r < bounds.mHeight; ++r) {
            const int row = Y0 + r;
            const float a = static_cast<float>(X0 - centerX - x);
            const float b = static_cast<float>(row - centerY - y);
            const long long sx0 = pixel::TruncToInt(65536 * (a * c - b * s + centerX));
            const long long sy0 = pixel::TruncToInt(65536 * (a * s + b * c + centerY));
            long long first = 0, last = lastColumn;
            // Columns whose sample stays inside the source rectangle.
            if (du < 0) {
                if ((sx0 >> 16) < 0) continue;
                first = std::max(first, DivTowardZero(W * 65536 - sx0 - 0x27FFF, du));
                last = std::min(last, DivTowardZero(0x7FFF - sx0, du));
            } else if (du > 0) {
                if ((sx0 >> 16) >= W - 1) continue;
                first = std::max(first, DivTowardZero(0x7FFF - sx0, du));
                last = std::min(last, DivTowardZero(W * 65536 - sx0, du));
            } else if (!(sx0 >= 0 && sx0 < W * 65536 - 0x10000)) {
                continue;
            }
            if (dv < 0) {
                if ((sy0 >> 16) < 0) continue;
                first = std::max(first, DivTowardZero(H * 65536 - sy0 - 0x27FFF, dv));
                last = std::min(last, DivTowardZero(0x10000 - sy0, dv));
            } else if (dv > 0) {
                if ((sy0 >> 16) >= H - 1) continue;
                first = std::max(first, DivTowardZero(0x10000 - sy0, dv));
                last = std::min(last, DivTowardZero(H * 65536 - sy0 - 0x17FFF, dv));
            } else if (!(sy0 >= 0 && sy0 < H * 65536 - 0x10000)) {
                continue;
            }
            // Only the columns the write window lets through are drawn; sampling stays as above.
            first = std::max(first, left - X0);
            last = std::min(last, right - 1 - X0);
            if (first > last || row < top || row >= bottom) continue;
            long long col = first;
            if (rowForm && RotatedRowFits(sx0 + first * du, sy0 + first * dv, du, dv, last - first + 1,
                                          srcRect, imageWidth, pixels.last)) {
                const RotatedRow job{pixels.pixels.bits,
                                     srcRect.mX,
                                     srcRect.mY,
                                     static_cast<std::int32_t>(imageWidth),
                                     static_cast<std::int32_t>(pixels.last),
                                     static_cast<std::int32_t>(sx0 + first * du),
                                     static_cast<std::int32_t>(sy0 + first * dv),
                                     static_cast<std::int32_t>(du),
                                     static_cast<std::int32_t>(dv)};
                auto* out =
                    reinterpret_cast<std::uint32_t*>(t.bits + static_cast<std::ptrdiff_t>(row) * t.pitch);
                col += RotatedWhiteRow32(job, out + X0 + first, static_cast<int>(last - first + 1));
            }
            long long su = sx0 + col * du, sv = sy0 + col * dv;
            for (; col <= last; ++col, su += du, sv += dv) {
                const long long dx = X0 + col;
                const long long base = (srcRect.mY + (sv >> 16)) * imageWidth + srcRect.mX + (su >> 16);
                const std::uint32_t p[4] = {pixels.At(base), pixels.At(base + 1),
                                            pixels.At(base + imageWidth), pixels.At(base + imageWidth + 1)};
                const std::uint32_t fx = static_cast<std::uint32_t>(su & 0xFFFE) + 1;
                const std::uint32_t fy = static_cast<std::uint32_t>(sv & 0xFFFE) + 1;
                const std::uint32_t area[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16,
                                               (fx * (0x10000 - fy)) >> 16, ((0x10000 - fx) * fy) >> 16,
                                               (fx * fy) >> 16};
                std::uint32_t wsum = 0, S[3] = {0, 0, 0};
                for (int n = 0; n < 4; ++n) {
                    std::uint32_t wn = (area[n] * (p[n] >> 24)) >> 16;
                    if (!additive && !white) wn = (wn * ca) >> 8;
                    wsum += wn;
                    S[0] += ((p[n] >> 16) & 0xFF) * wn;
                    S[1] += ((p[n] >> 8) & 0xFF) * wn;
                    S[2] += (p[n] & 0xFF) * wn;
                }
                const std::uint32_t inv = 256 - wsum;
                const int ix = static_cast<int>(dx);
                const std::uint32_t d = t.Get(ix, row);
                std::uint32_t out = 0;
                if (packed) {
                    // Spread 16-bit form: the destination scaled in 32nds, the source's top
                    // bits placed at the spread channel positions.
                    const bool is565 = t.Is565();
                    const std::uint32_t keep =
                        ((surface::Spread(d, spreadMask) * (inv >> 3)) >> 5) & spreadMask;
                    const std::uint32_t source = ((S[2] >> 8) >> 3) |
                                                 (((S[0] >> 8) >> 3) << (is565 ? 11 : 10)) |
                                                 (((S[1] >> 8) >> (is565 ? 2 : 3)) << 21);
                    out = surface::Fold(keep + source);
                } else if (additive) {
                    for (int k = 0; k < 3; ++k) {
                        const int n = t.bitCount[k];
                        const std::uint32_t amount =
                            k == 0 ? ((S[0] >> (16 - n)) * kc[0]) >> 8 : (S[k] * kc[k]) >> (24 - n);
                        out |= t.Saturate(k, amount + ((d & t.mask[k]) >> t.shift[k])) &
                               (t.depth == 16 ? 0xFFFFu : ~0u);
                    }
                } else {
                    const std::uint32_t keep = Keep(t, d, inv);
                    for (int k = 0; k < 3; ++k) {
                        const int n = t.bitCount[k];
                        std::uint32_t term;
                        if (white)
                            term = S[k] >> (16 - n);
                        else if (k == 2)
                            term = ((S[2] >> 8) * (kc[2] + 1)) >> (16 - n);
                        else
                            term = (S[k] * (kc[k] + 1)) >> (24 - n);
                        out |= (term << t.shift[k]) + (keep & t.mask[k]);
                    }
                }
                t.Put(ix, row, out);
            }
        }
    }
    UnlockSurface();
    EndSurfaceRoute();
}

} // namespace Kit
