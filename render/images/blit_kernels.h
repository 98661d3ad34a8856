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

// Onto a 32-bit display surface whose channels lie in ARGB order, from the source's
// premultiplied native values (alpha A in the top byte) in src or its colour table; the
// arithmetic of the surface blits (render/display/dd_image_sw_blit.cpp, whose per-pixel walks
// stay the reference for every surface layout). The colour is job.color, white when job.white.
// Without runs (null) each pixel is classed by itself, which gives the same pixels.
// SurfaceNormal: runs are the alpha classes. White: alpha 255 stores v, alpha 0 leaves d, the
// rest v + d × (256 − A) / 256 per channel. Colourised, with c' = ca × c / 255 and
// A' = ca × A / 255: alpha 0 leaves d; an opaque pixel under an opaque colour becomes
// c' × v / 256, any other (d × (256 − A') + c' × v) / 256, with alpha byte 0.
void SurfaceNormal(const BlitJob& job);
// runs are the classes of black and non-black v: black leaves d, the rest adds d + v (white)
// or d + c' × v / 256 per channel, saturated, with alpha byte 0.
void SurfaceAdditive(const BlitJob& job);
// An opaque source with transparency: v stored whole where A is not 0 (runs unused).
void SurfaceKeyed(const BlitJob& job);

namespace scalar {
void BltNormalOpaque(const BlitJob& job);
void BltNormal(const BlitJob& job);
void BltAdditive(const BlitJob& job);
void SurfaceNormal(const BlitJob& job);
void SurfaceAdditive(const BlitJob& job);
void SurfaceKeyed(const BlitJob& job);
} // namespace scalar

// The forms of the kernels, for tests and benchmarks: the plain functions above use the
// fastest one this processor runs.
enum class BlitPath { Scalar, Sse2, Avx2, Avx512 };
inline constexpr BlitPath kAllBlitPaths[] = {BlitPath::Scalar, BlitPath::Sse2, BlitPath::Avx2,
                                             BlitPath::Avx512};

struct BlitKernels {
    void (*normalOpaque)(const BlitJob&);
    void (*normal)(const BlitJob&);
    void (*additive)(const BlitJob&);
    void (*surfaceNormal)(const BlitJob&);
    void (*surfaceAdditive)(const BlitJob&);
    void (*surfaceKeyed)(const BlitJob&);
};

// The kernels of one form; null when this build or processor cannot run it.
const BlitKernels* BlitKernelsFor(BlitPath path);
BlitPath FastestBlitPath();
const char* BlitPathName(BlitPath path);

} // namespace Kit
