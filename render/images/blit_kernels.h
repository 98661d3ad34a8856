#pragma once

// The inner loops of the plain blits on memory images. Each operation has a scalar form,
// which is the reference, and vector forms (SSE2 on every x86-64, AVX2 and AVX-512 where
// the processor has them, chosen when first used) that the tests hold to the same results
// pixel for pixel.

#include "base/color.h"

#include <cstdint>

namespace Kit {

// One clipped blit: width × height pixels from the source (pixels, or colour table and
// indices for a source in 256-colour form) onto the destination, each with its own row
// pitch in pixels.
struct BlitJob {
    std::uint32_t* dst = nullptr;
    int dstPitch = 0;
    const std::uint32_t* src = nullptr;
    const std::uint32_t* palette = nullptr;
    const std::uint8_t* indices = nullptr;
    int srcPitch = 0;
    // The source's alpha run lengths at the source origin (srcPitch bytes per row). The
    // vector forms rely on them being the source's own (built from its current pixels).
    const std::uint8_t* runs = nullptr;
    int width = 0;
    int height = 0;
    Color color;
    bool white = true;
    // 512 entries, min(i, 255); the vector forms add with saturation instead of reading it.
    const std::uint8_t* saturation = nullptr;
    bool srcHasAlpha = false;
};

// Opaque destination, colour white: runs of alpha 255 are copied, runs of alpha 0 skipped,
// the rest composed with each pixel's own alpha (c = d × (256 − a) / 256 + s × a / 256).
void BltNormalOpaque(const BlitJob& job);
// Over-composition onto a destination with alpha; colourised when the colour is not white.
void BltNormal(const BlitJob& job);
// Adds into each channel through the saturation table; the destination's alpha stays.
void BltAdditive(const BlitJob& job);

namespace scalar {
void BltNormalOpaque(const BlitJob& job);
void BltNormal(const BlitJob& job);
void BltAdditive(const BlitJob& job);
} // namespace scalar

// The forms of the kernels, for tests and benchmarks: the plain functions above use the
// fastest one this processor runs.
enum class BlitPath { Scalar, Sse2, Avx2, Avx512 };
inline constexpr BlitPath kAllBlitPaths[] = {BlitPath::Scalar, BlitPath::Sse2, BlitPath::Avx2, BlitPath::Avx512};

struct BlitKernels {
    void (*normalOpaque)(const BlitJob&);
    void (*normal)(const BlitJob&);
    void (*additive)(const BlitJob&);
};

// The kernels of one form; null when this build or processor cannot run it.
const BlitKernels* BlitKernelsFor(BlitPath path);
BlitPath FastestBlitPath();
const char* BlitPathName(BlitPath path);

} // namespace Kit
