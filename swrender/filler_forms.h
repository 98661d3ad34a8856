#pragma once

// The forms of the span fillers: the scalar one (span_filler.h), which defines every pixel,
// and vector forms (SSE2 on every x86-64, AVX2 and AVX-512 where the processor has them)
// held to it pixel for pixel. SWTri_InitDrawFuncs installs the fastest form this processor runs; an entry a
// vector form does not speed up is the scalar filler in that form too.

#include "swrender/sw_tri.h"

enum class SWTri_Form { Scalar, Sse2, Avx2, Avx512 };
inline constexpr SWTri_Form SWTri_AllForms[] = {SWTri_Form::Scalar, SWTri_Form::Sse2, SWTri_Form::Avx2,
                                                SWTri_Form::Avx512};

// The filler at one table index (0 .. SWTri_DrawFuncCount - 1) in the given form; null when
// this build or processor cannot run the form.
[[nodiscard]] SWTri_DrawFunc SWTri_FillerFor(SWTri_Form form, int index);
[[nodiscard]] SWTri_Form SWTri_FastestForm();
[[nodiscard]] const char* SWTri_FormName(SWTri_Form form);

namespace swtri {
// The scalar filler at one table index.
[[nodiscard]] SWTri_DrawFunc ScalarFiller(int index);
} // namespace swtri
