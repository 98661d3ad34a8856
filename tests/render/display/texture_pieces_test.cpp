/*
 * Checks how an image is spread over a grid of texture pieces: which piece sizes the limits allow,
 * how the grid and its texture coordinates follow from them, which part of a piece serves an image
 * position, and how pixels are copied and converted into a piece. The size and grid calls read
 * process-wide limits instead of taking them as parameters, so their tests put a ScopedLimits in
 * place first. The copy tests set no limits, since source, offset, size and row pitch are all
 * passed in.
 */
#include "render/display/d3d_interface.h"
#include "render/display/texture_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Kit::D3DInterface;
using Kit::TextureData;
using Kit::TextureLimits;

// Sets the process-wide texture limits for one test and puts the old ones back.
class ScopedLimits {
public:
    // The old limits are copied in the initialiser, before the body overwrites them; a copy taken
    // after the assignment would save the new values.
    explicit ScopedLimits(const TextureLimits& limits) : mSaved(Kit::GetTextureLimits()) {
        Kit::GetTextureLimits() = limits;
    }
    ~ScopedLimits() { Kit::GetTextureLimits() = mSaved; }

private:
    TextureLimits mSaved;
};

TextureLimits DeviceLimits() {
    TextureLimits l;
    l.mMinWidth = l.mMinHeight = 1;
    l.mMaxWidth = l.mMaxHeight = 2048;
    l.mMaxAspect = 8;
    return l;
}

TEST(TexturePieces, BestDimensions) {
    struct Case {
        const char* name;
        TextureLimits limits;
        bool pow2;
        int w, h, bestW, bestH;
    };
    TextureLimits small = DeviceLimits();
    small.mMaxWidth = small.mMaxHeight = 64;
    const TextureLimits before; // every limit 64, aspect 1
    const Case cases[] = {
        {"fits as it is", DeviceLimits(), false, 100, 50, 100, 50},
        {"wide strip: height doubles until 8 x height reaches the width", DeviceLimits(), false, 2048, 100,
         2048, 400},
        {"tall strip: width doubles", DeviceLimits(), false, 3, 64, 12, 64},
        {"capped at the maximum", DeviceLimits(), false, 5000, 3000, 2048, 2048},
        {"power of two rounds up below the maximum", small, true, 36, 50, 64, 64},
        {"power of two of 1", small, true, 1, 1, 1, 1},
        {"before initialisation: 64 square", before, false, 10, 100, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLimits scoped(c.limits);
        // The call overwrites both arguments with the result, so it gets copies. For 2048 × 100
        // the height goes 100, 200, 400, because 8 × 200 = 1600 is still below 2048 and 8 × 400 =
        // 3200 is not.
        int w = c.w, h = c.h;
        D3DInterface::GetBestTextureDimensions(w, h, c.pow2);
        EXPECT_EQ(w, c.bestW);
        EXPECT_EQ(h, c.bestH);
    }
    // Zero still gives a usable size of 1.
    EXPECT_EQ(Kit::NextPowerOfTwo(0), 1);
    EXPECT_EQ(Kit::NextPowerOfTwo(65), 128);
}

TEST(TexturePieces, GridOfOnePiece) {
    ScopedLimits scoped(DeviceLimits());
    TextureData data;
    D3DInterface::CreateTextureDimensions(data, 100, 50, false);
    EXPECT_EQ(data.mPiecesAcross, 1);
    EXPECT_EQ(data.mPiecesDown, 1);
    EXPECT_EQ(data.mPieces[0].mWidth, 100);
    EXPECT_EQ(data.mPieces[0].mHeight, 50);
    EXPECT_FLOAT_EQ(data.mMaxU, 1);
    EXPECT_FLOAT_EQ(data.mMaxV, 1);
}

TEST(TexturePieces, GridWithPowerOfTwoPieces) {
    TextureLimits limits = DeviceLimits();
    limits.mMaxWidth = limits.mMaxHeight = 64;
    limits.mPowerOfTwo = true;
    ScopedLimits scoped(limits);
    TextureData data;
    D3DInterface::CreateTextureDimensions(data, 100, 50, true);
    EXPECT_EQ(data.mPieceWidth, 64);
    EXPECT_EQ(data.mPieceHeight, 64);
    EXPECT_EQ(data.mPiecesAcross, 2);
    EXPECT_EQ(data.mPiecesDown, 1);
    // The right column's 36 × 64 rounds up to 64 × 64 as well.
    EXPECT_EQ(data.mPieces[1].mWidth, 64);
    EXPECT_EQ(data.mPieces[1].mHeight, 64);
    // The coordinates count in pieces, not in the whole image: 100 / 64 = 1.5625 across and 50 /
    // 64 = 0.78125 down.
    EXPECT_FLOAT_EQ(data.mMaxU, 1.5625f);
    EXPECT_FLOAT_EQ(data.mMaxV, 0.78125f);

    // Without the power-of-two rule the last column and row are as small as the image allows.
    limits.mPowerOfTwo = false;
    limits.mMaxWidth = limits.mMaxHeight = 40;
    limits.mMaxAspect = 65536;
    // This nests inside the first ScopedLimits and saves its 64-texel limits. Destruction runs in
    // reverse order, so the limits from before the test come back last.
    ScopedLimits narrow(limits);
    TextureData grid;
    D3DInterface::CreateTextureDimensions(grid, 100, 50, false);
    EXPECT_EQ(grid.mPiecesAcross, 3);
    EXPECT_EQ(grid.mPiecesDown, 2);
    // Piece takes the column first, then the row. Two full columns leave 100 - 2 × 40 = 20 texels,
    // and one full row leaves 50 - 40 = 10.
    EXPECT_EQ(grid.Piece(2, 0).mWidth, 20);
    EXPECT_EQ(grid.Piece(2, 0).mHeight, 40);
    EXPECT_EQ(grid.Piece(0, 1).mWidth, 40);
    EXPECT_EQ(grid.Piece(0, 1).mHeight, 10);
    EXPECT_EQ(grid.Piece(2, 1).mWidth, 20); // the corner
    EXPECT_EQ(grid.Piece(2, 1).mHeight, 10);
}

TEST(TexturePieces, SegmentsAreCutAtPieceEdges) {
    TextureLimits limits = DeviceLimits();
    limits.mMaxWidth = limits.mMaxHeight = 40;
    ScopedLimits scoped(limits);
    TextureData data;
    D3DInterface::CreateTextureDimensions(data, 100, 50, false);
    data.mWidth = 100;
    data.mHeight = 50;
    int w = 100, h = 50;
    float u0, v0, u1, v1;
    // w and h go in as the wanted size and come back as what this one piece can supply, so a
    // caller has to ask again for the remainder.
    D3DInterface::GetTexture(&data, 30, 35, w, h, u0, v0, u1, v1);
    EXPECT_EQ(w, 10); // up to x 40
    EXPECT_EQ(h, 5);  // up to y 40
    EXPECT_FLOAT_EQ(u0, 30.0f / 40);
    EXPECT_FLOAT_EQ(v1, 1.0f);
    // In the corner piece (20 × 10) the coordinates are its own.
    w = 100, h = 100;
    // The corner piece starts at (80, 40), so (85, 45) is (5, 5) inside it, leaving 20 - 5 = 15
    // across and 10 - 5 = 5 down.
    D3DInterface::GetTexture(&data, 85, 45, w, h, u0, v0, u1, v1);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 5);
    EXPECT_FLOAT_EQ(u0, 5.0f / 20);
    EXPECT_FLOAT_EQ(v0, 5.0f / 10);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    // Outside the image there is no segment.
    w = h = 10;
    // Valid columns are 0 to 99, so x 100 is the first one outside.
    EXPECT_EQ(D3DInterface::GetTexture(&data, 100, 0, w, h, u0, v0, u1, v1), nullptr);
    EXPECT_EQ(w, 0);
}

TEST(TexturePieces, CopyRepeatsTheEdgeTexels) {
    // A 3 × 2 image copied into a 4 × 4 piece: one repeated column and one repeated row; the
    // rest of the piece stays untouched.
    const std::uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    Kit::PieceSource source;
    source.mBits = pixels;
    source.mWidth = 3;
    source.mHeight = 2;
    std::vector<std::uint32_t> piece(16, 0xEEEEEEEEu);
    // The last argument is the row pitch in bytes, not texels: 4 texels × 4 bytes = 16.
    Kit::CopyImageToPiece(source, 0, 0, 4, 4, Kit::kTextureFormatArgb8888, piece.data(), 16);
    const std::vector<std::uint32_t> expected = {
        1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu};
    EXPECT_EQ(piece, expected);

    // From a colour table, at an offset: the piece from (2, 1) holds pixel 6's colour.
    const std::uint32_t palette[256] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u};
    const std::uint8_t indices[6] = {0, 1, 2, 2, 1, 0};
    Kit::PieceSource indexed;
    indexed.mPalette = palette;
    indexed.mIndices = indices;
    indexed.mWidth = 3;
    indexed.mHeight = 2;
    std::vector<std::uint32_t> corner(4, 0);
    // Column 2 of row 1 is indices[1 × 3 + 2] = 0, which selects 0xFF000000. It is the only image
    // pixel in this piece; the other three texels are its repeats to the right and below.
    Kit::CopyImageToPiece(indexed, 2, 1, 2, 2, Kit::kTextureFormatArgb8888, corner.data(), 8);
    EXPECT_EQ(corner, (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}));
}

TEST(TexturePieces, SixteenBitTexels) {
    // Each channel keeps its top four bits: 80, FF, 80, 40 become 8, F, 8, 4.
    EXPECT_EQ(Kit::ToArgb4444(0x80FF8040u), 0x8F84);
    EXPECT_EQ(Kit::ToRgb565(0xFFFFFFFFu), 0xFFFF);
    // Red F8 fills its five bits, green FC its six, and blue 08 leaves just the lowest bit: 0xF800
    // + 0x07E0 + 0x0001. Alpha is dropped.
    EXPECT_EQ(Kit::ToRgb565(0x00F8FC08u), 0xFFE1);
    const std::uint32_t pixels[2] = {0xFFFF0000u, 0xFF00FF00u};
    Kit::PieceSource source;
    source.mBits = pixels;
    source.mWidth = 2;
    source.mHeight = 1;
    std::uint16_t piece[4] = {};
    Kit::CopyImageToPiece(source, 0, 0, 2, 2, Kit::kTextureFormatRgb565, piece, 4);
    EXPECT_EQ(piece[0], 0xF800);
    EXPECT_EQ(piece[1], 0x07E0);
    EXPECT_EQ(piece[2], 0xF800); // the repeated row
}

} // namespace
