/*
 * Checks the integer polygon's area, centroid and transforms, the resizable grid and the point
 * helpers against results worked out by hand. The polygon cases pin down what happens to fractions
 * and to shapes without area, since coordinates are whole numbers. Each test builds its own data,
 * so the order in which they run does not matter.
 */
#include "effects/array2d.h"
#include "effects/graphic.h"
#include "effects/point_helpers.h"
#include "effects/polygon.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Adds the vertices in the given order and does not close the outline; a case that needs it closed
// repeats its first point.
im::Polygon<int> polygonOf(const std::vector<std::pair<int, int>>& points) {
    im::Polygon<int> polygon;
    for (const auto& [x, y] : points)
        polygon.addPoint(x, y);
    return polygon;
}

} // namespace

TEST(Polygon, AreaAndCentroid) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;
        int area;
        Kit::Point centroid;
    };
    // Area is half the sum of x1 * y2 - x2 * y1 over neighbouring vertices. The closed square sums
    // to -100 + 200 + 200 - 100 = 200, giving 100; left open it lacks the last -100 and gives 150.
    // The "area below one" case is 0.5, cut to 0, so it too falls back to its first vertex.
    const Case cases[] = {
        {"closed square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}, 100, {15, 15}},
        // Without the closing pair the last edge is missing from the sum.
        {"square left open", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 150, {12, 13}},
        {"counter-clockwise on screen", {{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}, -100, {15, 15}},
        {"triangle", {{0, 0}, {30, 0}, {0, 30}, {0, 0}}, 450, {10, 10}},
        // Area 0: the formula would divide by zero; the first vertex stands in.
        {"line", {{3, 4}, {9, 4}, {3, 4}}, 0, {3, 4}},
        {"one vertex", {{7, 8}}, 0, {7, 8}},
        {"area below one", {{0, 0}, {1, 0}, {1, 1}}, 0, {0, 0}},
        {"no vertices", {}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const im::Polygon<int> polygon = polygonOf(c.points);
        EXPECT_EQ(polygon.signedArea(), c.area);
        EXPECT_EQ(polygon.centroid(), c.centroid);
    }
}

TEST(Polygon, TranslateAndScaleAroundTruncate) {
    im::Polygon<int> polygon = polygonOf({{10, 10}, {21, 10}, {-5, 3}});
    // Leaves (12, 7), (23, 7) and (-3, 0), the values the scaling below starts from.
    polygon.translate(2, -3);
    EXPECT_EQ(polygon.point(0), Kit::Point(12, 7));
    // (x − 10) × 0.5 + 10 and (y − 0) × 1.5: 23 → 16.5 → 16, -3 → 3.5 → 3; 7 → 10.5 → 10,
    // 0 → 0.
    polygon.scaleAround(0.5f, 1.5f, 10, 0);
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_EQ(polygon.point(0), Kit::Point(11, 10));
    EXPECT_EQ(polygon.point(1), Kit::Point(16, 10));
    EXPECT_EQ(polygon.point(2), Kit::Point(3, 0));
}

TEST(Polygon, DestroyPolygonVectorEmptiesTheList) {
    // The polygons are made with new and handed over; the test does not delete them itself.
    std::vector<im::Polygon<int>*> polygons{new im::Polygon<int>(polygonOf({{1, 1}})),
                                            new im::Polygon<int>()};
    im::destroyPolygonVector(polygons);
    EXPECT_TRUE(polygons.empty());
}

TEST(Array2d, ResizeKeepsExistingCellsAndFillsNewOnesWithDefaults) {
    im::Array2d<unsigned char> grid;
    grid.resize(3, 3);
    // Numbers the cells 1 to 23 with no zero among them, so a kept cell cannot be mistaken for a
    // new one.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.data[r][c] = static_cast<unsigned char>(10 * r + c + 1);
    // Shrinks the rows and widens the columns in one call: the row 21, 22, 23 is dropped and each
    // remaining row gains a 0.
    grid.resize(2, 4);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.cols, 4);
    const std::vector<std::vector<unsigned char>> expected{{1, 2, 3, 0}, {11, 12, 13, 0}};
    EXPECT_EQ(grid.data, expected);

    grid.fill(7);
    EXPECT_EQ(grid.data, (std::vector<std::vector<unsigned char>>{{7, 7, 7, 7}, {7, 7, 7, 7}}));

    im::Array2d<std::wstring> letters;
    letters.resize(1, 2);
    letters.data[0][0] = L"a";
    letters.resize(2, 2);
    EXPECT_EQ(letters.data, (std::vector<std::vector<std::wstring>>{{L"a", L""}, {L"", L""}}));
}

TEST(PointHelpers, ArithmeticAndAbsoluteCenter) {
    EXPECT_EQ(pointAdd(Vec2f(1, 2), Vec2f(3, -5)), Vec2f(4, -3));
    EXPECT_EQ(pointSubtract(Vec2f(1, 2), Vec2f(3, -5)), Vec2f(-2, 7));
    EXPECT_FLOAT_EQ(sqrtFloat(2.25f), 1.5f);

    graphic::Graphic g;
    g.setCenter(10, 20);
    g.setOffset(-3, 4);
    EXPECT_EQ(g.getAbsoluteCenter(), Vec2f(7, 24));
}
