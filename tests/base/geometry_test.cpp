/*
 * Checks the arithmetic of colours, rectangles and aspect ratios by comparing results with values
 * worked out by hand. Colours are packed with alpha in the top byte and blended in that form. The
 * rectangle cases concentrate on edges: touching sides, far sides beyond the int range, and
 * floating-point input that no int can hold.
 */
#include "base/color.h"
#include "base/color_blend.h"
#include "base/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Color, PackedForms) {
    // A top byte of 0 in a lone packed value counts as opaque and gives alpha 255, while 0x80 is
    // kept as it is.
    const Kit::Color opaque(0x00112233);
    EXPECT_EQ(opaque, Kit::Color(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(Kit::Color(static_cast<std::int32_t>(0x80112233)).GetAlpha(), 0x80);
    // A separate alpha replaces the one in the packed value, even when it is 0.
    EXPECT_EQ(Kit::Color(static_cast<std::int32_t>(0xFF112233), 0), Kit::Color(0x11, 0x22, 0x33, 0));
    EXPECT_EQ(Kit::Color(), Kit::Color(0, 0, 0, 255));
    const std::int32_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(Kit::Color(rgb), Kit::Color(1, 2, 3, 255));
}

TEST(Color, PacksWithoutMasking) {
    EXPECT_EQ(Kit::Color(0x12, 0x34, 0x56, 0x78).ToInt(), 0x78123456u);
    // Red 256 spills its ninth bit into the alpha byte.
    EXPECT_EQ(Kit::Color(256, 0, 0, 0).ToInt(), 0x01000000u);
}

// Bottom RGB (200, 100, 0) under top RGB (0, 100, 255), every pair of alphas 0, 100, 255.
TEST(Color, BlendArgbOver) {
    struct Case {
        std::uint32_t bottomAlpha, topAlpha, expected;
    };
    // The weight w of the top runs to 255 but is divided by 256, so under an opaque top blue gives
    // 255 × 255 / 256 = 254 (0xFE) and red 200 × 1 / 256 = 0. With both alphas 0 there is no A to
    // divide by, and the bottom's channels are expected unchanged.
    const Case cases[] = {
        {0, 0, 0x00C86400u},
        {100, 0, 0x64C86400u},
        {255, 0, 0xFFC86400u},
        {0, 100, 0x640064FEu},
        {0, 255, 0xFF0064FEu},
        {100, 255, 0xFF0064FEu},
        {255, 255, 0xFF0064FEu},
        // A = 100 + 155 × 100 / 255 = 160, w = 25500 / 160 = 159.
        {100, 100, 0xA04B649Eu},
        // A = 255, w = 100: the bottom keeps 156/256 of its channels.
        {255, 100, 0xFF796463u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottomAlpha << " under " << c.topAlpha);
        const std::uint32_t bottom = c.bottomAlpha << 24 | 0xC86400u;
        const std::uint32_t top = c.topAlpha << 24 | 0x0064FFu;
        EXPECT_EQ(Kit::blendArgbOver(bottom, top), c.expected);
    }
}

struct RectCase {
    const char* name;
    Kit::Rect a, b, expected;
};

TEST(Rect, IntersectionAndUnion) {
    // Touching rectangles give a rectangle of zero width that keeps its position; only a real gap
    // gives all zeros. In the last row the right side is 1000 + 2147483647, more than an int
    // holds, and the width still comes out as 1024 - 1000 = 24.
    const RectCase intersections[] = {
        {"touching edge", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {"apart", {0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        // Far edges beyond the int range are still compared rightly.
        {"at the end of the range", {2147483647, 5, 62, 4}, {0, 0, 1024, 768}, {0, 0, 0, 0}},
        {"reaching past the range",
         {0, 0, 1024, 768},
         {1000, -100, 2147483647, 2147483647},
         {1000, 0, 24, 768}},
    };
    for (const RectCase& c : intersections) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
    }
    // An empty rectangle still counts with its position: the union runs from (0, 0) to (15, 15),
    // not from (10, 10).
    EXPECT_EQ(Kit::Rect(0, 0, 0, 0).Union(Kit::Rect(10, 10, 5, 5)), Kit::Rect(0, 0, 15, 15));
}

TEST(Rect, ContainsExcludesRightAndBottom) {
    const Kit::Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
}

TEST(Rect, TruncatesTowardZero) {
    EXPECT_EQ(Kit::Rect(1.9f, -1.9f, 2.5f, 3.99f), Kit::Rect(1, -1, 2, 3));
    EXPECT_EQ(Kit::Rect(1, 2.7, 3, -4.2), Kit::Rect(1, 2, 3, -4));
}

// Positions from data can lie far outside the int range; the conversion must hold them.
TEST(Rect, HoldsOutOfRangeFloatsToTheIntRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values too large either way stop at the nearest end of the range, and NaN, which has no
    // nearest end, becomes 0.
    EXPECT_EQ(Kit::Rect(1e30f, -1e30f, nan, 3e9f), Kit::Rect(INT32_MAX, INT32_MIN, 0, INT32_MAX));
    EXPECT_EQ(Kit::truncToInt32(2147483647.5), INT32_MAX);
    EXPECT_EQ(Kit::truncToInt32(-2147483648.0), INT32_MIN);
    EXPECT_EQ(Kit::truncToInt32(-7.9), -7);
}

TEST(DoubleRect, Intersection) {
    EXPECT_EQ(Kit::DoubleRect(0, 0, 10, 10).Intersection({10, 0, 5, 5}), Kit::DoubleRect(10, 0, 0, 5));
    // A gap of half a unit already counts as apart; whole-number rounding would have made these
    // two touch.
    EXPECT_EQ(Kit::DoubleRect(0, 0, 10, 10).Intersection({10.5, 0, 5, 5}), Kit::DoubleRect());
}

TEST(AspectRatio, Reduces) {
    struct Case {
        int w, h, num, den;
    };
    // Both sides are divided by their greatest common divisor: 1366 and 768 share only 2, giving
    // 683:384. With one side 0 the divisor is the other side, so 0:5 becomes 0:1 and 5:0 becomes
    // 1:0.
    const Case cases[] = {{1024, 768, 4, 3},     {800, 600, 4, 3}, {1280, 800, 8, 5},
                          {1366, 768, 683, 384}, {0, 5, 0, 1},     {5, 0, 1, 0}};
    for (const Case& c : cases) {
        Kit::AspectRatio a;
        a.Set(c.w, c.h);
        EXPECT_EQ(a, Kit::AspectRatio(c.num, c.den)) << c.w << "x" << c.h;
    }
}

} // namespace
