/*
 * Cuts a triangle to the clip rectangle, one boundary line at a time. SWTri_ClipPolygon runs
 * ClipPass for each line in turn, every pass reading the polygon the one before it wrote, and the
 * two SWTri_Lerp functions make the new corners where an edge crosses a line. Nothing is kept
 * between calls.
 */
#include "swrender/clip_polygon.h"

#include "swrender/fixed_point.h"

#include <cstdint>

namespace {

Kit::TriVertex Lerp(const Kit::TriVertex& a, const Kit::TriVertex& b, float t) {
    Kit::TriVertex out;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.u = a.u + (b.u - a.u) * t;
    out.v = a.v + (b.v - a.v) * t;
    // Each byte is blended through a signed difference, so a channel can fall as well as rise: 200
    // towards 100 at t = 0.25 gives 175.
    std::uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto from = static_cast<std::int32_t>((a.color >> shift) & 0xFFu);
        const auto to = static_cast<std::int32_t>((b.color >> shift) & 0xFFu);
        const float value = static_cast<float>(from) + t * static_cast<float>(to - from);
        color |= (static_cast<std::uint32_t>(swtri::SaturateToInt(value)) & 0xFFu) << shift;
    }
    out.color = color;
    return out;
}

// One pass over the closed polygon in[0 .. n): each vertex S with its successor P.
template <class IsOutside, class Cross>
int ClipPass(const Kit::TriVertex* in, int n, Kit::TriVertex* out, IsOutside isOutside, Cross cross) {
    // With A outside and B and C inside, the pass writes the crossing on A-B, then B, C and the
    // crossing on C-A: 4 vertices. From three or more vertices the result is either empty or at
    // least 3.
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const Kit::TriVertex& s = in[i];
        const Kit::TriVertex& p = in[i + 1 < n ? i + 1 : 0];
        const bool sOut = isOutside(s);
        const bool pOut = isOutside(p);
        if (!sOut) out[count++] = s;
        if (sOut && !pOut) out[count++] = cross(s, p);
        // The outside vertex goes first whichever way the edge runs, so an edge shared by two
        // triangles is cut at the same point in both.
        if (!sOut && pOut) out[count++] = cross(p, s);
    }
    return count;
}

} // namespace

Kit::TriVertex SWTri_LerpAtX(const Kit::TriVertex& outside, const Kit::TriVertex& inside, float at) {
    // The divisor is not zero for a real crossing: one end lies strictly beyond the line, the
    // other on it or within.
    return Lerp(outside, inside, (at - outside.x) / (inside.x - outside.x));
}

Kit::TriVertex SWTri_LerpAtY(const Kit::TriVertex& outside, const Kit::TriVertex& inside, float at) {
    return Lerp(outside, inside, (at - outside.y) / (inside.y - outside.y));
}

int SWTri_ClipPolygon(const Kit::TriVertex& a, const Kit::TriVertex& b, const Kit::TriVertex& c,
                      const SWTri_ClipBounds& bounds, Kit::TriVertex (&out)[SWTri_MaxClipVertices]) {
    // The two buffers swap roles from pass to pass, because a pass cannot write over the polygon
    // it is still reading.
    Kit::TriVertex first[SWTri_MaxClipVertices] = {a, b, c};
    Kit::TriVertex second[SWTri_MaxClipVertices];

    int n = ClipPass(
        first, 3, second, [&](const Kit::TriVertex& v) { return v.x < bounds.left; },
        [&](const Kit::TriVertex& o, const Kit::TriVertex& i) { return SWTri_LerpAtX(o, i, bounds.left); });
    if (n <= 2) return 0;
    n = ClipPass(
        second, n, first, [&](const Kit::TriVertex& v) { return v.x > bounds.right; },
        [&](const Kit::TriVertex& o, const Kit::TriVertex& i) { return SWTri_LerpAtX(o, i, bounds.right); });
    if (n <= 2) return 0;
    n = ClipPass(
        first, n, second, [&](const Kit::TriVertex& v) { return v.y < bounds.top; },
        [&](const Kit::TriVertex& o, const Kit::TriVertex& i) { return SWTri_LerpAtY(o, i, bounds.top); });
    if (n <= 2) return 0;
    return ClipPass(
        second, n, out, [&](const Kit::TriVertex& v) { return v.y > bounds.bottom; },
        [&](const Kit::TriVertex& o, const Kit::TriVertex& i) { return SWTri_LerpAtY(o, i, bounds.bottom); });
}
