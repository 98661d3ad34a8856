#pragma once

#include <cstdint>

namespace Kit {

// A float from data truncated toward zero into the int32 range: values past either end give
// that end and NaN gives 0, where a plain cast would be undefined.
[[nodiscard]] constexpr std::int32_t truncToInt32(double value) {
    if (value != value) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(value);
}

template <class T> struct TPoint {
    T mX{};
    T mY{};

    constexpr TPoint() = default;
    constexpr TPoint(T x, T y) : mX(x), mY(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

using Point = TPoint<int>;

// An integer rectangle; the right edge x + width and the bottom y + height are exclusive.
// Non-integer components are truncated toward zero and held to the int32 range.
struct Rect {
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height) {}
    constexpr Rect(float x, float y, float width, float height)
        : mX(truncToInt32(x)), mY(truncToInt32(y)), mWidth(truncToInt32(width)),
          mHeight(truncToInt32(height)) {}
    constexpr Rect(std::int32_t x, double y, std::int32_t width, double height)
        : mX(x), mY(truncToInt32(y)), mWidth(width), mHeight(truncToInt32(height)) {}
    constexpr Rect(double x, std::int32_t y, double width, std::int32_t height)
        : mX(truncToInt32(x)), mY(y), mWidth(truncToInt32(width)), mHeight(height) {}

    // Touching rectangles give a zero-width (or zero-height) rectangle at the shared edge;
    // only a negative size collapses the result to all zero.
    [[nodiscard]] Rect Intersection(const Rect& other) const;
    // No emptiness test: a zero-sized rectangle still stretches the union to its position.
    [[nodiscard]] Rect Union(const Rect& other) const;
    // x <= px < x + width and y <= py < y + height.
    [[nodiscard]] constexpr bool Contains(std::int32_t px, std::int32_t py) const {
        return px >= mX && px < mX + mWidth && py >= mY && py < mY + mHeight;
    }
    [[nodiscard]] constexpr bool Contains(const TPoint<int>& p) const { return Contains(p.mX, p.mY); }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct DoubleRect {
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height) {}

    [[nodiscard]] DoubleRect Intersection(const DoubleRect& other) const;
    friend constexpr bool operator==(const DoubleRect&, const DoubleRect&) = default;
};

// Widget margins; a widget's inset rectangle is (x + left, y + top, width - left - right,
// height - top - bottom).
struct Insets {
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;

    constexpr Insets() = default;
    constexpr Insets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}
    friend constexpr bool operator==(const Insets&, const Insets&) = default;
};

// One corner of a textured triangle: destination position before the drawing context's
// translation, texture coordinates in 0..1 of the source's full size, and a packed
// 0xAARRGGBB colour where 0 means "take the draw call's colour".
struct TriVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    std::uint32_t color = 0;

    constexpr TriVertex() = default;
    constexpr TriVertex(float px, float py, float pu, float pv, std::uint32_t c = 0)
        : x(px), y(py), u(pu), v(pv), color(c) {}
};

struct AspectRatio {
    std::int32_t mNumerator = 1;
    std::int32_t mDenominator = 1;

    constexpr AspectRatio() = default;
    constexpr AspectRatio(std::int32_t numerator, std::int32_t denominator)
        : mNumerator(numerator), mDenominator(denominator) {}

    // Reduces width:height by their greatest common divisor. Both 0 is not allowed.
    void Set(std::int32_t width, std::int32_t height);
    friend constexpr bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

} // namespace Kit
