// The vector forms of the span functions and the choice among the forms. Each namespace
// supplies the primitives raster3d_spans.inc is written against and then includes it; the
// AVX2 and AVX-512 ones are compiled for those processors only and run only where the
// processor has them.

#include "platform/raster3d_span.h"

#include "platform/simd_target.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(SIMD_X86)
#define PLATFORM_RASTER_X86 1
#include <immintrin.h>
#define RASTER_ALWAYS_INLINE __attribute__((always_inline))
#define RASTER_INLINE inline RASTER_ALWAYS_INLINE
#endif

namespace platform::raster {

#if defined(PLATFORM_RASTER_X86)

// p + offset pixels into the cache, for every form: a hint that never faults. Worked out as a
// number: the pixel may lie outside any array.
inline void Prefetch(const std::uint32_t* p, std::ptrdiff_t offset) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(offset) * 4;
    _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
}

namespace sse2 {
namespace {

#include "platform/simd_sse2.inc"

inline void Deinterleave(Vec a, Vec b, Vec& even, Vec& odd) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
}

// No gathers: bilinear spans fetch their texels a pixel at a time (the names are there for
// the compiler only).
constexpr bool kGather = false;
struct ColumnWalk {
    ColumnWalk(std::int64_t, std::int64_t) {}
    void Next(Vec&, Vec&, int) {}
    Vec Gather(const std::uint32_t*, Vec x) const { return x; }
};

#include "platform/raster3d_spans.inc"
#include "platform/raster3d_stretch.inc"

} // namespace

constinit const SpanKernels kSpanKernels = MakeSpanKernels<Span>();

} // namespace sse2

SIMD_BEGIN_AVX2

namespace avx2 {
namespace {

#include "platform/simd_avx2.inc"

inline void Deinterleave(Vec a, Vec b, Vec& even, Vec& odd) {
    // Within each 128-bit half first (a0 a2 b0 b2 | a4 a6 b4 b6), then the halves' quarters in order.
    const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
    even = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _MM_SHUFFLE(3, 1, 2, 0));
    odd = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))),
                                   _MM_SHUFFLE(3, 1, 2, 0));
}

// Bilinear columns of kLanes pixels: for s, s + ds, ... (0 <= s < 2^56 for the pixels the
// span has), the texel column
// s >> 32 and the weight (s >> 24) & 0xFF repeated in each byte of its pixel.
constexpr bool kGather = true;
struct ColumnWalk {
    Vec lo, hi, step;

    RASTER_INLINE ColumnWalk(std::int64_t s, std::int64_t ds)
        : lo(_mm256_add_epi64(_mm256_set1_epi64x(s), _mm256_setr_epi64x(0, ds, 2 * ds, 3 * ds))),
          hi(_mm256_add_epi64(lo, _mm256_set1_epi64x(4 * ds))), step(_mm256_set1_epi64x(8 * ds)) {}
    // The first lanes pixels' columns; the others' are 0, so that no gather leaves the row.
    RASTER_INLINE void Next(Vec& x, Vec& w, int lanes) {
        // (s >> 24) of each pixel, below 2^32: the column above the weight byte.
        Vec packed, unused;
        Deinterleave(_mm256_srli_epi64(lo, 24), _mm256_srli_epi64(hi, 24), packed, unused);
        x = _mm256_srli_epi32(packed, 8);
        if (lanes < kLanes) x = _mm256_and_si256(x, PartMask(lanes));
        const Vec byte0 = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4,
                                           4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
        w = _mm256_shuffle_epi8(packed, byte0);
        lo = _mm256_add_epi64(lo, step);
        hi = _mm256_add_epi64(hi, step);
    }
    // The texels of the columns x of a row.
    RASTER_INLINE Vec Gather(const std::uint32_t* row, Vec x) const {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), x, 4);
    }
};

#include "platform/raster3d_spans.inc"
#include "platform/raster3d_stretch.inc"

} // namespace

constinit const SpanKernels kSpanKernels = MakeSpanKernels<Span>();

} // namespace avx2

SIMD_END
SIMD_BEGIN_AVX512

namespace avx512 {
namespace {

#include "platform/simd_avx512.inc"

inline void Deinterleave(Vec a, Vec b, Vec& even, Vec& odd) {
    even = _mm512_permutex2var_epi32(
        a, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), b);
    odd = _mm512_permutex2var_epi32(
        a, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), b);
}

// Bilinear columns of kLanes pixels, as the AVX2 form's walk: for s, s + ds, ... (0 <= s <
// 2^56 for the pixels the span has), the texel column s >> 32 and the weight (s >> 24) & 0xFF
// repeated in each byte of its pixel.
constexpr bool kGather = true;
struct ColumnWalk {
    Vec lo, hi, step;

    RASTER_INLINE ColumnWalk(std::int64_t s, std::int64_t ds)
        : lo(_mm512_add_epi64(_mm512_set1_epi64(s),
                              _mm512_setr_epi64(0, ds, 2 * ds, 3 * ds, 4 * ds, 5 * ds, 6 * ds, 7 * ds))),
          hi(_mm512_add_epi64(lo, _mm512_set1_epi64(8 * ds))), step(_mm512_set1_epi64(16 * ds)) {}
    // The first lanes pixels' columns; the others' are 0, so that no gather leaves the row.
    RASTER_INLINE void Next(Vec& x, Vec& w, int lanes) {
        // (s >> 24) of each pixel, below 2^32: the column above the weight byte.
        Vec packed, unused;
        Deinterleave(_mm512_maskz_srli_epi64(0xFF, lo, 24), _mm512_maskz_srli_epi64(0xFF, hi, 24), packed,
                     unused);
        x = _mm512_maskz_srli_epi32(PartMask(lanes), packed, 8);
        const Vec byte0 = _mm512_set4_epi32(0x0C0C0C0C, 0x08080808, 0x04040404, 0x00000000);
        w = _mm512_shuffle_epi8(packed, byte0);
        lo = _mm512_add_epi64(lo, step);
        hi = _mm512_add_epi64(hi, step);
    }
    // The texels of the columns x of a row.
    RASTER_INLINE Vec Gather(const std::uint32_t* row, Vec x) const {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAllLanes, x, row, 4);
    }
};

#include "platform/raster3d_spans.inc"
#include "platform/raster3d_stretch.inc"

} // namespace

constinit const SpanKernels kSpanKernels = MakeSpanKernels<Span>();

} // namespace avx512

SIMD_END

#endif // PLATFORM_RASTER_X86

const StretchKernels* StretchKernelsFor(RasterPath path) {
    if (path == RasterPath::Reference || SpanKernelsFor(path) == nullptr) return nullptr;
#if defined(PLATFORM_RASTER_X86)
    switch (path) {
    case RasterPath::Sse2:
        return &sse2::kStretchKernels;
    case RasterPath::Avx2:
        return &avx2::kStretchKernels;
    default:
        return &avx512::kStretchKernels;
    }
#else
    return nullptr;
#endif
}

const SpanKernels* SpanKernelsFor(RasterPath path) {
    switch (path) {
    case RasterPath::Reference:
        return &reference::kSpanKernels;
#if defined(PLATFORM_RASTER_X86)
    case RasterPath::Sse2:
        return &sse2::kSpanKernels;
    case RasterPath::Avx2:
        return CpuHasAvx2() ? &avx2::kSpanKernels : nullptr;
    case RasterPath::Avx512:
        return CpuHasAvx512() ? &avx512::kSpanKernels : nullptr;
#else
    case RasterPath::Sse2:
    case RasterPath::Avx2:
    case RasterPath::Avx512:
        break;
#endif
    }
    return nullptr;
}

} // namespace platform::raster

namespace platform {

bool RasterPathAvailable(RasterPath path) {
    return raster::SpanKernelsFor(path) != nullptr;
}

RasterPath FastestRasterPath() {
    for (RasterPath path : {RasterPath::Avx512, RasterPath::Avx2, RasterPath::Sse2})
        if (RasterPathAvailable(path)) return path;
    return RasterPath::Reference;
}

const char* RasterPathName(RasterPath path) {
    switch (path) {
    case RasterPath::Reference:
        return "reference";
    case RasterPath::Sse2:
        return "sse2";
    case RasterPath::Avx2:
        return "avx2";
    case RasterPath::Avx512:
        return "avx512";
    }
    return "?";
}

} // namespace platform
