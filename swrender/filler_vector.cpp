// The vector forms of the span fillers. Each namespace takes the shared SSE2, AVX2 or AVX-512
// pixel primitives and builds every span on them; the AVX2 and AVX-512 ones are compiled for
// those processors only and run only where the processor has them.

#include "swrender/filler_forms.h"

#include "swrender/pixel_formats.h"
#include "swrender/span_filler.h"

#include "platform/simd_target.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(SIMD_X86)
#define SWTRI_X86 1
#include <immintrin.h>
#endif

// The per-chunk steps of a span, always folded into it (vector arguments and results passed
// through memory otherwise).
#define SWTRI_ALWAYS_INLINE __attribute__((always_inline))
#define SWTRI_INLINE inline SWTRI_ALWAYS_INLINE

namespace swtri {

#if defined(SWTRI_X86)

namespace sse2 {
#include "platform/simd_sse2.inc"
#include "swrender/filler_spans.inc"
} // namespace sse2

SIMD_BEGIN_AVX2
namespace avx2 {
#include "platform/simd_avx2.inc"
#include "swrender/filler_spans.inc"
} // namespace avx2
SIMD_END
SIMD_BEGIN_AVX512
namespace avx512 {
#include "platform/simd_avx512.inc"
#include "swrender/filler_spans.inc"
} // namespace avx512
SIMD_END

#endif // SWTRI_X86

} // namespace swtri

SWTri_DrawFunc SWTri_FillerFor(SWTri_Form form, int index) {
    if (index < 0 || index >= SWTri_DrawFuncCount) return nullptr;
    switch (form) {
    case SWTri_Form::Scalar:
        return swtri::ScalarFiller(index);
#if defined(SWTRI_X86)
    case SWTri_Form::Sse2:
        return swtri::FillerIn<swtri::sse2::Spans>(index);
    case SWTri_Form::Avx2:
        if (!platform::CpuHasAvx2()) return nullptr;
        return swtri::FillerIn<swtri::avx2::Spans>(index);
    case SWTri_Form::Avx512:
        if (!platform::CpuHasAvx512()) return nullptr;
        return swtri::FillerIn<swtri::avx512::Spans>(index);
#else
    case SWTri_Form::Sse2:
    case SWTri_Form::Avx2:
    case SWTri_Form::Avx512:
        break;
#endif
    }
    return nullptr;
}

SWTri_Form SWTri_FastestForm() {
    for (SWTri_Form form : {SWTri_Form::Avx512, SWTri_Form::Avx2, SWTri_Form::Sse2})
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
    case SWTri_Form::Avx512:
        return "avx512";
    }
    return "?";
}
