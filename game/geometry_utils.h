#pragma once

// Geometry and container helpers shared by the loaders and the graphics.

#include "base/geometry.h"
#include "base/transform2d.h"

#include <climits>

// Width × fx and height × fy, truncated, with the centre kept: new x = x + width/2 − new
// width/2 (likewise y), truncated.
[[nodiscard]] Kit::Rect scaleRectAboutCenter(const Kit::Rect& rect, float fx, float fy);

// Where inverseTransformPoint puts a point that no graphic contains: far outside any
// graphic's own rectangle, yet far from the int limits so later offsets cannot overflow.
inline constexpr int kPointOutside = INT_MIN / 2;

// Maps the point through the inverse of the transform's matrix (the first two rows of M⁻¹
// applied to (x, y, 1)), truncated to int. A transform that cannot be inverted (a graphic
// scaled to 0) or a result beyond the int range gives (kPointOutside, kPointOutside), so
// hit tests against it are false.
void inverseTransformPoint(const Kit::Transform2D& transform, Kit::TPoint<int>& point);
void inverseTransformPoint(const Kit::Matrix3& matrix, Kit::TPoint<int>& point);

// Fits (width, height) inside (maxWidth, maxHeight) keeping the proportions: a width above
// its maximum becomes the maximum and the height follows by the same ratio, then the same for
// the height (integer arithmetic, truncated; products in 64 bits). A side that fits is kept,
// so a size smaller than the box is never enlarged.
void fitSizeKeepingAspect(int& width, int& height, int maxWidth, int maxHeight);

// A rectangle of the wanted size moved inside the bounds: x = max(bounds.x, min(wanted.x,
// bounds.x + bounds.w − wanted.w)), y likewise. The size is never changed, so a rectangle
// larger than the bounds sits at their left (top) edge and sticks out on the other side.
// Computed in 64 bits and held to the int range, so extreme values from data cannot overflow.
[[nodiscard]] Kit::Rect fitRectInside(const Kit::Rect& bounds, const Kit::Rect& wanted);

// Deletes every element of a list of owned polymorphic pointers, then empties the list.
template <class Container> void deleteAllAndClear(Container& list) {
    for (auto* element : list)
        delete element;
    list.clear();
}
