/*
 * Checks the alpha mask functions on small images built in memory, with sizes and pixels that can
 * be worked out by hand. IsOpaqueAt runs through a table of rectangles. BuildOutlineMask is first
 * compared with hand-computed pixels, then with a slow reference that stamps one square per edge
 * pixel, over several shapes and thicknesses. GroupOverlapMask is given a reference image and
 * positioned entries before build writes the mask and its centre. Pixels are 32-bit values with
 * alpha in the top byte, and most checks depend on that byte.
 */
#include "effects/alpha_masks.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using effects_test::makeImage;
using effects_test::pixelAt;

namespace {

// Serves both as an opaque source pixel and as the exact value expected in a marked outline pixel,
// so outline checks compare the whole pixel and not just its alpha.
constexpr std::uint32_t kBlack = 0xFF000000u;

// A 4 × 4 image whose only non-transparent pixel is (2, 1) with alpha 10.
boost::intrusive_ptr<Kit::MemoryImage> onePixel() {
    std::vector<std::uint32_t> bits(16, 0);
    bits[1 * 4 + 2] = 0x0AFFFFFFu;
    return makeImage(4, 4, bits);
}

} // namespace

// The test rectangle is relative to the cel's origin, and the cel is a rectangle within the image.
// With the cel at (2, 1), test position (0, 0) reads image pixel (2, 1). With the cel at (-3, -3),
// the same pixel is reached from test position (5, 4), so parts outside the image must be skipped
// without losing the part inside. The comparison is strict: alpha 10 passes threshold 9 but not
// 10.
TEST(IsOpaqueAt, Cases) {
    auto image = onePixel();
    struct Case {
        const char* name;
        Kit::Rect cel;
        Kit::Rect test;
        bool alphaTest;
        int threshold;
        bool expected;
    };
    const Case cases[] = {
        {"outside the cel, no alpha test", {0, 0, 4, 4}, {10, 10, 2, 2}, false, 0, false},
        {"touching, no alpha test", {0, 0, 4, 4}, {3, 3, 5, 5}, false, 0, true},
        {"alpha equal to the threshold", {0, 0, 4, 4}, {0, 0, 4, 4}, true, 10, false},
        {"alpha above the threshold", {0, 0, 4, 4}, {0, 0, 4, 4}, true, 9, true},
        {"rectangle beside the pixel", {0, 0, 4, 4}, {0, 0, 2, 4}, true, 0, false},
        {"cel offset in the image", {2, 1, 2, 2}, {0, 0, 1, 1}, true, 0, true},
        {"cel reaching past the image", {2, 2, 50, 50}, {0, 0, 50, 50}, true, 0, false},
        {"cel wholly outside the image", {100, 100, 8, 8}, {0, 0, 8, 8}, true, 0, false},
        {"negative cel position", {-3, -3, 8, 8}, {0, 0, 8, 8}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOpaqueAt(image.get(), c.cel, c.test, c.alphaTest, c.threshold), c.expected);
    }
    // A null image gives false even without the alpha test, where these same overlapping
    // rectangles would otherwise give true.
    EXPECT_FALSE(IsOpaqueAt(nullptr, {0, 0, 4, 4}, {0, 0, 4, 4}, false, 0));
}

// The mask grows by the thickness on all four sides: 3 + 2 * 2 = 7 wide and 2 + 2 * 2 = 6 high.
TEST(OutlineMask, TransparentSourceGivesTransparentBiggerMask) {
    auto source = makeImage(3, 2, 0u);
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    BuildOutlineMask(source.get(), dest.get(), 2);
    ASSERT_EQ(dest->mWidth, 7);
    ASSERT_EQ(dest->mHeight, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(pixelAt(*dest, x, y), 0u);
}

// The last column and row stay empty because the furthest edge pixel, at 3, fills only 3 and 4 of
// the indices 0 to 5. The hole at (2, 2) remains because only source pixels (1, 1) to (2, 2) could
// cover it, and all four are inner ones.
TEST(OutlineMask, OpaqueSquareMarksItsBorderBand) {
    auto source = makeImage(4, 4, kBlack);
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    BuildOutlineMask(source.get(), dest.get(), 1);
    ASSERT_EQ(dest->mWidth, 6);
    // Border pixels are edges, the four inner ones are not: each edge pixel (x, y) fills
    // destination columns x..x+1 and rows y..y+1.
    const char* expected[] = {
        "#####.", "#####.", "##.##.", "#####.", "#####.", "......",
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(pixelAt(*dest, x, y), expected[y][x] == '#' ? kBlack : 0u);
        }
}

TEST(OutlineMask, BothSidesOfATransparencyBorderCount) {
    // A 5 × 1 row: transparent, opaque, transparent ... inner pixels differ from neighbours.
    auto source =
        makeImage(5, 3, std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, kBlack, 0, 0, 0, 0, 0, 0, 0, 0});
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    BuildOutlineMask(source.get(), dest.get(), 1);
    // Edges: (1,1) itself and its transparent inner neighbours (2,1); (0,1),(1,0),(1,2) lie on
    // the border and are transparent, so they do not count.
    EXPECT_EQ(pixelAt(*dest, 1, 1), kBlack);
    EXPECT_EQ(pixelAt(*dest, 3, 2), kBlack); // from (2, 1)
    EXPECT_EQ(pixelAt(*dest, 0, 0), 0u);
    // Only source columns 3 and 4 could fill this pixel. Neither holds an edge, since (3, 1) and
    // its four neighbours are all transparent.
    EXPECT_EQ(pixelAt(*dest, 4, 1), 0u);
}

TEST(OutlineMask, ThicknessFromDataIsBounded) {
    auto source = makeImage(2, 2, kBlack);
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    BuildOutlineMask(source.get(), dest.get(), 1000000);
    EXPECT_EQ(dest->mWidth, 2 + 2 * kMaxOutlineThickness);
    // A negative thickness acts as 0, so the mask returns to the source size even though dest
    // still holds the larger result. Every source pixel is an edge here, but a square of side 0
    // marks nothing.
    BuildOutlineMask(source.get(), dest.get(), -5);
    EXPECT_EQ(dest->mWidth, 2);
    EXPECT_EQ(pixelAt(*dest, 0, 0), 0u);
}

namespace {

// The outline in its plain form, kept as the reference: a 2t × 2t square stamped at every
// edge pixel of the source, t already within the limits.
std::vector<std::uint32_t> referenceOutline(const std::vector<std::uint32_t>& in, int w, int h, int t) {
    const int outWidth = w + 2 * t;
    // The furthest stamped column is (w - 1) + (2t - 1) = w + 2t - 2, and rows behave likewise, so
    // no stamp leaves the buffer. The cast makes the product size_t arithmetic instead of int.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * (h + 2 * t), 0u);
    auto opaque = [&](int x, int y) { return (in[static_cast<std::size_t>(y) * w + x] >> 24) != 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool o = opaque(x, y);
            // Border pixels have to be told apart first, because the neighbour lookups below would
            // read outside the image for them. They count as edges when opaque, whatever their
            // neighbours are.
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool edge = border ? o
                                     : (opaque(x - 1, y) != o || opaque(x, y - 1) != o ||
                                        opaque(x + 1, y) != o || opaque(x, y + 1) != o);
            if (!edge) continue;
            for (int dy = 0; dy < 2 * t; ++dy)
                for (int dx = 0; dx < 2 * t; ++dx)
                    out[static_cast<std::size_t>(y + dy) * outWidth + x + dx] = kBlack;
        }
    return out;
}

// Shapes drawn as text: '#' opaque, 'a' barely opaque (alpha 1), anything else transparent.
std::vector<std::uint32_t> shapeBits(const std::vector<const char*>& rows) {
    std::vector<std::uint32_t> bits;
    for (const char* row : rows)
        for (const char* c = row; *c != 0; ++c)
            bits.push_back(*c == '#' ? kBlack : *c == 'a' ? 0x01FFFFFFu : 0u);
    return bits;
}

} // namespace

TEST(OutlineMask, EqualsTheSquarePerEdgePixelForm) {
    struct Shape {
        const char* name;
        std::vector<const char*> rows;
    };
    // Pseudo-random speckle: edges everywhere, squares overlapping in every way.
    std::vector<std::string> speckleRows(9, std::string(13, '.'));
    // The fixed seed and the wrapping unsigned arithmetic give the same pattern on every run, so a
    // failure can be reproduced.
    unsigned seed = 12345;
    for (std::string& row : speckleRows)
        for (char& c : row) {
            seed = seed * 1103515245u + 12345u;
            c = (seed >> 16) % 3 == 0 ? '#' : '.';
        }
    // These pointers refer to the strings in speckleRows, which must stay alive and unchanged
    // while the shapes are in use.
    std::vector<const char*> speckle;
    for (const std::string& row : speckleRows)
        speckle.push_back(row.c_str());
    const Shape shapes[] = {
        {"one pixel", {"#"}},
        {"single row", {".##.#...#"}},
        {"single column", {"#", ".", "#", "#"}},
        {"filled block", {"####", "####", "####"}},
        {"ring with a hole", {".....", ".###.", ".#.#.", ".###.", "....."}},
        {"diagonal, faint alpha", {"a....", ".a...", "..#..", "...a.", "....#"}},
        {"opaque corners only", {"#...#", ".....", ".....", "#...#"}},
        {"transparent", {"...", "..."}},
        {"speckle", speckle},
    };
    for (const Shape& shape : shapes) {
        const int w = static_cast<int>(std::string(shape.rows.front()).size());
        const int h = static_cast<int>(shape.rows.size());
        const std::vector<std::uint32_t> bits = shapeBits(shape.rows);
        auto source = makeImage(w, h, bits);
        // Thickness 0 must give an unmarked mask of the source size. The larger values make
        // squares wider than the shapes themselves, so stamps from distant edges merge.
        for (int t : {0, 1, 2, 3, 5, 8, kMaxOutlineThickness}) {
            SCOPED_TRACE(testing::Message() << shape.name << ", thickness " << t);
            boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
            BuildOutlineMask(source.get(), dest.get(), t);
            // A wrong size ends the test here, before the loops below use these dimensions to
            // index the expected pixels.
            ASSERT_EQ(dest->mWidth, w + 2 * t);
            ASSERT_EQ(dest->mHeight, h + 2 * t);
            const std::vector<std::uint32_t> expected = referenceOutline(bits, w, h, t);
            // Mismatches are counted so that a broken mask gives one failure per shape and
            // thickness instead of one per pixel.
            int differing = 0;
            for (int y = 0; y < dest->mHeight; ++y)
                for (int x = 0; x < dest->mWidth; ++x)
                    differing +=
                        pixelAt(*dest, x, y) != expected[static_cast<std::size_t>(y) * dest->mWidth + x];
            EXPECT_EQ(differing, 0);
        }
    }
}

// The mask covers the union of all pieces: x from 10 to 17 and y from 10 to 14, ends excluded,
// hence 7 × 4. The reference fills mask columns 0 to 3 and the first entry columns 2 to 5, so they
// share columns 2 and 3. The faint entry lies wholly over the reference, at columns 0 and 1 of
// rows 2 and 3, and would show there if its alpha counted.
TEST(GroupOverlap, OpaqueWhereReferenceAndAPieceOverlap) {
    GroupOverlapMask mask;
    mask.setReference(makeImage(4, 4, kBlack), 10, 10);
    mask.addEntry(makeImage(4, 4, kBlack), 12, 10);
    mask.addEntry(makeImage(4, 4, kBlack), 13, 10);      // overlaps the other entry: still 1
    mask.addEntry(makeImage(2, 2, 0x50000000u), 10, 12); // alpha 80: not counted
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    Kit::Point centre;
    ASSERT_TRUE(mask.build(dest.get(), centre));
    EXPECT_EQ(dest->mWidth, 7);
    EXPECT_EQ(dest->mHeight, 4);
    EXPECT_EQ(centre, Kit::Point(13, 12)); // ((10 + 17) / 2, (10 + 14) / 2)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool overlap = x >= 2 && x < 4;
            EXPECT_EQ(pixelAt(*dest, x, y) >> 24, overlap ? 0xFFu : 0u);
        }
}

TEST(GroupOverlap, ApartPiecesGiveATransparentMask) {
    GroupOverlapMask mask;
    mask.setReference(makeImage(2, 2, kBlack), 0, 0);
    mask.addEntry(makeImage(2, 2, kBlack), 5, 5);
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    Kit::Point centre;
    // Having no overlap is still a successful build that gives a fully transparent mask. Only the
    // group with neither reference nor entries, at the end, makes build return false.
    ASSERT_TRUE(mask.build(dest.get(), centre));
    for (int y = 0; y < dest->mHeight; ++y)
        for (int x = 0; x < dest->mWidth; ++x)
            EXPECT_EQ(pixelAt(*dest, x, y) >> 24, 0u);
    GroupOverlapMask empty;
    EXPECT_FALSE(empty.build(dest.get(), centre));
}
