/*
 * Rectangle and point arithmetic on ints, with float or 64-bit intermediates. The float paths
 * check the range before casting, because casting a float that int cannot hold is undefined in
 * C++: scaling saturates, the inverse mapping falls back to kPointOutside. The fitting functions
 * use integers only. No state is kept between calls.
 */
#include "game/geometry_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Truncation toward zero that saturates instead of leaving the int range.
int truncateToInt(float value) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31; INT_MAX has no exact float form.
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

bool fitsInt(float value) {
    return std::isfinite(value) && value > -2147483648.0f && value < 2147483520.0f;
}

} // namespace

Kit::Rect scaleRectAboutCenter(const Kit::Rect& rect, float fx, float fy) {
    const int width = truncateToInt(static_cast<float>(rect.mWidth) * fx);
    const int height = truncateToInt(static_cast<float>(rect.mHeight) * fy);
    // Uses the already truncated width: x 10, width 5, fx 0.5 gives width 2 and x = 10 + 2.5 - 1 =
    // 11.5, stored as 11.
    const int x = truncateToInt(static_cast<float>(rect.mX) + static_cast<float>(rect.mWidth) / 2.0f -
                                static_cast<float>(width) / 2.0f);
    const int y = truncateToInt(static_cast<float>(rect.mY) + static_cast<float>(rect.mHeight) / 2.0f -
                                static_cast<float>(height) / 2.0f);
    return Kit::Rect(x, y, width, height);
}

void inverseTransformPoint(const Kit::Transform2D& transform, Kit::TPoint<int>& point) {
    inverseTransformPoint(transform.GetMatrix(), point);
}

void inverseTransformPoint(const Kit::Matrix3& matrix, Kit::TPoint<int>& point) {
    const auto& m = matrix.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // NaN compares unequal to 0, hence the second test.
    if (det == 0 || !std::isfinite(det)) {
        point = Kit::TPoint<int>(kPointOutside, kPointOutside);
        return;
    }
    const auto x = static_cast<float>(point.mX);
    const auto y = static_cast<float>(point.mY);
    // First row of the adjugate over the determinant: a pure translation with m[0][2] = 5 takes x
    // 12 to 7. There is no division by a third coordinate, so the matrix's last row must be 0, 0,
    // 1.
    const float nx = (x * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) +
                      y * (m[0][2] * m[2][1] - m[0][1] * m[2][2]) + (m[0][1] * m[1][2] - m[0][2] * m[1][1])) /
                     det;
    const float ny = (x * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
                      y * (m[0][0] * m[2][2] - m[0][2] * m[2][0]) + (m[0][2] * m[1][0] - m[0][0] * m[1][2])) /
                     det;
    if (!fitsInt(nx) || !fitsInt(ny)) {
        point = Kit::TPoint<int>(kPointOutside, kPointOutside);
        return;
    }
    point = Kit::TPoint<int>(static_cast<int>(nx), static_cast<int>(ny));
}

void fitSizeKeepingAspect(int& width, int& height, int maxWidth, int maxHeight) {
    if (maxWidth < width && width != 0) {
        // Height goes first because it needs the old width. 400x300 in 200x100 becomes 200x150
        // here, then 133x100 below.
        height = static_cast<int>(static_cast<long long>(maxWidth) * height / width);
        width = maxWidth;
    }
    if (maxHeight < height && height != 0) {
        width = static_cast<int>(static_cast<long long>(maxHeight) * width / height);
        height = maxHeight;
    }
}

Kit::Rect fitRectInside(const Kit::Rect& bounds, const Kit::Rect& wanted) {
    const auto place = [](std::int64_t lo, std::int64_t extent, std::int64_t pos, std::int64_t size) {
        // The outer max lets the low edge win: with lo 0, extent 100 and pos 90, size 30 gives 70
        // and size 120 gives 0.
        const std::int64_t v = std::max(lo, std::min(pos, lo + extent - size));
        return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    };
    return Kit::Rect(place(bounds.mX, bounds.mWidth, wanted.mX, wanted.mWidth),
                     place(bounds.mY, bounds.mHeight, wanted.mY, wanted.mHeight), wanted.mWidth,
                     wanted.mHeight);
}
