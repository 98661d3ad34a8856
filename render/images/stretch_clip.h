#pragma once

// Clipping of stretched drawing: the part of a destination rectangle inside the clip, and the
// real-valued source area that lands there.

#include "base/geometry.h"

namespace Kit {

struct StretchClip {
    Rect mDest;        // destRect ∩ clipRect
    DoubleRect mArea;  // the source area drawn into mDest
    bool mAny = false; // area width and height both > 0
};

[[nodiscard]] StretchClip ClipStretch(const Rect& destRect, const Rect& srcRect, const Rect& clipRect);
// The same for a destination drawn mirrored left to right.
[[nodiscard]] StretchClip ClipStretchMirror(const Rect& destRect, const Rect& srcRect, const Rect& clipRect);

// Where a rotated drawing lands: the bounding box of the source rectangle's corners turned
// by the angle about (x + centerX, y + centerY), within the clip.
[[nodiscard]] DoubleRect RotatedArea(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                     double angle, float centerX, float centerY);
// a / b truncated toward zero, for the column and row limits of rotated drawing.
[[nodiscard]] constexpr long long DivTowardZero(long long a, long long b) {
    return a / b;
}

// Drawing at a real-valued position without rotation or scale is an exact copy when the
// position is a whole pixel: the plain blit of the source rectangle at (mX, mY), cut to the
// clip and to the destination's size (mSource empty: nothing to draw). The filtered path
// would weigh each pixel by 254/256 there, and lose the rectangle's last row.
struct WholePixelBlit {
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    Rect mSource;
};
// False, for the filtered path, when (x, y) is not a whole pixel within ±2^30, or the source
// rectangle is not inside the source image (the filtered path clamps such reads; the blit
// would not).
[[nodiscard]] bool ClipWholePixelBlit(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                      int destWidth, int destHeight, int sourceWidth, int sourceHeight,
                                      WholePixelBlit& out);

} // namespace Kit
