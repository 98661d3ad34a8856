// The span fillers of the two 16-bit formats, 5-6-5 (entries 0x40-0x5F) and 5-5-5 (0x60-0x7F).

#include "test_support.h"

#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace swtri_test;

constexpr int k565 = 0x40;
constexpr int k555 = 0x60;
// Offsets within a group.
constexpr int kTex = 0x10;
constexpr int kTexBilinear = 0x11;
constexpr int kTexModulated = 0x12;
constexpr int kTexBlend = 0x18;
constexpr int kTexBlendBilinear = 0x19;
constexpr int kTexBlendModulated = 0x1A;

class SWTri16 : public ::testing::Test {
protected:
    void SetUp() override { SWTri_InitDrawFuncs(); }
};

// One pixel from a 1×1 texture holding texel, drawn over dst.
std::uint16_t TexturedPixel16(int index, std::uint32_t texel, std::uint16_t dst, SWTri_ColorARGB color = {}) {
    Canvas16 canvas(1, 1, dst);
    Texture tex(1, 1, texel);
    DrawOne(index, canvas, 0, 0, &tex.info, color, 0, 0, 0, 0);
    return canvas.At(0, 0);
}

std::uint16_t VertexPixel16(int index, std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b,
                            std::uint16_t dst) {
    Canvas16 canvas(1, 1, dst);
    DrawOne(index, canvas, 0, 0, nullptr, {}, a, r, g, b);
    return canvas.At(0, 0);
}

TEST_F(SWTri16, FillRuleIsTheSharedWalk) {
    for (int group : {k565, k555}) {
        for (const FillRuleCase& c : kFillRule) {
            SCOPED_TRACE(std::string(c.name) + " group " + std::to_string(group));
            Canvas16 canvas(6, 6, 0);
            DrawEntry(group + SWTri_VertexColors, canvas, WithColor(Vtx(c.v[0][0], c.v[0][1]), 0xFFFFFFFF),
                      WithColor(Vtx(c.v[1][0], c.v[1][1]), 0xFFFFFFFF),
                      WithColor(Vtx(c.v[2][0], c.v[2][1]), 0xFFFFFFFF));
            EXPECT_EQ(Coverage(canvas, std::uint16_t{0}), c.expected);
        }
    }
}

TEST_F(SWTri16, PointBlendSamples) {
    struct Case {
        const char* name;
        int offset;
        std::uint32_t texel;
        std::uint16_t dst565, out565, dst555, out555;
        SWTri_ColorARGB color;
    };
    const Case cases[] = {
        {"alpha 128 red, k = 15", kTexBlend, 0x80FF0000u, 0x001F, 0x780E, 0x001F, 0x3C0E, {}},
        {"alpha 8 leaves the pixel", kTexBlend, 0x08FFFFFFu, 0x1234, 0x1234, 0x1234, 0x1234, {}},
        {"black alpha 9, k = 30", kTexBlend, 0x09000000u, 0xFFFF, 0xEF7D, 0x7FFF, 0x77BD, {}},
        {"alpha 240 replaces", kTexBlend, 0xF0123456u, 0xFFFF, 0x11AA, 0x7FFF, 0x08CA, {}},
        {"alpha 239 still blends, k = 2", kTexBlend, 0xEF000000u, 0xFFFF, 0x0861, 0x7FFF, 0x0421, {}},
        {"colour alpha 0 is not skipped: k = 31", kTexBlendModulated, 0xFFFFFFFFu, 0xFFFF, 0xF7BE, 0x7FFF,
         0x7BDE, Argb(0x00FFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TexturedPixel16(k565 + c.offset, c.texel, c.dst565, c.color), c.out565);
        EXPECT_EQ(TexturedPixel16(k555 + c.offset, c.texel, c.dst555, c.color), c.out555);
    }
}

TEST_F(SWTri16, OpaqueTextureSamples) {
    // The plain routines ignore the texel alpha.
    EXPECT_EQ(TexturedPixel16(k565 + kTex, 0x00FFFFFFu, 0), 0xFFFF);
    EXPECT_EQ(TexturedPixel16(k555 + kTex, 0x00FFFFFFu, 0), 0x7FFF);
    EXPECT_EQ(TexturedPixel16(k565 + kTex, 0xFFFF8040u, 0), 0xFC08);
    EXPECT_EQ(TexturedPixel16(k555 + kTex, 0xFFFF8040u, 0), 0x7E08);
    // Drawing alpha 241 writes the modulated colour; 240 blends with A = 239, k = 2; 0 still
    // scales the destination by k = 31.
    EXPECT_EQ(TexturedPixel16(k565 + kTexModulated, 0xFFFFFFFFu, 0x0000, Argb(0xF1FFFFFF)), 0xFFFF);
    EXPECT_EQ(TexturedPixel16(k565 + kTexModulated, 0xFF000000u, 0xFFFF, Argb(0xF0FFFFFF)), 0x0861);
    EXPECT_EQ(TexturedPixel16(k565 + kTexModulated, 0xFFFFFFFFu, 0xFFFF, Argb(0x00FFFFFF)), 0xF7BE);
    EXPECT_EQ(TexturedPixel16(k555 + kTexModulated, 0xFFFFFFFFu, 0x7FFF, Argb(0x00FFFFFF)), 0x7BDE);
    // A point fetch outside the texture is 0, written as 0x0000 by the plain routine.
    Canvas16 canvas(1, 1, 0xFFFF);
    Texture tex(1, 1, 0xFFFFFFFFu);
    DrawOne(k565 + kTex, canvas, 0, 0, &tex.info, {}, 0, 0, 0, 0, 0.5, 1.5);
    EXPECT_EQ(canvas.At(0, 0), 0x0000);
}

TEST_F(SWTri16, UntexturedThresholds) {
    // White vertex colour over black; 16.16 alpha compared unsigned.
    const std::int32_t white = 255 << 16;
    EXPECT_EQ(VertexPixel16(k565 + SWTri_VertexColors, 0x00F00001, white, white, white, 0x0000), 0xFFFF);
    // 240: (255 × 240) >> 8 = 239 per channel (29, 59, 29) plus the destination × k = 1,
    // which keeps green 63 → 1.
    EXPECT_EQ(VertexPixel16(k565 + SWTri_VertexColors, 0x00F00000, white, white, white, 0xFFFF), 0xEF9D);
    // 8 over black: (255 × 8) >> 8 = 7 → red 0, green 1, blue 0.
    EXPECT_EQ(VertexPixel16(k565 + SWTri_VertexColors, 0x00080001, white, white, white, 0x0000), 0x0020);
    EXPECT_EQ(VertexPixel16(k565 + SWTri_VertexColors, 0x00080000, white, white, white, 0x1234), 0x1234);
    EXPECT_EQ(VertexPixel16(k555 + SWTri_VertexColors, -1, white, 0, 0, 0x0000), 0x7C00);
    // The opaque branch packs straight from the 16.16 channels.
    EXPECT_EQ(
        VertexPixel16(k555 + SWTri_VertexColors, 0x00FF0000, 0x00FFFFFF, 0x0080FFFF, 0x0007FFFF, 0x0000),
        0x7E00);
}

TEST_F(SWTri16, FilteredOpaqueWhiteComesOutPremultiplied) {
    // An opaque white texture drawn with filtering: every interior pixel's coverage lies in
    // 251..254 and is written opaque with the premultiplied colour. Texel centres half way
    // between pixel centres give four weights of 63 (252): green 251 >> 2 = 62, 0xFFDF.
    Texture tex(4, 4, 0xFFFFFFFFu);
    Canvas16 halfway(4, 4, 0x0000);
    DrawQuad(k565 + kTexBlendBilinear, halfway, 0, 0, 4, 4, 0, 0, 4, 4, &tex.info);
    EXPECT_EQ(halfway.At(1, 1), 0xFFDF);
    EXPECT_EQ(halfway.At(2, 3), 0xFFDF);
    // The first row and column fade: their missing neighbours are transparent.
    EXPECT_NE(halfway.At(1, 0), 0xFFDF);
    // Texel centres on pixel centres give 254: 253 packs to white.
    Canvas16 aligned(4, 4, 0x0000);
    DrawQuad(k565 + kTexBlendBilinear, aligned, 0, 0, 4, 4, 0.5, 0.5, 4.5, 4.5, &tex.info);
    EXPECT_EQ(aligned.Count(0xFFFF), 16);
    // The opaque filtered routine (never chosen by the polygon entry) writes the same.
    Canvas16 opaque(4, 4, 0x0000);
    DrawQuad(k565 + kTexBilinear, opaque, 0, 0, 4, 4, 0, 0, 4, 4, &tex.info);
    EXPECT_EQ(opaque.At(1, 1), 0xFFDF);
}

TEST_F(SWTri16, FilteredBlendAddsThePremultipliedColour) {
    // Alpha 128, red 200 on the pixel centre: P.a = 127, P.r = (200 × 127) >> 8 = 99, packed
    // as it is (red 12) over the destination scaled by k = (255 - 127) >> 3 = 16.
    Texture tex(1, 1, 0x80C80000u);
    Canvas16 c565(1, 1, 0x001F);
    Canvas16 c555(1, 1, 0x001F);
    DrawOne(k565 + kTexBlendBilinear, c565, 0, 0, &tex.info, {}, 0, 0, 0, 0);
    DrawOne(k555 + kTexBlendBilinear, c555, 0, 0, &tex.info, {}, 0, 0, 0, 0);
    EXPECT_EQ(c565.At(0, 0), 0x600F);
    EXPECT_EQ(c555.At(0, 0), 0x300F);
}

TEST_F(SWTri16, Bit15Of555) {
    // Bit 15 is cleared on every written pixel, and kept on a skipped one.
    EXPECT_EQ(TexturedPixel16(k555 + kTexBlend, 0x09000000u, 0x8000), 0x0000);
    EXPECT_EQ(TexturedPixel16(k555 + kTexBlend, 0xFF000000u, 0xFFFF), 0x0000);
    EXPECT_EQ(TexturedPixel16(k555 + kTexBlend, 0x08000000u, 0x8000), 0x8000);
    EXPECT_EQ(TexturedPixel16(k555 + kTex, 0xFFFFFFFFu, 0x8000), 0x7FFF);
}

TEST_F(SWTri16, OddPitchAddressesRowsHalfThePitchApart) {
    // A pitch of 9 bytes addresses rows 4 pixels (8 bytes) apart.
    Canvas16 canvas(4, 3, 0, 9);
    DrawEntry(k565 + SWTri_VertexColors, canvas, WithColor(Vtx(0, 0), 0xFFFFFFFF),
              WithColor(Vtx(2, 0), 0xFFFFFFFF), WithColor(Vtx(0, 2), 0xFFFFFFFF));
    DrawEntry(k565 + SWTri_VertexColors, canvas, WithColor(Vtx(2, 0), 0xFFFFFFFF),
              WithColor(Vtx(2, 2), 0xFFFFFFFF), WithColor(Vtx(0, 2), 0xFFFFFFFF));
    std::string bytes;
    for (std::uint8_t b : canvas.bytes)
        bytes += b == 0xFF ? '#' : '.';
    EXPECT_EQ(bytes, "####....####...............");
}

} // namespace
