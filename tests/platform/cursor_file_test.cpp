/*
 * Builds small cursor files in memory, byte by byte, and checks what DecodeCursorFile makes of
 * them: size, hot spot and 0xAARRGGBB pixels on success, an unchanged width on refusal. A CurImage
 * holds the parts of one image, and MakeCur puts them behind a directory with a single entry. The
 * tests vary the CurImage or patch the finished bytes. MakeCur checks nothing, so bad files come
 * out of the same path as good ones.
 */
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Appends the low 16 bits of v, low byte first whatever the host's byte order; higher bits are
// dropped.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A ".cur" file with one image: directory, BITMAPINFOHEADER, colour table, colour rows and AND
// rows (both bottom-up, as given here).
struct CurImage {
    int width = 32;
    int height = 32;
    int bits = 1;
    std::uint32_t colorsUsed = 0;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> colorRows;
    std::vector<std::uint8_t> andRows;
};

std::vector<std::uint8_t> MakeCur(const CurImage& img, int hotX, int hotY, std::uint16_t type = 2) {
    std::vector<std::uint8_t> image;
    Put32(image, 40);
    Put32(image, static_cast<std::uint32_t>(img.width));
    // The header's height counts colour rows and AND rows together, so a 32-row image writes 64.
    Put32(image, static_cast<std::uint32_t>(img.height * 2));
    Put16(image, 1);
    Put16(image, static_cast<unsigned>(img.bits));
    Put32(image, img.compression);
    // Image size and the two resolutions, left at zero.
    for (int i = 0; i < 3; ++i)
        Put32(image, 0);
    Put32(image, img.colorsUsed);
    Put32(image, 0);
    for (std::uint32_t c : img.palette)
        Put32(image, c);
    image.insert(image.end(), img.colorRows.begin(), img.colorRows.end());
    image.insert(image.end(), img.andRows.begin(), img.andRows.end());

    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, type);
    Put16(file, 1);
    // The directory has one byte per dimension: a width of 300 is stored here as 44, while the
    // image header keeps 300.
    file.push_back(static_cast<std::uint8_t>(img.width));
    file.push_back(static_cast<std::uint8_t>(img.height));
    file.push_back(0);
    file.push_back(0);
    // In a type 1 file (an icon) these two fields do not hold a hot spot, so the same bytes must
    // then decode to (0, 0).
    Put16(file, static_cast<unsigned>(hotX));
    Put16(file, static_cast<unsigned>(hotY));
    Put32(file, static_cast<std::uint32_t>(image.size()));
    // The image starts right after the 6-byte directory header and its one 16-byte entry.
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// 32×32 one-bit cursor: only the top-left pixel is opaque white; everything else transparent.
CurImage MonochromeCorner() {
    CurImage img;
    img.palette = {0x000000, 0xFFFFFF};
    // 32 one-bit pixels fill 4 bytes, which is already the multiple of four that rows are padded
    // to.
    img.colorRows.assign(32 * 4, 0);
    img.andRows.assign(32 * 4, 0xFF);
    // The high bit is the leftmost pixel: 0x80 gives it palette index 1, white, and 0x7F below
    // clears its AND bit alone, which makes it opaque.
    img.colorRows[31 * 4] = 0x80; // top row is stored last
    img.andRows[31 * 4] = 0x7F;
    return img;
}

TEST(CursorFile, MonochromeCursorWithHotSpot) {
    CursorShape shape;
    ASSERT_TRUE(DecodeCursorFile(MakeCur(MonochromeCorner(), 5, 6), shape));
    EXPECT_EQ(shape.width, 32);
    EXPECT_EQ(shape.height, 32);
    EXPECT_EQ(shape.hotSpot, (Point{5, 6}));
    ASSERT_EQ(shape.pixels.size(), 32u * 32u);
    EXPECT_EQ(shape.pixels[0], 0xFFFFFFFFu);
    for (std::size_t i = 1; i < shape.pixels.size(); ++i)
        ASSERT_EQ(shape.pixels[i], 0u) << i;
}

TEST(CursorFile, TrueColourWithAlphaKeepsItsAlpha) {
    CurImage img;
    img.width = 2;
    img.height = 2;
    img.bits = 32;
    // Bottom row first: (0,1) (1,1), then (0,0) (1,0); bytes are B, G, R, A.
    img.colorRows = {0x01, 0x02, 0x03, 0x80, 0x00, 0x00, 0x00, 0x00, //
                     0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x40};
    // Two mask bits still take a 4-byte row. With the mask all zero, the transparency expected
    // below can only come from the alpha bytes.
    img.andRows.assign(2 * 4, 0);
    CursorShape shape;
    ASSERT_TRUE(DecodeCursorFile(MakeCur(img, 1, 1), shape));
    EXPECT_EQ(shape.pixels, (std::vector<std::uint32_t>{0xFF302010u, 0x40FFFFFFu, 0x80030201u, 0x00000000u}));
}

TEST(CursorFile, IconWithoutHotSpotAndOutOfRangeHotSpot) {
    CursorShape shape;
    ASSERT_TRUE(DecodeCursorFile(MakeCur(MonochromeCorner(), 5, 6, 1), shape));
    EXPECT_EQ(shape.hotSpot, (Point{0, 0}));
    // 40 lies outside the 32 columns. The whole hot spot falls back to (0, 0), although the 2
    // would fit.
    ASSERT_TRUE(DecodeCursorFile(MakeCur(MonochromeCorner(), 40, 2), shape));
    EXPECT_EQ(shape.hotSpot, (Point{0, 0}));
}

TEST(CursorFile, MalformedFilesAreRefusedAndLeaveTheShape) {
    const std::vector<std::uint8_t> good = MakeCur(MonochromeCorner(), 1, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The missing byte is the last one of the AND rows, so a cut in the mask alone is enough for
    // refusal.
    cases.push_back({"truncated image", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"directory only", std::vector<std::uint8_t>(good.begin(), good.begin() + 22)});
    {
        auto b = good;
        b[2] = 3; // not a cursor or icon
        cases.push_back({"wrong type", b});
    }
    {
        auto b = good;
        b[4] = 0;
        cases.push_back({"no images", b});
    }
    {
        auto b = good;
        b[18] = 0xFF; // offset far past the end
        cases.push_back({"offset past the end", b});
    }
    CurImage img = MonochromeCorner();
    img.width = 0;
    cases.push_back({"zero width", MakeCur(img, 0, 0)});
    img = MonochromeCorner();
    img.width = 300;
    cases.push_back({"too wide", MakeCur(img, 0, 0)});
    img = MonochromeCorner();
    img.compression = 1;
    cases.push_back({"compressed", MakeCur(img, 0, 0)});
    img = MonochromeCorner();
    img.bits = 16;
    cases.push_back({"16 bits", MakeCur(img, 0, 0)});
    img = MonochromeCorner();
    // The corner pixel uses index 1, but the table now ends after entry 0. The palette shrinks
    // with the count so that the rows still start where the header implies.
    img.colorsUsed = 1;
    img.palette = {0};
    cases.push_back({"colour index past the table", MakeCur(img, 0, 0)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorShape shape;
        // A marker: a refused decode that wrote the width would replace the 7.
        shape.width = 7;
        EXPECT_FALSE(DecodeCursorFile(c.bytes, shape));
        EXPECT_EQ(shape.width, 7);
    }
}

} // namespace
} // namespace platform
