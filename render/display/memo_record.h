#pragma once

// Recording a frame's operations for the screen memo (screen_memo.h): what each operation is
// (its kind and parameters, and its source picture as it draws: the same key means the same
// pixels drawn the same way), the part of the screen it may draw on, the part it writes with
// opaque pixels whatever was there, and how far a run's opaque operations cover the screen.
// Facts read from a picture's pixels (all opaque, a see-through middle) are kept per picture
// and read again only once its content changes.
//
// Main thread only, as the memo.

#include "base/color.h"
#include "base/geometry.h"
#include "render/graphics/image.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace Kit {

class MemoryImage;

namespace memo {

struct FillOp {
    Rect rect;
    Color color;
    std::int32_t mode = 0;
    friend bool operator==(const FillOp&, const FillOp&) = default;
};
struct BltOp {
    std::int32_t x = 0, y = 0;
    Rect srcRect;
    Color color;
    std::int32_t mode = 0;
    bool mirror = false;
    friend bool operator==(const BltOp&, const BltOp&) = default;
};
struct BltFOp {
    float x = 0, y = 0;
    Rect srcRect, clipRect;
    Color color;
    std::int32_t mode = 0;
    friend bool operator==(const BltFOp&, const BltFOp&) = default;
};
struct StretchOp {
    Rect destRect, srcRect, clipRect;
    Color color;
    std::int32_t mode = 0;
    bool fast = false, mirror = false;
    friend bool operator==(const StretchOp&, const StretchOp&) = default;
};
// A picture placed as by BltFOp, turned by `angle` about (x + centerX, y + centerY).
struct RotatedOp : BltFOp {
    double angle = 0;
    float centerX = 0, centerY = 0;
    friend bool operator==(const RotatedOp&, const RotatedOp&) = default;
};
struct MatrixOp {
    float x = 0, y = 0;
    float m[9] = {};
    Rect clipRect, srcRect;
    Color color;
    std::int32_t mode = 0;
    bool blend = false;
    friend bool operator==(const MatrixOp&, const MatrixOp&) = default;
};
struct LineOp {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color color;
    std::int32_t mode = 0;
    bool antiAliased = false;
    friend bool operator==(const LineOp&, const LineOp&) = default;
};
using Params = std::variant<FillOp, BltOp, BltFOp, StretchOp, RotatedOp, MatrixOp, LineOp>;

// A source picture as it draws: the same key means the same pixels drawn the same way.
struct SourceKey {
    const Image* image = nullptr;
    std::uint64_t serial = 0;
    std::int32_t changes = 0;
    std::int32_t width = 0, height = 0;
    bool hasAlpha = false, hasTrans = false, bitsDirty = false, palette = false, isVolatile = false;
    friend bool operator==(const SourceKey&, const SourceKey&) = default;
};
[[nodiscard]] SourceKey KeyOf(const Image* source);

// An operation as a run records it.
struct Op {
    Params params;
    SourceKey source;
    friend bool operator==(const Op& a, const Op& b) { return a.params == b.params && a.source == b.source; }
};
// An operation held back, to be drawn before its picture changes or goes (its touch).
struct Held {
    Params params;
    Image* source = nullptr;
};

// The size of the picture the screen's operations draw.
struct Extent {
    std::int32_t width = 0, height = 0;
};

[[nodiscard]] inline bool IsWhole(float v) {
    return static_cast<float>(static_cast<std::int32_t>(v)) == v;
}

// The part of the screen an operation may draw on: a box around it, clipped as it is, with a
// pixel more on each side of a floating box for filtering and rounding.
[[nodiscard]] Rect AreaOf(const Params& params);

// What a picture's pixels say, read once per content (one entry a picture; entries of pictures
// since deleted are dropped all at once past a bound).
class PictureFacts {
public:
    // Whether every pixel is opaque.
    [[nodiscard]] bool Opaque(const MemoryImage& image);
    // A rectangle in the middle of the picture whose pixels are all fully see-through (empty:
    // none).
    [[nodiscard]] Rect SeeThroughMiddle(const MemoryImage& image);
    // The pictures whose pixels were read to learn whether all are opaque.
    [[nodiscard]] std::uint64_t OpacityReads() const { return mOpacityReads; }

private:
    static constexpr std::size_t kEntries = 1024;
    std::unordered_map<const Image*, std::pair<SourceKey, bool>> mOpaque;
    std::unordered_map<const Image*, std::pair<SourceKey, Rect>> mSeeThrough;
    std::uint64_t mOpacityReads = 0;
};

// The part of the screen the operation writes with opaque pixels whatever was there (empty when
// it does not, or when it blends): opaque fills, and opaque pictures copied at a whole pixel in
// their own colours.
[[nodiscard]] Rect OpaqueArea(const Image* source, const Params& params, Extent screen, PictureFacts& facts);

// The opaque parts of a run, row by row, until they cover the screen.
class ScreenCover {
public:
    void Start(Extent screen);
    // (Nothing when the screen is no longer the size the run started at.)
    void Add(const Rect& area, Extent screen);
    [[nodiscard]] bool Covered() const { return mRowsCovered == static_cast<std::int32_t>(mRows.size()); }

private:
    // The covered spans of each row, sorted and apart; a whole row is the one span [0, width).
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> mRows;
    std::int32_t mRowsCovered = 0;
};

} // namespace memo
} // namespace Kit
