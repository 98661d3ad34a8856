#include "base/geometry.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace Kit {

Rect Rect::Intersection(const Rect& other) const {
    // The far edges in 64 bits: a rectangle placed near the end of the int range (a picture
    // drawn far off-screen) reaches past it.
    const std::int64_t left = std::max(mX, other.mX);
    const std::int64_t top = std::max(mY, other.mY);
    const std::int64_t right = std::min(std::int64_t{mX} + mWidth, std::int64_t{other.mX} + other.mWidth);
    const std::int64_t bottom = std::min(std::int64_t{mY} + mHeight, std::int64_t{other.mY} + other.mHeight);
    if (right - left < 0 || bottom - top < 0) return Rect();
    // The sizes are at most the smaller rectangle's, so they fit.
    return Rect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
}

Rect Rect::Union(const Rect& other) const {
    const std::int32_t left = std::min(mX, other.mX);
    const std::int32_t top = std::min(mY, other.mY);
    const std::int32_t right = std::max(mX + mWidth, other.mX + other.mWidth);
    const std::int32_t bottom = std::max(mY + mHeight, other.mY + other.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

DoubleRect DoubleRect::Intersection(const DoubleRect& other) const {
    const double left = std::max(mX, other.mX);
    const double top = std::max(mY, other.mY);
    const double right = std::min(mX + mWidth, other.mX + other.mWidth);
    const double bottom = std::min(mY + mHeight, other.mY + other.mHeight);
    if (right - left < 0 || bottom - top < 0) return DoubleRect();
    return DoubleRect(left, top, right - left, bottom - top);
}

void AspectRatio::Set(std::int32_t width, std::int32_t height) {
    assert(width != 0 || height != 0);
    // Euclid's remainder loop, starting from the pair (height, width).
    std::int32_t a = height;
    std::int32_t b = width;
    while (b != 0) {
        const std::int32_t r = a % b;
        a = b;
        b = r;
    }
    const std::int32_t g = a < 0 ? -a : a;
    if (g == 0) return;
    mNumerator = width / g;
    mDenominator = height / g;
}

} // namespace Kit
