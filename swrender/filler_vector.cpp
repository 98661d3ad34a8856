// The vector forms of the span fillers. Each namespace takes the shared SSE2 or AVX2 pixel
// primitives and builds the spans it speeds up on them; the AVX2 one is compiled for that
// processor only and runs only where the processor has it.

#include "swrender/filler_forms.h"

#include "swrender/pixel_formats.h"
#include "swrender/span_filler.h"
#include "swrender/triangle_walk.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SWTRI_X86 1
#include <immintrin.h>
#endif

namespace swtri {

#if defined(SWTRI_X86)

namespace sse2 {
#include "platform/simd_sse2.inc"
#include "swrender/filler_spans.inc"
} // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#include "platform/simd_avx2.inc"
#include "swrender/filler_spans.inc"
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The filler of a 32-bit format whose textured opaque point span is Span.
template <class Format, void (*Span)(std::uint8_t*, std::int32_t, const std::int32_t*, const std::int32_t*,
                                     const SWTri_TextureInfo&)>
void FillOpaquePoint32(const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                       const SWTri_TextureInfo* texture, const SWTri_ColorARGB*, const SWTri_PixelClip* clip) {
    const SWTri_TextureInfo tex = *texture;
    static_assert(sizeof(typename Format::Pixel) == 4);
    WalkTriangle<AttrTexel>(vertices, static_cast<std::uint8_t*>(bits), Format::RowBytes(pitch), *clip,
                            [&](std::uint8_t* row, std::int32_t x, std::int32_t n, const std::int32_t* q,
                                const std::int32_t* g) { Span(row + static_cast<std::size_t>(x) * 4, n, q, g, tex); });
}

#endif // SWTRI_X86

} // namespace swtri

SWTri_DrawFunc SWTri_FillerFor(SWTri_Form form, int index) {
    if (index < 0 || index >= SWTri_DrawFuncCount) return nullptr;
    const SWTri_DrawFunc scalar = swtri::ScalarFiller(index);
    // The opaque point-sampled textured fill of the two 32-bit formats.
    const bool opaquePoint8888 = index == SWTri_Textured;
    const bool opaquePoint888 = index == 32 + SWTri_Textured;
    switch (form) {
    case SWTri_Form::Scalar:
        return scalar;
#if defined(SWTRI_X86)
    case SWTri_Form::Sse2:
        if (opaquePoint8888) return &swtri::FillOpaquePoint32<swtri::Argb8888, &swtri::sse2::OpaquePointSpan>;
        if (opaquePoint888) return &swtri::FillOpaquePoint32<swtri::Rgb888, &swtri::sse2::OpaquePointSpan>;
        return scalar;
    case SWTri_Form::Avx2:
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2")) return nullptr;
        if (opaquePoint8888) return &swtri::FillOpaquePoint32<swtri::Argb8888, &swtri::avx2::OpaquePointSpan>;
        if (opaquePoint888) return &swtri::FillOpaquePoint32<swtri::Rgb888, &swtri::avx2::OpaquePointSpan>;
        return scalar;
#else
    case SWTri_Form::Sse2:
    case SWTri_Form::Avx2:
        break;
#endif
    }
    return nullptr;
}

SWTri_Form SWTri_FastestForm() {
    for (SWTri_Form form : {SWTri_Form::Avx2, SWTri_Form::Sse2})
        if (SWTri_FillerFor(form, 0) != nullptr) return form;
    return SWTri_Form::Scalar;
}

const char* SWTri_FormName(SWTri_Form form) {
    switch (form) {
    case SWTri_Form::Scalar:
        return "scalar";
    case SWTri_Form::Sse2:
        return "sse2";
    case SWTri_Form::Avx2:
        return "avx2";
    }
    return "?";
}
