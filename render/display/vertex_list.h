#pragma once

// Convex polygons of device vertices and their clipping against axis-aligned planes: the 3D
// drawing interface clips quads and triangles to a clip rectangle, and triangles that span
// several texture pieces to one piece's unit texture square, before drawing them as fans.

#include "platform/raster3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kit {

// The device's pre-transformed vertex (32 bytes: x, y, z, rhw, diffuse 0xAARRGGBB, specular,
// u, v).
using D3DVertex = platform::DeviceVertex;

// A growable sequence of vertices with room for 100 inside the list itself, so that
// polygons of up to 100 vertices never touch the heap.
class VertexList {
public:
    static constexpr std::size_t kInsideCapacity = 100;

    VertexList() = default;
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    // Nothing when the capacity is already at least n; otherwise the vertices move to a heap
    // block of exactly n.
    void Reserve(std::size_t n);
    // Doubles the capacity when full.
    void PushBack(const D3DVertex& vertex);
    void Clear() { mCount = 0; }

    [[nodiscard]] std::size_t size() const { return mCount; }
    [[nodiscard]] bool empty() const { return mCount == 0; }
    [[nodiscard]] std::size_t Capacity() const { return mCapacity; }
    [[nodiscard]] bool OnHeap() const { return mHeap != nullptr; }
    [[nodiscard]] D3DVertex* data() { return mData; }
    [[nodiscard]] const D3DVertex* data() const { return mData; }
    [[nodiscard]] D3DVertex& operator[](std::size_t i) { return mData[i]; }
    [[nodiscard]] const D3DVertex& operator[](std::size_t i) const { return mData[i]; }

private:
    std::array<D3DVertex, kInsideCapacity> mInside{};
    std::unique_ptr<D3DVertex[]> mHeap;
    D3DVertex* mData = mInside.data();
    std::size_t mCount = 0;
    std::size_t mCapacity = kInsideCapacity;
};

// Which coordinate a clip plane tests.
enum VertexCoordinate : std::int32_t { kCoordX = 0, kCoordY = 1, kCoordZ = 2, kCoordU = 3, kCoordV = 4 };

// The selected coordinate of a vertex; any other selector reads as 0.
[[nodiscard]] float GetVertexCoordinate(const D3DVertex& vertex, std::int32_t selector);

// start + t × (end - start) for x, y, u and v; z, rhw and the specular colour are start's.
// Differing diffuse colours blend channel by channel (truncated toward zero); equal ones are
// copied.
[[nodiscard]] D3DVertex InterpolateVertex(const D3DVertex& start, const D3DVertex& end, float t);

// Appends to output the part of the convex polygon where the selected coordinate is at least
// value (ClipPolygonMin) or below value (ClipPolygonMax); a vertex exactly on the plane is
// inside for the first and outside for the second. Polygons of fewer than 2 vertices give
// nothing. The output list is not emptied first.
void ClipPolygonMin(const VertexList& polygon, std::int32_t selector, float value, VertexList& output);
void ClipPolygonMax(const VertexList& polygon, std::int32_t selector, float value, VertexList& output);

} // namespace Kit
