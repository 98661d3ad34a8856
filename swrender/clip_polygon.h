#pragma once

// Clipping of one triangle to the clip rectangle, before it is converted to fixed point.

#include "base/geometry.h"

// The clip lines as floats: left = x, right = x + width - 1, top = y, bottom = y + height - 1.
// A vertex exactly on a line is inside.
struct SWTri_ClipBounds {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// Room for a clipped triangle. A convex polygon gains at most one vertex per clip line
// (3 -> 7); even if rounding made it concave, each pass could at most add half its count
// (3 -> 4 -> 6 -> 9 -> 13).
inline constexpr int SWTri_MaxClipVertices = 16;

// Clips the triangle (a, b, c) against the left, right, top and bottom lines in this order
// and writes the polygon to out, in order. Returns its vertex count; 0 when a pass leaves 2
// vertices or fewer.
[[nodiscard]] int SWTri_ClipPolygon(const Kit::TriVertex& a, const Kit::TriVertex& b, const Kit::TriVertex& c,
                                    const SWTri_ClipBounds& bounds,
                                    Kit::TriVertex (&out)[SWTri_MaxClipVertices]);

// The point where the edge from the outside vertex towards the inside vertex crosses the
// line x = at (or y = at): t = (at - outside) ÷ (inside - outside) in float, every field
// outside + (inside - outside) × t, the four colour bytes truncated towards zero.
[[nodiscard]] Kit::TriVertex SWTri_LerpAtX(const Kit::TriVertex& outside, const Kit::TriVertex& inside,
                                           float at);
[[nodiscard]] Kit::TriVertex SWTri_LerpAtY(const Kit::TriVertex& outside, const Kit::TriVertex& inside,
                                           float at);
