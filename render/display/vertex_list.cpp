/*
 * Stores polygon vertices and cuts polygons at a limit on one coordinate. ClipPolygonMin and
 * ClipPolygonMax supply just the inside test, while ClipPolygon walks the edges and appends kept
 * vertices and InterpolateVertex's crossing points to the output. That list grows through PushBack
 * and Reserve, which move mData from the inside storage to the heap. The clip holds pointers into
 * the input while it appends, so polygon and output must be different lists.
 */
#include "render/display/vertex_list.h"

#include <algorithm>

namespace Kit {

void VertexList::Reserve(std::size_t n) {
    if (mCapacity >= n) return;
    auto block = std::make_unique<D3DVertex[]>(n);
    // Copy before mHeap is replaced: mData may still point into the old heap block.
    std::copy(mData, mData + mCount, block.get());
    mHeap = std::move(block); // frees the old heap block, never the inside storage
    mData = mHeap.get();
    mCapacity = n;
}

void VertexList::PushBack(const D3DVertex& vertex) {
    // The capacity starts at 100 and never shrinks, so doubling always makes room: 100, 200, 400.
    if (mCount == mCapacity) Reserve(2 * mCapacity);
    mData[mCount++] = vertex;
}

float GetVertexCoordinate(const D3DVertex& vertex, std::int32_t selector) {
    switch (selector) {
    case kCoordX:
        return vertex.x;
    case kCoordY:
        return vertex.y;
    case kCoordZ:
        return vertex.z;
    case kCoordU:
        return vertex.u;
    case kCoordV:
        return vertex.v;
    default:
        return 0;
    }
}

D3DVertex InterpolateVertex(const D3DVertex& start, const D3DVertex& end, float t) {
    D3DVertex out = start;
    out.x = start.x + t * (end.x - start.x);
    out.y = start.y + t * (end.y - start.y);
    out.u = start.u + t * (end.u - start.u);
    out.v = start.v + t * (end.v - start.v);
    if (start.diffuse != end.diffuse) {
        std::uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const auto a = static_cast<float>((start.diffuse >> shift) & 0xFF);
            const auto b = static_cast<float>((end.diffuse >> shift) & 0xFF);
            // Halfway from 0 to 255 is 127.5, stored as 127.
            const auto channel = static_cast<std::int32_t>(a + t * (b - a));
            colour |= (static_cast<std::uint32_t>(channel) & 0xFF) << shift;
        }
        out.diffuse = colour;
    }
    return out;
}

namespace {

// Visits the edges from the last vertex to the first, then 0 to 1, 1 to 2 and so on.
template <class Inside>
void ClipPolygon(const VertexList& polygon, std::int32_t selector, float value, VertexList& output,
                 Inside inside) {
    const std::size_t n = polygon.size();
    if (n < 2) return;
    const D3DVertex* start = &polygon[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const D3DVertex* end = &polygon[i];
        const float a = GetVertexCoordinate(*start, selector);
        const float b = GetVertexCoordinate(*end, selector);
        const bool startIn = inside(a);
        const bool endIn = inside(b);
        if (startIn != endIn) {
            // The ends lie on different sides, so a and b differ and the divisor is not zero. From
            // 2 to 6 with value 3, t is 0.25.
            const double t = (static_cast<double>(value) - a) / (static_cast<double>(b) - a);
            output.PushBack(InterpolateVertex(*start, *end, static_cast<float>(t)));
        }
        // The crossing point goes in before the end vertex, which keeps the output in polygon
        // order.
        if (endIn) output.PushBack(*end);
        start = end;
    }
}

} // namespace

void ClipPolygonMin(const VertexList& polygon, std::int32_t selector, float value, VertexList& output) {
    ClipPolygon(polygon, selector, value, output, [value](float c) { return c >= value; });
}

void ClipPolygonMax(const VertexList& polygon, std::int32_t selector, float value, VertexList& output) {
    ClipPolygon(polygon, selector, value, output, [value](float c) { return c < value; });
}

} // namespace Kit
