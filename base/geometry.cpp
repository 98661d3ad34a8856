#include "base/geometry.h"

#include <algorithm>
#include <cassert>

namespace Kit {

Rect Rect::Intersection(const Rect& other) const {
    const std::int32_t left = std::max(mX, other.mX);
    const std::int32_t top = std::max(mY, other.mY);
    const std::int32_t right = std::min(mX + mWidth, other.mX + other.mWidth);
    const std::int32_t bottom = std::min(mY + mHeight, other.mY + other.mHeight);
    if (right - left < 0 || bottom - top < 0) return Rect();
    return Rect(left, top, right - left, bottom - top);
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
