/*
 * Composes, adds or keys a rectangle of 32-bit or palette pixels onto a 32-bit destination, in a
 * scalar form and, on x86, three vector forms. A public call such as Kit::BltNormal goes through
 * Fastest() to a table of function pointers, and from there to one form's row loops. The table is
 * picked on the first call and kept for the life of the process. The scalar forms read pixels
 * through SourceAt, and those that can treat a whole stretch alike get their stretches from
 * WalkRuns. A job must arrive already clipped, since the scalar loops check no bounds of either
 * image.
 */
#include "render/images/blit_kernels.h"

#include "render/images/pixel_ops.h"

#include "platform/simd_target.h"

#include <algorithm>
#include <cstring>

#if defined(SIMD_X86)
// Gates the vector namespaces and their tables together; without it BlitKernelsFor answers null
// for every path but Scalar.
#define KIT_BLIT_X86 1
#include <immintrin.h>
#endif

namespace Kit {

namespace {

// A null src selects the 256-colour form, so palette and indices must then both be set. The same
// pixel offset serves src and indices.
std::uint32_t SourceAt(const BlitJob& job, std::size_t offset) {
    return job.src != nullptr ? job.src[offset] : job.palette[job.indices[offset]];
}

// Walks each row by the source's alpha runs (each pixel a run of its own without them);
// run(dst, srcOffset, length, alphaClassPixel) handles one run that lies wholly inside the row.
template <class Run> void WalkRuns(const BlitJob& job, Run run) {
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t rowOffset = static_cast<std::size_t>(y) * job.srcPitch;
        const std::uint8_t* runs = job.runs != nullptr ? job.runs + rowOffset : nullptr;
        int x = 0;
        while (x < job.width) {
            // The lower bound of 1 keeps x advancing when a stored length is 0, which would
            // otherwise loop forever. The upper bound cuts a run that goes on past the clipped
            // width: a stored 40 with 12 pixels left gives 12.
            const int length = runs != nullptr ? std::min<int>(std::max<int>(runs[x], 1), job.width - x) : 1;
            run(d + x, rowOffset + static_cast<std::size_t>(x), length,
                SourceAt(job, rowOffset + static_cast<std::size_t>(x)));
            x += length;
        }
    }
}

// Handles a run whose pixels replace the destination unchanged. The direct form uses memcpy, so
// source and destination must not overlap.
void CopyRun(const BlitJob& job, std::uint32_t* d, std::size_t offset, int length) {
    if (job.src != nullptr) {
        std::memcpy(d, job.src + offset, static_cast<std::size_t>(length) * 4);
    } else {
        for (int i = 0; i < length; ++i)
            d[i] = job.palette[job.indices[offset + static_cast<std::size_t>(i)]];
    }
}

} // namespace

namespace scalar {

void BltNormalOpaque(const BlitJob& job) {
    using namespace pixel;
    // Only the first pixel's alpha is tested for the skip and the copy, so a run must never mix
    // alpha 0 or 255 with other values. In the remaining runs alpha may vary, hence the A(s) read
    // for each pixel.
    WalkRuns(job, [&](std::uint32_t* d, std::size_t offset, int length, std::uint32_t first) {
        const std::uint32_t a = A(first);
        if (a == 0) return;
        if (a == 255) {
            CopyRun(job, d, offset, length);
            return;
        }
        for (int i = 0; i < length; ++i) {
            const std::uint32_t s = SourceAt(job, offset + static_cast<std::size_t>(i));
            d[i] = ComposeOpaque(d[i], s, A(s));
        }
    });
}

void BltNormal(const BlitJob& job) {
    using namespace pixel;
    const std::uint32_t ca = Channel(job.color.mAlpha);
    const std::uint32_t cr = Channel(job.color.mRed), cg = Channel(job.color.mGreen),
                        cb = Channel(job.color.mBlue);
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t row = static_cast<std::size_t>(y) * job.srcPitch;
        for (int x = 0; x < job.width; ++x) {
            const std::uint32_t s = SourceAt(job, row + static_cast<std::size_t>(x));
            if (job.white) {
                if (A(s) > 0) d[x] = ComposeOver(d[x], s, A(s));
            } else {
                // The colour's alpha scales the pixel's, rounding down, so faint pixels can
                // vanish: 100 × 2 / 255 is 0 and the destination stays untouched.
                const std::uint32_t sa = ca * A(s) / 255;
                if (sa == 0) continue;
                // The shift divides by 256, not 255, so a colour channel of 255 turns a source 255
                // into 254. The white branch avoids that loss by passing the pixel through
                // unscaled.
                d[x] = ComposeOver(d[x], R(s) * cr >> 8, G(s) * cg >> 8, B(s) * cb >> 8, sa);
            }
        }
    }
}

void BltAdditive(const BlitJob& job) {
    using namespace pixel;
    const std::uint8_t* t = job.saturation;
    const std::uint32_t ca = Channel(job.color.mAlpha);
    // The colour's alpha is folded into the three multipliers once, which leaves only the pixel's
    // own alpha for the loop.
    const std::uint32_t mr = ca * Channel(job.color.mRed) / 255;
    const std::uint32_t mg = ca * Channel(job.color.mGreen) / 255;
    const std::uint32_t mb = ca * Channel(job.color.mBlue) / 255;
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t row = static_cast<std::size_t>(y) * job.srcPitch;
        for (int x = 0; x < job.width; ++x) {
            const std::uint32_t s = SourceAt(job, row + static_cast<std::size_t>(x));
            const std::uint32_t dv = d[x];
            std::uint32_t r, g, b;
            if (job.white) {
                // Without srcHasAlpha the source's top byte is ignored and the channels are added
                // in full. With it they are scaled first: 200 at alpha 128 adds 200 × 128 >> 8 =
                // 100.
                if (job.srcHasAlpha) {
                    const std::uint32_t a = A(s);
                    r = R(s) * a >> 8;
                    g = G(s) * a >> 8;
                    b = B(s) * a >> 8;
                } else {
                    r = R(s);
                    g = G(s);
                    b = B(s);
                }
            } else if (job.srcHasAlpha) {
                const std::uint32_t a = A(s);
                // Two factors of up to 255 are divided out by one shift of 16. The largest
                // product, 255 × 255 × 255, still fits 32 bits.
                r = R(s) * mr * a >> 16;
                g = G(s) * mg * a >> 16;
                b = B(s) * mb * a >> 16;
            } else {
                r = R(s) * mr >> 8;
                g = G(s) * mg >> 8;
                b = B(s) * mb >> 8;
            }
            // Two channels of at most 255 give an index of at most 510, inside the 512 entries;
            // 180 + 100 = 280 reads back as 255.
            d[x] = (dv & 0xFF000000u) | (static_cast<std::uint32_t>(t[R(dv) + r]) << 16) |
                   (static_cast<std::uint32_t>(t[G(dv) + g]) << 8) | t[B(dv) + b];
        }
    }
}

void SurfaceNormal(const BlitJob& job) {
    using namespace pixel;
    const std::uint32_t ca = Channel(job.color.mAlpha);
    std::uint32_t c[3];
    c[0] = ca * Channel(job.color.mRed) / 255;
    c[1] = ca * Channel(job.color.mGreen) / 255;
    c[2] = ca * Channel(job.color.mBlue) / 255;
    WalkRuns(job, [&](std::uint32_t* d, std::size_t offset, int length, std::uint32_t first) {
        if (first < 0x01000000u) return;
        // Marks a run that fully replaces the destination: opaque pixels under white or under a
        // colour of alpha 255. The first pixel decides for the whole run.
        const bool store = first >= 0xFF000000u && (job.white || ca == 255);
        for (int i = 0; i < length; ++i) {
            const std::uint32_t v = SourceAt(job, offset + static_cast<std::size_t>(i));
            if (job.white) {
                const std::uint32_t keep = 256 - (v >> 24);
                // Red and blue are scaled in one multiplication and green in another, the gaps
                // between them taking the carries. The final additions cannot spill into a
                // neighbour because v is premultiplied: at alpha 128 a channel of v is at most
                // 128, and a destination 255 scales to 127, together 255. The result's top byte is
                // v's alpha.
                d[i] = store ? v
                             : v + ((((d[i] & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) +
                                   ((((d[i] & 0xFF00u) * keep) >> 8) & 0xFF00u);
                continue;
            }
            // The store case needs its own 0, as the formula would give 256 − 255 = 1 and let a
            // trace of the destination through.
            const std::uint32_t keep = store ? 0 : 256 - ca * (v >> 24) / 255;
            std::uint32_t out = 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t mask = 0xFF0000u >> (8 * k);
                // Both products are summed before the shift, so they are rounded once. With v
                // premultiplied the sum stays below 65536 in units of the channel, so even red, at
                // bit 16, fits 32 bits. The closing mask drops the fraction that falls into the
                // channel below.
                out |= (((d[i] & mask) * keep + c[k] * (v & mask)) >> 8) & mask;
            }
            d[i] = out;
        }
    });
}

void SurfaceAdditive(const BlitJob& job) {
    using namespace pixel;
    const std::uint8_t* t = job.saturation;
    const std::uint32_t ca = Channel(job.color.mAlpha);
    std::uint32_t c[3];
    c[0] = ca * Channel(job.color.mRed) / 255;
    c[1] = ca * Channel(job.color.mGreen) / 255;
    c[2] = ca * Channel(job.color.mBlue) / 255;
    WalkRuns(job, [&](std::uint32_t* d, std::size_t offset, int length, std::uint32_t first) {
        // The test ignores the top byte, so black of whatever alpha is skipped. Skipped pixels
        // keep their destination top byte, while written ones get 0 there.
        if ((first & 0xFFFFFFu) == 0) return;
        for (int i = 0; i < length; ++i) {
            const std::uint32_t v = SourceAt(job, offset + static_cast<std::size_t>(i));
            std::uint32_t out = 0;
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                const std::uint32_t dc = (d[i] >> shift) & 0xFF, vc = (v >> shift) & 0xFF;
                // With c[k] = 128 and vc = 200 the addend is 100; onto a destination of 200 the
                // table turns 300 into 255.
                out |= static_cast<std::uint32_t>(t[dc + (job.white ? vc : c[k] * vc / 256)]) << shift;
            }
            d[i] = out;
        }
    });
}

void SurfaceKeyed(const BlitJob& job) {
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t row = static_cast<std::size_t>(y) * job.srcPitch;
        for (int x = 0; x < job.width; ++x) {
            const std::uint32_t v = SourceAt(job, row + static_cast<std::size_t>(x));
            // The comparison is true exactly when the top byte is not 0. Even alpha 1 replaces the
            // pixel, with no mixing.
            if (v > 0x00FFFFFFu) d[x] = v;
        }
    }
}

} // namespace scalar

#if defined(KIT_BLIT_X86)

// The vector forms. Each namespace supplies the primitives blit_kernels_rows.inc is written
// against and then includes it; the AVX2 and AVX-512 ones are compiled for those processors
// only and run only where the processor has them.

namespace sse2 {
namespace {

#include "platform/simd_sse2.inc"

// Repeats one pixel's four 16-bit lanes across the register, blue lowest, matching the byte order
// of ARGB values in memory. Each argument must be below 65536, or it would run into the next lane
// or be cut off.
inline Vec PerChannel16(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
    return _mm_set1_epi64x(
        static_cast<long long>(std::uint64_t{a} << 48 | std::uint64_t{r} << 32 | g << 16 | b));
}
// Interleaving with zero as the first operand puts each byte in the upper half of its 16-bit lane,
// so it reads as value × 256. The high half of a 16-bit product then equals value × factor >> 8:
// 200 and 128 give 100.
inline Wide WidenHigh(Vec v) {
    return {_mm_unpacklo_epi8(_mm_setzero_si128(), v), _mm_unpackhi_epi8(_mm_setzero_si128(), v)};
}
// Picks per pixel by the alpha of s: 0 keeps d, 255 takes s, the rest take composed. SSE2 has no
// blend instruction, so the choice is made with full-width masks and and/andnot.
inline Vec SelectByAlpha(Vec composed, Vec d, Vec s) {
    const Vec a = _mm_srli_epi32(s, 24);
    const Vec keep = _mm_cmpeq_epi32(a, _mm_setzero_si128());
    const Vec copy = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    const Vec r = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, composed));
    return _mm_or_si128(_mm_and_si128(copy, s), _mm_andnot_si128(copy, r));
}

#include "render/images/blit_kernels_rows.inc"

} // namespace
} // namespace sse2

SIMD_BEGIN_AVX2

namespace avx2 {
namespace {

#include "platform/simd_avx2.inc"

inline Vec PerChannel16(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
    return _mm256_set1_epi64x(
        static_cast<long long>(std::uint64_t{a} << 48 | std::uint64_t{r} << 32 | g << 16 | b));
}
// The unpacks work within each 128-bit lane, so the first half holds pixels 0, 1, 4, 5 and the
// second 2, 3, 6, 7. Packing back must be lane-wise too, or the pixels change order.
inline Wide WidenHigh(Vec v) {
    return {_mm256_unpacklo_epi8(_mm256_setzero_si256(), v), _mm256_unpackhi_epi8(_mm256_setzero_si256(), v)};
}
inline Vec SelectByAlpha(Vec composed, Vec d, Vec s) {
    const Vec a = _mm256_srli_epi32(s, 24);
    // blendv chooses byte by byte, but the 32-bit comparisons make all four bytes of a mask equal,
    // so pixels are never split.
    const Vec r = _mm256_blendv_epi8(composed, d, _mm256_cmpeq_epi32(a, _mm256_setzero_si256()));
    return _mm256_blendv_epi8(r, s, _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)));
}

#include "render/images/blit_kernels_rows.inc"

} // namespace
} // namespace avx2

SIMD_END
SIMD_BEGIN_AVX512

namespace avx512 {
namespace {

#include "platform/simd_avx512.inc"

inline Vec PerChannel16(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
    return _mm512_set1_epi64(
        static_cast<long long>(std::uint64_t{a} << 48 | std::uint64_t{r} << 32 | g << 16 | b));
}
inline Wide WidenHigh(Vec v) {
    return {_mm512_unpacklo_epi8(_mm512_setzero_si512(), v), _mm512_unpackhi_epi8(_mm512_setzero_si512(), v)};
}
inline Vec SelectByAlpha(Vec composed, Vec d, Vec s) {
    const Vec alpha = Set32(0xFF000000u);
    const __mmask16 keep = _mm512_testn_epi32_mask(s, alpha);
    // The comparison has to be unsigned: with the top bit set, these values would be negative as
    // signed numbers. At or above 0xFF000000 means alpha 255.
    const __mmask16 copy = _mm512_cmpge_epu32_mask(s, alpha);
    return _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(composed, keep, d), copy, s);
}

#include "render/images/blit_kernels_rows.inc"

} // namespace
} // namespace avx512

SIMD_END

#endif // KIT_BLIT_X86

namespace {

// The entries are matched to BlitKernels by position and all share one signature, so a swapped
// pair would still compile and run the wrong operation.
constexpr BlitKernels kScalar{scalar::BltNormalOpaque, scalar::BltNormal,       scalar::BltAdditive,
                              scalar::SurfaceNormal,   scalar::SurfaceAdditive, scalar::SurfaceKeyed};
#if defined(KIT_BLIT_X86)
constexpr BlitKernels kSse2{sse2::BltNormalOpaque, sse2::BltNormal,       sse2::BltAdditive,
                            sse2::SurfaceNormal,   sse2::SurfaceAdditive, sse2::SurfaceKeyed};
constexpr BlitKernels kAvx2{avx2::BltNormalOpaque, avx2::BltNormal,       avx2::BltAdditive,
                            avx2::SurfaceNormal,   avx2::SurfaceAdditive, avx2::SurfaceKeyed};
constexpr BlitKernels kAvx512{avx512::BltNormalOpaque, avx512::BltNormal,       avx512::BltAdditive,
                              avx512::SurfaceNormal,   avx512::SurfaceAdditive, avx512::SurfaceKeyed};
#endif

const BlitKernels& Fastest() {
    // The dereference is sound because FastestBlitPath returns either a path it has just found a
    // table for or Scalar, which has one in every build.
    static const BlitKernels& kernels = *BlitKernelsFor(FastestBlitPath());
    return kernels;
}

} // namespace

const BlitKernels* BlitKernelsFor(BlitPath path) {
#if defined(KIT_BLIT_X86)
    switch (path) {
    case BlitPath::Scalar:
        return &kScalar;
    case BlitPath::Sse2:
        return &kSse2;
    case BlitPath::Avx2:
        // The processor is asked before the table is handed out, since running these instructions
        // without support would fault. Sse2 needs no such question on x86-64.
        return platform::CpuHasAvx2() ? &kAvx2 : nullptr;
    case BlitPath::Avx512:
        return platform::CpuHasAvx512() ? &kAvx512 : nullptr;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
#else
    return path == BlitPath::Scalar ? &kScalar : nullptr;
#endif
}

BlitPath FastestBlitPath() {
    // Order matters, as the first path with a table wins. Scalar is absent from the list because
    // it is the fallback below.
    for (BlitPath path : {BlitPath::Avx512, BlitPath::Avx2, BlitPath::Sse2})
        if (BlitKernelsFor(path) != nullptr) return path;
    return BlitPath::Scalar;
}

const char* BlitPathName(BlitPath path) {
    switch (path) {
    case BlitPath::Scalar:
        return "scalar";
    case BlitPath::Sse2:
        return "sse2";
    case BlitPath::Avx2:
        return "avx2";
    case BlitPath::Avx512:
        return "avx512";
    }
    return "?";
}

// This and the five wrappers after it always use the form chosen for the process; to run a
// particular one, take its table from BlitKernelsFor.
void BltNormalOpaque(const BlitJob& job) {
    Fastest().normalOpaque(job);
}
void BltNormal(const BlitJob& job) {
    Fastest().normal(job);
}
void BltAdditive(const BlitJob& job) {
    Fastest().additive(job);
}
void SurfaceNormal(const BlitJob& job) {
    Fastest().surfaceNormal(job);
}
void SurfaceAdditive(const BlitJob& job) {
    Fastest().surfaceAdditive(job);
}
void SurfaceKeyed(const BlitJob& job) {
    Fastest().surfaceKeyed(job);
}

} // namespace Kit
