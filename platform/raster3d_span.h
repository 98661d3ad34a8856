#pragma once

// Inside the rasteriser: what one span (a run of pixels of one primitive on one row) is
// shaded from, and the tables of span functions, one per form (platform/raster3d.h,
// RasterPath). The triangle, line and point walks (raster3d.cpp) set up each span once; the
// span function shades and blends its pixels.

#include "platform/raster3d.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::raster {

// (a × (256 - f) + b × f) / 256 for each channel of two ARGB values, rounded, f in 0..255:
// the bilinear filter's step. Two channels per multiply (each 16-bit lane holds at most
// 255 × 256 + 128).
[[nodiscard]] inline std::uint32_t LerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f + 0x00800080) >> 8) & 0x00FF00FF;
    const std::uint32_t ag =
        (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f + 0x00800080) & 0xFF00FF00;
    return rb | ag;
}

// How the vertex colour enters: all vertices white (no modulation needed), one colour for
// the whole primitive, or interpolated.
enum class Tint { White, Flat, Gouraud };

// Where the source colour comes from: the vertex colour alone, or a texel by point or
// bilinear sampling (of an opaque texture: alpha taken as 255).
enum class Sampler { None, Point, PointOpaque, Linear, LinearOpaque };

// Texel rows already mixed horizontally, shared by the bilinear spans of one drawing call
// that walk texel rows (dt = 0) of a picture stretched taller: consecutive target rows read
// the same texel rows, and what a target column mixes from a row depends on that row and the
// column's key alone, (s >> 24) + 256 (texel column plus one, and the fraction). So each
// row is mixed once per column and then only looked up; every lookup compares the key, so
// a span whose coordinates differ a little from the last one's recomputes what differs.
// The texture cannot change during one call. The reference never uses it.
struct RowCache {
    static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu; // never a key: columns stay below 2^23
    struct Slot {
        const std::uint32_t* row = nullptr; // the texel row held, null for none
        std::vector<std::uint32_t> keys;    // per target column: the key held, or kNoKey
        std::vector<std::uint32_t> mixed;   // per target column: the row mixed at that key
        int dirtyFirst = 0;                 // columns that may hold keys
        int dirtyEnd = 0;
        std::uint64_t lastUse = 0;
    };
    Slot slots[2];
    std::uint64_t clock = 0;

    // Ready for a call drawing into columns 0 .. columns - 1 (plus a vector's padding).
    void Begin(int columns, int padding) {
        const std::size_t size = static_cast<std::size_t>(columns) + static_cast<std::size_t>(padding);
        for (Slot& slot : slots) {
            if (slot.keys.size() < size) {
                slot.keys.assign(size, kNoKey);
                slot.mixed.assign(size, 0);
                slot.dirtyFirst = slot.dirtyEnd = 0;
            }
            Forget(slot);
        }
    }
    // The slot holding row, or the least recently used one other than keep, emptied for it.
    Slot& Acquire(const std::uint32_t* row, const Slot* keep) {
        ++clock;
        for (Slot& slot : slots)
            if (slot.row == row) {
                slot.lastUse = clock;
                return slot;
            }
        Slot* victim = &slots[0];
        if (victim == keep || (&slots[1] != keep && slots[1].lastUse < victim->lastUse)) victim = &slots[1];
        Forget(*victim);
        victim->row = row;
        victim->lastUse = clock;
        return *victim;
    }
    static void Forget(Slot& slot) {
        std::fill(slot.keys.begin() + slot.dirtyFirst, slot.keys.begin() + slot.dirtyEnd, kNoKey);
        slot.dirtyFirst = slot.dirtyEnd = 0;
        slot.row = nullptr;
    }
    static void Touch(Slot& slot, int first, int end) {
        if (slot.dirtyFirst == slot.dirtyEnd) {
            slot.dirtyFirst = first;
            slot.dirtyEnd = end;
        } else {
            if (first < slot.dirtyFirst) slot.dirtyFirst = first;
            if (end > slot.dirtyEnd) slot.dirtyEnd = end;
        }
    }
};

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
    // Bilinear spans only: the target column of the first pixel and the call's row cache
    // (null: none).
    int column = 0;
    RowCache* rows = nullptr;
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

// The two steps of the bilinear stretch (raster3d_stretch.h) in a vector form. The column
// tables and the mixed rows extend kStretchPadding entries past the rectangle's last column:
// a step's last vector may read and write there.
inline constexpr int kStretchPadding = 16;
struct StretchColumns {
    const std::uint32_t* left = nullptr;   // texel column of each target column
    const std::uint32_t* right = nullptr;  // its right neighbour, clamped to the row
    const std::uint32_t* weight = nullptr; // the fraction in each byte
};
struct StretchKernels {
    // The texel row mixed across at the target columns first .. end - 1 into mixed[first ..].
    void (*across)(const std::uint32_t* row, int textureWidth, const StretchColumns& columns, int first,
                   int end, std::uint32_t* mixed);
    // count pixels of two mixed rows mixed down at the fraction f (lower unused when f is 0),
    // made opaque, into dst.
    void (*down)(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t f, std::uint32_t* dst,
                 int count);
};
// Null for the reference (which works pixel by pixel) and for forms this build or processor
// cannot run.
[[nodiscard]] const StretchKernels* StretchKernelsFor(RasterPath path);

namespace reference {
extern const SpanKernels kSpanKernels;
} // namespace reference

} // namespace platform::raster
