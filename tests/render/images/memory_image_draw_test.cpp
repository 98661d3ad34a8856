// Software drawing on memory images: fills, lines, blits (normal, additive, colourised),
// coverage spans, stretched, rotated, matrix and triangle drawing, with the values the
// formulas give by hand.
#include "render/images/memory_image.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"

#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Kit::Color;
using Kit::MemoryImage;
using Kit::Rect;

const Color kWhite(255, 255, 255, 255);

// An image of w × h pixels all set to value; flags as given (no commit).
void Make(MemoryImage& image, int w, int h, std::uint32_t value, bool hasAlpha = true, bool hasTrans = true) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, value);
    image.SetBits(pixels.data(), w, h, false);
    image.mHasAlpha = hasAlpha;
    image.mHasTrans = hasTrans;
}

std::uint32_t At(MemoryImage& image, int x, int y) {
    return image.GetBits()[y * image.mWidth + x];
}

TEST(MemoryImageDraw, FillRect) {
    MemoryImage image;
    Make(image, 4, 4, 0x00000000u);
    image.FillRect(Rect(1, 1, 2, 2), Color(10, 20, 30, 255), 0);
    EXPECT_EQ(At(image, 1, 1), 0xFF0A141Eu);
    EXPECT_EQ(At(image, 2, 2), 0xFF0A141Eu);
    EXPECT_EQ(At(image, 0, 0), 0u);
    EXPECT_EQ(At(image, 3, 3), 0u);
    // Alpha 128 onto transparent black: alpha 128, channels c × 255 / 256.
    image.FillRect(Rect(0, 0, 1, 1), Color(200, 100, 255, 128), 1);
    EXPECT_EQ(At(image, 0, 0), 0x80C763FEu);
    image.ClearRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(At(image, 1, 1), 0u);
    EXPECT_EQ(image.GetBits()[16], MemoryImage::kGuardWord);
}

TEST(MemoryImageDraw, OverCompositionSkipsWhenNothingShows) {
    // newA = 0 would divide by zero: the destination stays.
    EXPECT_EQ(Kit::pixel::ComposeOver(0x00123456u, 255, 255, 255, 0), 0x00123456u);
    // Opaque destination: w = sa.
    EXPECT_EQ(Kit::pixel::ComposeOver(0xFF000000u, 255, 255, 255, 255), 0xFFFEFEFEu);
}

TEST(MemoryImageDraw, Lines) {
    MemoryImage image;
    Make(image, 12, 8, 0xFF000000u);
    image.DrawLine(2, 5, 9, 5, kWhite, 0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(At(image, x, 5), x >= 2 && x <= 9 ? 0xFFFFFFFFu : 0xFF000000u) << x;
    image.DrawLine(3, 4, 3, 1, Color(1, 2, 3), 0);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(At(image, 3, y), y >= 1 && y <= 4 ? 0xFF010203u : At(image, 3, y)) << y;
    EXPECT_EQ(At(image, 3, 0), 0xFF000000u);
    // An additive horizontal line is a normal fill.
    image.DrawLine(0, 7, 1, 7, Color(0, 0, 100), 1);
    EXPECT_EQ(At(image, 0, 7), 0xFF000064u);
    // An opaque white diagonal writes 254s.
    MemoryImage diag;
    Make(diag, 6, 6, 0u);
    diag.DrawLine(0, 0, 5, 5, kWhite, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(At(diag, i, i), 0xFFFEFEFEu) << i;
    EXPECT_EQ(At(diag, 1, 0), 0u);
    // Additive diagonal: channels saturate, alpha becomes 255.
    MemoryImage add;
    Make(add, 4, 4, 0x00F00010u);
    add.DrawLine(0, 0, 3, 3, Color(40, 0, 40, 255), 1);
    EXPECT_EQ(At(add, 2, 2), 0xFFFF0038u);
    // Draw mode 2 draws no diagonal.
    MemoryImage none;
    Make(none, 4, 4, 0u);
    none.DrawLine(0, 0, 3, 3, kWhite, 2);
    EXPECT_EQ(At(none, 1, 1), 0u);
}

TEST(MemoryImageDraw, AntiAliasedLines) {
    // Coverage k of every pixel, worked out by hand from the 16.16 accumulator: start at
    // frac(y0) × frac(x0) × 65536, add the slope per step, carry into the minor axis at
    // 0x10000; the main pixel gets 255 − (acc >> 8), its minor neighbour acc >> 8, and the end
    // pixel 255 − the last value. White over opaque black gives each channel (255 × k) >> 8.
    struct Covered {
        int x, y, k;
    };
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        std::vector<Covered> covered;
    };
    const Case cases[] = {
        // x-major, slope 3/7 × 65536 = 28086: acc 0, 28086, 56172, 18722 (carry), 46808, 9358
        // (carry), 37444.
        {"x-major from a whole pixel",
         0,
         0,
         7,
         3,
         {{0, 0, 255},
          {1, 0, 146},
          {1, 1, 109},
          {2, 0, 36},
          {2, 1, 219},
          {3, 1, 182},
          {3, 2, 73},
          {4, 1, 73},
          {4, 2, 182},
          {5, 2, 219},
          {5, 3, 36},
          {6, 2, 109},
          {6, 3, 146},
          {7, 3, 109}}},
        // y-major, slope 1.5 / 5 × 65536 = 19660, starting at 0.5 × 0.5 × 65536 = 16384: acc
        // 36044, 55704, 9828 (carry), 29488.
        {"y-major from a fractional start",
         0.5,
         0.5,
         2,
         5.5,
         {{0, 0, 191},
          {0, 1, 115},
          {1, 1, 140},
          {0, 2, 38},
          {1, 2, 217},
          {1, 3, 217},
          {2, 3, 38},
          {1, 4, 140},
          {2, 4, 115},
          {2, 5, 140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage image;
        Make(image, 8, 8, 0xFF000000u);
        image.DrawLineAA(c.x0, c.y0, c.x1, c.y1, kWhite, 0);
        std::vector<std::uint32_t> expected(64, 0xFF000000u);
        for (const Covered& p : c.covered)
            expected[p.y * 8 + p.x] = 0xFF000000u | ((255u * p.k) >> 8) * 0x010101u;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(At(image, x, y), expected[y * 8 + x]) << x << "," << y;
    }
    // A y-major line stepping left along column 0 leaves the pixel left of column 0 (the
    // previous row's last pixel) alone.
    MemoryImage edge;
    Make(edge, 4, 6, 0u);
    edge.DrawLineAA(0.5, 0.5, 0, 5.5, kWhite, 0);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(At(edge, 3, y), 0u) << y;
    // Additive diagonals draw nothing but still count as a change.
    MemoryImage add;
    Make(add, 4, 4, 0u);
    const std::int32_t changes = add.mChangeCount;
    add.DrawLineAA(0, 0, 3, 2, kWhite, 1);
    EXPECT_EQ(At(add, 0, 0), 0u);
    EXPECT_EQ(add.mChangeCount, changes + 1);
}

TEST(MemoryImageDraw, CoverageSpans) {
    MemoryImage image;
    Make(image, 6, 2, 0xFF000000u);
    const std::uint8_t coverage[] = {0, 255, 255, 128};
    const Kit::Span span{1, 2, 4};
    image.FillScanLinesWithCoverage(&span, 1, kWhite, 0, coverage, 2, 1, 4, 1);
    EXPECT_EQ(At(image, 2, 1), 0xFF000000u);
    // Full coverage composes with sa = 255 (255 → 254 over an opaque pixel).
    EXPECT_EQ(At(image, 3, 1), 0xFFFEFEFEu);
    EXPECT_EQ(At(image, 4, 1), 0xFFFEFEFEu);
    // sa = 255 × 129 >> 8 = 128.
    EXPECT_EQ(At(image, 5, 1), 0xFF7F7F7Fu);
}

TEST(MemoryImageDraw, NormalBlits) {
    MemoryImage source;
    Make(source, 3, 1, 0u);
    source.GetBits()[0] = 0xFF102030u;
    source.GetBits()[1] = 0x80FFFFFFu;
    source.GetBits()[2] = 0x00FFFFFFu;
    source.BitsChanged();

    // Case A: opaque destination, white: copy, compose with own alpha, skip.
    MemoryImage opaque;
    Make(opaque, 3, 1, 0xFF000000u, false, false);
    opaque.Blt(&source, 0, 0, Rect(0, 0, 3, 1), kWhite, 0);
    EXPECT_EQ(At(opaque, 0, 0), 0xFF102030u);
    EXPECT_EQ(At(opaque, 1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(At(opaque, 2, 0), 0xFF000000u);
    EXPECT_TRUE(source.mDrawn);

    // Case B: a white source onto black with mHasAlpha gives 254.
    MemoryImage white;
    Make(white, 1, 1, 0xFFFFFFFFu);
    MemoryImage black;
    Make(black, 1, 1, 0xFF000000u, true, false);
    black.Blt(&white, 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(At(black, 0, 0), 0xFFFEFEFEu);

    // Case C: colourised, sa = ca × sA / 255, channels s × c / 256.
    MemoryImage tinted;
    Make(tinted, 1, 1, 0xFF000000u, true, true);
    tinted.Blt(&white, 0, 0, Rect(0, 0, 1, 1), Color(128, 255, 0, 255), 0);
    EXPECT_EQ(At(tinted, 0, 0), 0xFF7EFD00u);

    // Draw mode 2 draws nothing and changes nothing.
    MemoryImage dest;
    Make(dest, 1, 1, 0xFF000000u);
    const std::int32_t changes = dest.mChangeCount;
    dest.Blt(&white, 0, 0, Rect(0, 0, 1, 1), kWhite, 2);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
    EXPECT_EQ(dest.mChangeCount, changes);

    // A source that is not a memory image draws nothing.
    Kit::Image bare;
    dest.Blt(&bare, 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(dest.mChangeCount, changes);

    // Rectangles reaching outside either image are cut to both.
    MemoryImage small;
    Make(small, 2, 2, 0xFF000000u, false, false);
    small.Blt(&white, -1, 1, Rect(-3, 0, 9, 9), kWhite, 0);
    EXPECT_EQ(At(small, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(small, 0, 1), 0xFF000000u);
}

TEST(MemoryImageDraw, AdditiveBlits) {
    MemoryImage source;
    Make(source, 2, 1, 0u);
    source.GetBits()[0] = 0x00204060u; // fully transparent
    source.GetBits()[1] = 0x80FF8000u;
    source.BitsChanged();
    MemoryImage dest;
    Make(dest, 2, 1, 0x40F01010u);
    source.mHasAlpha = false;
    dest.Blt(&source, 0, 0, Rect(0, 0, 2, 1), kWhite, 1);
    // Without mHasAlpha even transparent pixels add; alpha stays.
    EXPECT_EQ(At(dest, 0, 0), 0x40FF5070u);
    EXPECT_EQ(At(dest, 1, 0), 0x40FF9010u);
    Make(dest, 2, 1, 0x40F01010u);
    source.mHasAlpha = true;
    dest.Blt(&source, 0, 0, Rect(0, 0, 2, 1), kWhite, 1);
    EXPECT_EQ(At(dest, 0, 0), 0x40F01010u);
    EXPECT_EQ(At(dest, 1, 0), 0x40FF5010u);
    // Coloured: s × m × sA / 65536 with m = ca × c / 255.
    Make(dest, 2, 1, 0xFF000000u);
    dest.Blt(&source, 0, 0, Rect(0, 0, 2, 1), Color(255, 128, 0, 255), 1);
    EXPECT_EQ(At(dest, 1, 0), 0xFF7F2000u);
}

TEST(MemoryImageDraw, PaletteSourceBlitsLikeItsPixels) {
    MemoryImage a, b;
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.push_back(i % 3 == 0 ? 0u : i % 3 == 1 ? 0xFF336699u : 0x80FFEEDDu);
    a.SetBits(pixels.data(), 8, 8, true);
    b.SetBits(pixels.data(), 8, 8, true);
    ASSERT_TRUE(b.Palletize());
    for (int mode : {0, 1}) {
        for (bool opaque : {false, true}) {
            MemoryImage d1, d2;
            Make(d1, 10, 10, 0xFF204080u, !opaque, !opaque);
            Make(d2, 10, 10, 0xFF204080u, !opaque, !opaque);
            d1.Blt(&a, 1, 2, Rect(0, 0, 8, 8), kWhite, mode);
            d2.Blt(&b, 1, 2, Rect(0, 0, 8, 8), kWhite, mode);
            EXPECT_EQ(std::vector<std::uint32_t>(d1.GetBits(), d1.GetBits() + 100),
                      std::vector<std::uint32_t>(d2.GetBits(), d2.GetBits() + 100));
        }
    }
    EXPECT_NE(b.mPalette, nullptr) << "drawing from the 256-colour form keeps it";
}

TEST(MemoryImageDraw, MirroredBlitsDrawNothingOnMemoryImages) {
    MemoryImage source, dest;
    Make(source, 2, 2, 0xFFFFFFFFu);
    Make(dest, 2, 2, 0xFF000000u);
    dest.BltMirror(&source, 0, 0, Rect(0, 0, 2, 2), kWhite, 0);
    dest.StretchBltMirror(&source, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), kWhite, 0, true);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(dest, 1, 1), 0xFF000000u);
}

TEST(MemoryImageDraw, StretchClipping) {
    const Kit::StretchClip c = Kit::ClipStretch(Rect(0, 0, 20, 10), Rect(0, 0, 10, 5), Rect(5, 2, 100, 100));
    EXPECT_EQ(c.mDest, Rect(5, 2, 15, 8));
    EXPECT_EQ(c.mArea, Kit::DoubleRect(2.5, 1, 7.5, 4));
    EXPECT_TRUE(c.mAny);
    const Kit::StretchClip m =
        Kit::ClipStretchMirror(Rect(0, 0, 20, 10), Rect(0, 0, 10, 5), Rect(5, 2, 100, 100));
    EXPECT_EQ(m.mArea.mX, 0);
    EXPECT_FALSE(Kit::ClipStretch(Rect(0, 0, 20, 10), Rect(0, 0, 10, 5), Rect(30, 0, 5, 5)).mAny);
}

// A destination rectangle may hold any ints (a movie's rectangle from its file once held four
// INT_MIN): the clip, both stretches and the mirrored clip draw what lies on the image without
// an overflow, and nothing for a rectangle that misses it.
TEST(MemoryImageDraw, StretchesTakeAnyDestinationRectangle) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        Rect dest;
        bool drawn;
    } cases[] = {
        {Rect(kMin, kMin, 64, 48), false},
        {Rect(kMin, kMin, kMax, kMax), false},
        {Rect(kMin + 10, kMin + 10, kMax, kMax), true},
        {Rect(kMax, kMax, kMax, kMax), false},
        {Rect(-1'000'000'000, -1'000'000'000, kMax, kMax), true},
        {Rect(1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000), false},
        {Rect(kMin, 0, 1, 1), false},
        {Rect(-5, -5, kMax, 20), true},
        {Rect(kMin, kMin, kMin, kMin), false},
    };
    MemoryImage source;
    Make(source, 4, 4, 0xFFFFFFFFu);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dest.mX << " " << c.dest.mY << " " << c.dest.mWidth << " " << c.dest.mHeight);
        for (const Kit::StretchClip& clip :
             {Kit::ClipStretch(c.dest, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8)),
              Kit::ClipStretchMirror(c.dest, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8))}) {
            EXPECT_EQ(clip.mAny, c.drawn);
            if (!clip.mAny) continue;
            EXPECT_TRUE(std::isfinite(clip.mArea.mX) && std::isfinite(clip.mArea.mWidth));
            EXPECT_GE(clip.mArea.mX, 0.0);
            EXPECT_LE(clip.mArea.mX + clip.mArea.mWidth, 4.0 + 1e-6);
        }
        for (const bool fast : {true, false}) {
            MemoryImage dest;
            Make(dest, 8, 8, 0xFF000000u);
            dest.StretchBlt(&source, c.dest, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), kWhite, 0, fast);
            int changed = 0;
            for (int i = 0; i < 64; ++i)
                changed += dest.GetBits()[i] != 0xFF000000u;
            if (!c.drawn) {
                EXPECT_EQ(changed, 0) << fast;
            }
        }
    }
}

TEST(MemoryImageDraw, NearestStretch) {
    MemoryImage source;
    const std::uint32_t px[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    source.SetBits(px, 2, 2, true);
    MemoryImage dest;
    Make(dest, 4, 4, 0xFF000000u);
    // Alpha 1 draws nothing, alpha 2 draws.
    dest.StretchBlt(&source, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(255, 255, 255, 1), 0,
                    true);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
    dest.StretchBlt(&source, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kWhite, 0, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t s = px[(y / 2) * 2 + x / 2];
            // Opaque over opaque with w = 255: 255 → 254.
            const std::uint32_t e = Kit::pixel::ComposeOver(0xFF000000u, s, 255);
            EXPECT_EQ(At(dest, x, y), e) << x << "," << y;
        }
    // Alpha 2 draws with sa = 255 × 2 >> 8 = 1, which shows on a transparent destination.
    Make(dest, 4, 4, 0u);
    dest.StretchBlt(&source, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(255, 255, 255, 2), 0,
                    true);
    // (255 × 255 / 256 = 254, then × 255 / 256 = 253.)
    EXPECT_EQ(At(dest, 3, 3), 0x01FDFDFDu);
    // Additive white onto white stays white.
    MemoryImage whiteSrc, whiteDst;
    Make(whiteSrc, 2, 2, 0xFFFFFFFFu);
    Make(whiteDst, 4, 4, 0xFFFFFFFFu);
    whiteDst.StretchBlt(&whiteSrc, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kWhite, 1, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(whiteDst.GetBits()[i], 0xFFFFFFFFu);
}

TEST(MemoryImageDraw, FilteringStretchIgnoresColour) {
    MemoryImage source;
    std::vector<std::uint32_t> px;
    for (int i = 0; i < 16; ++i)
        px.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x0F0F0F));
    source.SetBits(px.data(), 4, 4, true);
    for (const Rect& dest : {Rect(0, 0, 9, 7), Rect(0, 0, 3, 2), Rect(1, 1, 4, 4)}) {
        MemoryImage a, b;
        Make(a, 10, 10, 0xFF000000u);
        Make(b, 10, 10, 0xFF000000u);
        a.StretchBlt(&source, dest, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), Color(255, 0, 0, 255), 0, false);
        b.StretchBlt(&source, dest, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), kWhite, 1, false);
        EXPECT_EQ(std::vector<std::uint32_t>(a.GetBits(), a.GetBits() + 100),
                  std::vector<std::uint32_t>(b.GetBits(), b.GetBits() + 100));
        int changed = 0;
        for (int i = 0; i < 100; ++i)
            changed += a.GetBits()[i] != 0xFF000000u;
        EXPECT_GT(changed, dest.mWidth * dest.mHeight / 2);
    }
    // Same size: each pixel comes through its own column and row (weights 257 and 256, the
    // value is the top 16 bits: 0xE1 × 257 × 256 >> 16 = 0xE1) over black.
    MemoryImage same;
    Make(same, 4, 4, 0xFF000000u);
    same.StretchBlt(&source, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), kWhite, 0, false);
    EXPECT_EQ(At(same, 3, 3), Kit::pixel::Pack(255, 0xE0, 0xE0, 0xE0));
}

TEST(MemoryImageDraw, ResamplerAndBilinearStayInsideThePixelArray) {
    // A 256-colour source has no guard word: the neighbours past the last pixel must clamp.
    MemoryImage source;
    const std::uint32_t px[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    source.SetBits(px, 2, 2, true);
    ASSERT_TRUE(source.Palletize());
    MemoryImage dest;
    Make(dest, 7, 7, 0xFF000000u);
    dest.StretchBlt(&source, Rect(0, 0, 7, 7), Rect(0, 0, 2, 2), Rect(0, 0, 7, 7), kWhite, 0, false);
    EXPECT_GT(At(dest, 0, 0) & 0xFF, 0xF0u);
    dest.BltRotated(&source, 0.5f, 0.5f, Rect(0, 0, 2, 2), Rect(0, 0, 7, 7), kWhite, 0, 0.3, 1.0f, 1.0f);
    EXPECT_NE(source.mPalette, nullptr);
}

TEST(MemoryImageDraw, BltFAtWholePixelsIsAnExactCopy) {
    MemoryImage source, dest;
    Make(source, 4, 3, 0xFFFFFFFFu);
    source.GetBits()[0] = 0x80402010u;
    source.BitsChanged();
    Make(dest, 8, 8, 0xFF000000u);
    dest.BltF(&source, 2, 1, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), kWhite, 0);
    // Every pixel of the rectangle, its bottom row too; the half-transparent one blended as
    // the plain blit blends it.
    MemoryImage copy;
    Make(copy, 8, 8, 0xFF000000u);
    copy.Blt(&source, 2, 1, Rect(0, 0, 4, 3), kWhite, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dest.GetBits()[i], copy.GetBits()[i]) << i;
    EXPECT_NE(At(dest, 5, 3), 0xFF000000u);
    EXPECT_EQ(At(dest, 6, 3), 0xFF000000u);
    // Cut by the clip and the destination's edge: one-pixel-wide and -tall rectangles are copied.
    Make(dest, 8, 8, 0xFF000000u);
    dest.BltF(&source, -3, 6, Rect(0, 0, 4, 3), Rect(0, 0, 8, 7), kWhite, 0);
    EXPECT_EQ(At(dest, 0, 6), At(copy, 5, 3));
    EXPECT_EQ(At(dest, 1, 6), 0xFF000000u);
    EXPECT_EQ(At(dest, 0, 7), 0xFF000000u);
    // Colour alpha 0 draws nothing.
    Make(dest, 8, 8, 0xFF000000u);
    dest.BltF(&source, 2, 1, Rect(1, 0, 3, 3), Rect(0, 0, 8, 8), Color(255, 255, 255, 0), 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dest.GetBits()[i], 0xFF000000u);
    // Off a whole pixel the filter applies: weights sum to 254 there, and the rectangle's
    // bottom row is not drawn.
    dest.BltF(&source, 2.5f, 1, Rect(1, 0, 3, 3), Rect(0, 0, 8, 8), kWhite, 0);
    EXPECT_EQ(At(dest, 4, 1), 0xFFFDFDFDu);
    EXPECT_EQ(At(dest, 4, 3), 0xFF000000u);
}

TEST(MemoryImageDraw, RotationByQuarterTurnPutsTheRightEdgeOnTop) {
    // Source 6 × 4: the two right columns red, the rest blue.
    MemoryImage source;
    Make(source, 6, 4, 0xFF0000FFu);
    for (int y = 0; y < 4; ++y)
        source.GetBits()[y * 6 + 4] = source.GetBits()[y * 6 + 5] = 0xFFFF0000u;
    source.BitsChanged();
    MemoryImage dest;
    Make(dest, 16, 16, 0xFF000000u);
    dest.BltRotated(&source, 4, 4, Rect(0, 0, 6, 4), Rect(0, 0, 16, 16), kWhite, 0, std::numbers::pi / 2, 3,
                    2);
    // Find the drawn area and check that its top row is the reddest.
    int top = -1, bottom = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (At(dest, x, y) != 0xFF000000u) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    auto redness = [&](int y) {
        int r = 0;
        for (int x = 0; x < 16; ++x)
            r += static_cast<int>((At(dest, x, y) >> 16) & 0xFF);
        return r;
    };
    EXPECT_GT(redness(top), redness(bottom));
    EXPECT_GT(redness(top), 0);
}

TEST(MemoryImageDraw, TrianglesTakeVertexColoursOnlyWhenGiven) {
    SWTri_InitDrawFuncs();
    MemoryImage texture, dest;
    Make(texture, 4, 4, 0xFF00FF00u);
    const Kit::TriVertex plain[1][3] = {{{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}}};
    Make(dest, 8, 8, 0xFF000000u, false, false);
    dest.mForced = true;
    dest.BltTrianglesTex(&texture, plain, 1, Rect(0, 0, 8, 8), kWhite, 0, 0, 0, false);
    EXPECT_EQ(At(dest, 1, 1), 0xFF00FF00u);
    const Kit::TriVertex coloured[1][3] = {{{0, 0, 0, 0, 0xFFFF0000u}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}}};
    Make(dest, 8, 8, 0xFF000000u, false, false);
    dest.BltTrianglesTex(&texture, coloured, 1, Rect(0, 0, 8, 8), kWhite, 0, 0, 0, false);
    EXPECT_NE(At(dest, 1, 1), 0xFF00FF00u);

    // A matrix blit of the identity draws the texture centred on (x, y).
    MemoryImage m;
    Make(m, 8, 8, 0xFF000000u, false, false);
    m.BltMatrix(&texture, 4, 4, Kit::Matrix3(), Rect(0, 0, 8, 8), kWhite, 0, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(At(m, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(At(m, 0, 0), 0xFF000000u);
}

} // namespace
