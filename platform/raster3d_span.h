#pragma once

// Inside the rasteriser: what one span (a run of pixels of one primitive on one row) is
// shaded from, and the tables of span functions, one per form (platform/raster3d.h,
// RasterPath). The triangle, line and point walks (raster3d.cpp) set up each span once; the
// span function shades and blends its pixels.

#include "platform/raster3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::raster {

// How the vertex colour enters: all vertices white (no modulation needed), one colour for
// the whole primitive, or interpolated.
enum class Tint { White, Flat, Gouraud };

// Where the source colour comes from: the vertex colour alone, or a texel by point or
// bilinear sampling (of an opaque texture: alpha taken as 255).
enum class Sampler { None, Point, PointOpaque, Linear, LinearOpaque };

// What a span needs at its first pixel, and what each pixel to the right adds.
struct SpanInput {
    std::int64_t s = 0; // texel coordinates, 32.32
    std::int64_t t = 0;
    std::int64_t ds = 0;
    std::int64_t dt = 0;
    std::int32_t c[4] = {}; // alpha, red, green, blue in 16.16, already offset for rounding
    std::int32_t dc[4] = {};
    std::uint32_t flat = 0xFFFFFFFF;
    // From a target pixel to the one below it: where a triangle's next span lies, worth
    // fetching into the cache early. Any value is safe.
    std::ptrdiff_t below = 0;
};

// Shades count (at least 1) pixels from dst on. texture is null for Sampler::None.
using SpanFn = void (*)(std::uint32_t* dst, int count, const SpanInput& in, const TexelView* texture);

inline constexpr int kSamplers = 5;
inline constexpr int kTints = 3;
inline constexpr int kBlends = 3;
static_assert(static_cast<int>(BlendOp::Replace) == 0 && static_cast<int>(BlendOp::AlphaBlend) == 1 &&
              static_cast<int>(BlendOp::Additive) == 2);

// One form's span functions for every sampler, tint and blend.
struct SpanKernels {
    std::array<SpanFn, kSamplers * kTints * kBlends> spans;

    [[nodiscard]] SpanFn Select(Sampler sampler, Tint tint, BlendOp blend) const {
        return spans[(static_cast<std::size_t>(sampler) * kTints + static_cast<std::size_t>(tint)) * kBlends +
                     static_cast<std::size_t>(blend)];
    }
};

// The table of a form whose span functions are Kernel<S, T, B>::Run.
template <template <Sampler, Tint, BlendOp> class Kernel, std::size_t... I>
constexpr SpanKernels MakeSpanKernels(std::index_sequence<I...>) {
    return SpanKernels{
        {&Kernel<static_cast<Sampler>(I / (kTints * kBlends)), static_cast<Tint>(I / kBlends % kTints),
                 static_cast<BlendOp>(I % kBlends)>::Run...}};
}
template <template <Sampler, Tint, BlendOp> class Kernel> constexpr SpanKernels MakeSpanKernels() {
    return MakeSpanKernels<Kernel>(std::make_index_sequence<kSamplers * kTints * kBlends>());
}

// The span functions of a form; null when this build or processor cannot run it.
[[nodiscard]] const SpanKernels* SpanKernelsFor(RasterPath path);

namespace reference {
extern const SpanKernels kSpanKernels;
} // namespace reference

} // namespace platform::raster
