#include "render/images/blit_kernels.h"

#include "render/images/pixel_ops.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kit {

using namespace pixel;

namespace {

std::uint32_t SourceAt(const BlitJob& job, std::size_t offset) {
    return job.src != nullptr ? job.src[offset] : job.palette[job.indices[offset]];
}

// Walks each row by the source's alpha runs; run(dst, srcOffset, length, alphaClassPixel)
// handles one run that lies wholly inside the row.
template <class Run>
void WalkRuns(const BlitJob& job, Run run) {
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t rowOffset = static_cast<std::size_t>(y) * job.srcPitch;
        const std::uint8_t* runs = job.runs + rowOffset;
        int x = 0;
        while (x < job.width) {
            const int length = std::min<int>(std::max<int>(runs[x], 1), job.width - x);
            run(d + x, rowOffset + static_cast<std::size_t>(x), length, SourceAt(job, rowOffset + static_cast<std::size_t>(x)));
            x += length;
        }
    }
}

void CopyRun(const BlitJob& job, std::uint32_t* d, std::size_t offset, int length) {
    if (job.src != nullptr) {
        std::memcpy(d, job.src + offset, static_cast<std::size_t>(length) * 4);
    } else {
        for (int i = 0; i < length; ++i) d[i] = job.palette[job.indices[offset + static_cast<std::size_t>(i)]];
    }
}

#if defined(__SSE2__)
// Two pixels unpacked to 16-bit lanes (b g r a b g r a) → each pixel's alpha in its lanes.
__m128i SpreadAlpha(__m128i unpacked) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(unpacked, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// c = d × (256 − a) / 256 + s × a / 256 per channel, each term truncated, alpha 255: four
// pixels at once in 16-bit lanes (every product fits: 255 × 256).
__m128i ComposeOpaque4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    const __m128i alo = SpreadAlpha(slo), ahi = SpreadAlpha(shi);
    const __m128i rlo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dlo, _mm_sub_epi16(k256, alo)), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(slo, alo), 8));
    const __m128i rhi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dhi, _mm_sub_epi16(k256, ahi)), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(shi, ahi), 8));
    return _mm_or_si128(_mm_packus_epi16(rlo, rhi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

void ComposeOpaqueRun(std::uint32_t* d, const std::uint32_t* s, int length) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= length; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), ComposeOpaque4(dv, sv));
    }
#endif
    for (; i < length; ++i) d[i] = ComposeOpaque(d[i], s[i], A(s[i]));
}

} // namespace

namespace scalar {

void BltNormalOpaque(const BlitJob& job) {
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
    const std::uint32_t ca = Channel(job.color.mAlpha);
    const std::uint32_t cr = Channel(job.color.mRed), cg = Channel(job.color.mGreen), cb = Channel(job.color.mBlue);
    for (int y = 0; y < job.height; ++y) {
        std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
        const std::size_t row = static_cast<std::size_t>(y) * job.srcPitch;
        for (int x = 0; x < job.width; ++x) {
            const std::uint32_t s = SourceAt(job, row + static_cast<std::size_t>(x));
            if (job.white) {
                if (A(s) > 0) d[x] = ComposeOver(d[x], s, A(s));
            } else {
                const std::uint32_t sa = ca * A(s) / 255;
                if (sa == 0) continue;
                d[x] = ComposeOver(d[x], R(s) * cr >> 8, G(s) * cg >> 8, B(s) * cb >> 8, sa);
            }
        }
    }
}

void BltAdditive(const BlitJob& job) {
    const std::uint8_t* t = job.saturation;
    const std::uint32_t ca = Channel(job.color.mAlpha);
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
                r = R(s) * mr * a >> 16;
                g = G(s) * mg * a >> 16;
                b = B(s) * mb * a >> 16;
            } else {
                r = R(s) * mr >> 8;
                g = G(s) * mg >> 8;
                b = B(s) * mb >> 8;
            }
            d[x] = (dv & 0xFF000000u) | (static_cast<std::uint32_t>(t[R(dv) + r]) << 16) |
                   (static_cast<std::uint32_t>(t[G(dv) + g]) << 8) | t[B(dv) + b];
        }
    }
}

} // namespace scalar

void BltNormalOpaque(const BlitJob& job) {
    if (job.src == nullptr) {
        scalar::BltNormalOpaque(job);
        return;
    }
    WalkRuns(job, [&](std::uint32_t* d, std::size_t offset, int length, std::uint32_t first) {
        const std::uint32_t a = A(first);
        if (a == 0) return;
        if (a == 255) {
            std::memcpy(d, job.src + offset, static_cast<std::size_t>(length) * 4);
            return;
        }
        ComposeOpaqueRun(d, job.src + offset, length);
    });
}

void BltNormal(const BlitJob& job) { scalar::BltNormal(job); }

void BltAdditive(const BlitJob& job) {
#if defined(__SSE2__)
    if (job.src != nullptr && job.white) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
        for (int y = 0; y < job.height; ++y) {
            std::uint32_t* d = job.dst + static_cast<std::size_t>(y) * job.dstPitch;
            const std::uint32_t* s = job.src + static_cast<std::size_t>(y) * job.srcPitch;
            int x = 0;
            for (; x + 4 <= job.width; x += 4) {
                __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                if (job.srcHasAlpha) {
                    // s × a / 256 per channel in 16-bit lanes.
                    const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
                    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(slo, SpreadAlpha(slo)), 8);
                    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(shi, SpreadAlpha(shi)), 8);
                    sv = _mm_packus_epi16(lo, hi);
                }
                // The saturation table is min(i, 255): a saturating add; alpha untouched.
                sv = _mm_and_si128(sv, rgbMask);
                __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_adds_epu8(dv, sv));
            }
            if (x < job.width) {
                BlitJob tail = job;
                tail.dst = d + x;
                tail.src = s + x;
                tail.width = job.width - x;
                tail.height = 1;
                scalar::BltAdditive(tail);
            }
        }
        return;
    }
#endif
    scalar::BltAdditive(job);
}

} // namespace Kit
