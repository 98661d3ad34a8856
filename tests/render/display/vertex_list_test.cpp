#include "render/display/vertex_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Kit::D3DVertex;
using Kit::VertexList;

D3DVertex V(float x, float y, float u = 0, float v = 0, std::uint32_t colour = 0xFFFFFFFFu) {
    return D3DVertex{x, y, 0.25f, 1.0f, colour, 0x11223344u, u, v};
}

VertexList& Fill(VertexList& list, const std::vector<D3DVertex>& vertices) {
    list.Clear();
    for (const D3DVertex& v : vertices)
        list.PushBack(v);
    return list;
}

std::vector<std::pair<float, float>> Positions(const VertexList& list) {
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i].x, list[i].y);
    return out;
}

TEST(PolygonClip, SquareAgainstOnePlane) {
    VertexList square, out;
    Fill(square, {V(0, 0), V(0, 10), V(10, 10), V(10, 0)});
    Kit::ClipPolygonMin(square, Kit::kCoordX, 5, out);
    // Edges from the last vertex round: (10,0)->(0,0) crosses at (5,0); (0,0)->(0,10) nothing;
    // (0,10)->(10,10) crosses at (5,10) then (10,10); (10,10)->(10,0) gives (10,0).
    EXPECT_EQ(Positions(out), (std::vector<std::pair<float, float>>{{5, 0}, {5, 10}, {10, 10}, {10, 0}}));

    // The output is appended to, not replaced.
    Kit::ClipPolygonMax(square, Kit::kCoordY, 5, out);
    EXPECT_EQ(out.size(), 8u);
}

TEST(PolygonClip, VerticesOnThePlaneAndDegenerateInput) {
    VertexList square, out;
    Fill(square, {V(0, 0), V(0, 10), V(10, 10), V(10, 0)});
    // On the plane: inside for the minimum, outside for the maximum.
    // x >= 10 keeps only the right edge: the crossings coincide with its two corners.
    Kit::ClipPolygonMin(square, Kit::kCoordX, 10, out);
    EXPECT_EQ(Positions(out), (std::vector<std::pair<float, float>>{{10, 0}, {10, 10}, {10, 10}, {10, 0}}));
    out.Clear();
    // x < 10 drops the corners on the plane and puts crossings at the same places.
    Kit::ClipPolygonMax(square, Kit::kCoordX, 10, out);
    EXPECT_EQ(Positions(out), (std::vector<std::pair<float, float>>{{10, 0}, {0, 0}, {0, 10}, {10, 10}}));
    out.Clear();
    Kit::ClipPolygonMax(square, Kit::kCoordX, 0, out);
    EXPECT_TRUE(out.empty()); // entirely outside
    VertexList one;
    Fill(one, {V(3, 3)});
    Kit::ClipPolygonMin(one, Kit::kCoordX, 0, out);
    EXPECT_TRUE(out.empty());
    // Unknown selectors read every coordinate as 0.
    Kit::ClipPolygonMin(square, 9, 0, out);
    EXPECT_EQ(out.size(), 4u);
}

TEST(PolygonClip, TextureCoordinatesAndColoursAreInterpolated) {
    VertexList tri, out;
    Fill(tri, {V(0, 0, 0, 0, 0xFF000000u), V(10, 0, 2, 0, 0xFFFF8040u), V(0, 10, 0, 1, 0xFF000000u)});
    Kit::ClipPolygonMax(tri, Kit::kCoordU, 1, out);
    ASSERT_EQ(out.size(), 4u);
    // Edge (0,0)->(10,0) crosses u = 1 at t = 0.5: x 5, the colour half way (truncated).
    const D3DVertex& cross = out[1];
    EXPECT_FLOAT_EQ(cross.x, 5);
    EXPECT_FLOAT_EQ(cross.u, 1);
    EXPECT_EQ(cross.diffuse, 0xFF7F4020u);
    // Depth, rhw and specular stay those of the start vertex.
    EXPECT_FLOAT_EQ(cross.z, 0.25f);
    EXPECT_EQ(cross.specular, 0x11223344u);
}

TEST(PolygonClip, InterpolationCopiesEqualColours) {
    const D3DVertex a = V(0, 0, 0, 0, 0x80FF0000u);
    const D3DVertex b = V(4, 8, 1, 1, 0x80FF0000u);
    const D3DVertex m = Kit::InterpolateVertex(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.x, 1);
    EXPECT_FLOAT_EQ(m.y, 2);
    EXPECT_FLOAT_EQ(m.v, 0.25f);
    EXPECT_EQ(m.diffuse, 0x80FF0000u);
}

TEST(VertexListTest, GrowsOntoTheHeapOnlyPast100) {
    VertexList list;
    for (int i = 0; i < 100; ++i)
        list.PushBack(V(static_cast<float>(i), 0));
    EXPECT_FALSE(list.OnHeap());
    EXPECT_EQ(list.Capacity(), 100u);
    list.PushBack(V(100, 0));
    EXPECT_TRUE(list.OnHeap());
    EXPECT_EQ(list.Capacity(), 200u);
    ASSERT_EQ(list.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_FLOAT_EQ(list[static_cast<std::size_t>(i)].x, static_cast<float>(i));
    list.Reserve(150); // already enough
    EXPECT_EQ(list.Capacity(), 200u);
    list.Reserve(300);
    EXPECT_EQ(list.Capacity(), 300u);
    EXPECT_FLOAT_EQ(list[100].x, 100);
}

} // namespace
