#pragma once

// Clipping of stretched drawing: the part of a destination rectangle inside the clip, and the
// real-valued source area that lands there.

#include "base/geometry.h"

namespace Kit {

struct StretchClip {
    Rect mDest;          // destRect ∩ clipRect
    DoubleRect mArea;    // the source area drawn into mDest
    bool mAny = false;   // area width and height both > 0
};

[[nodiscard]] StretchClip ClipStretch(const Rect& destRect, const Rect& srcRect, const Rect& clipRect);
// The same for a destination drawn mirrored left to right.
[[nodiscard]] StretchClip ClipStretchMirror(const Rect& destRect, const Rect& srcRect, const Rect& clipRect);

// Where a rotated drawing lands: the bounding box of the source rectangle's corners turned
// by the angle about (x + centerX, y + centerY), within the clip.
[[nodiscard]] DoubleRect RotatedArea(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle,
                                     float centerX, float centerY);

} // namespace Kit
