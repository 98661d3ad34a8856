// The arithmetic of software drawing straight into display surfaces, in every display format:
// small surfaces drawn into and checked pixel by pixel.

#include "tests/render/display/display_fixture.h"

#include "render/display/dd_surface_pixels.h"
#include "render/graphics/graphics.h"
#include "render/images/blit_kernels.h"

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace {

using display_test::DisplayTest;
using Kit::Color;
using Kit::DDImage;
using Kit::Rect;

using Pixels = std::vector<std::uint32_t>;

// Fixture for tests that compare surface pixels as raw values. Canvas gives a destination whose
// surface holds exact values, Source gives a picture in memory, and the drawing call under test
// runs between them. The inherited SurfacePixels reads the result back for the comparison. A
// display has to be set up with InitSoftware first, because the canvas takes its pixel width from
// the format of the locked surface.
class SurfaceDrawTest : public DisplayTest {
protected:
    // An image of the given size on a surface holding exactly the raw values given.
    DDImage* Canvas(int width, int height, const Pixels& raw) {
        // The opaque black pixels are only a placeholder to build a surface from. The loop below
        // overwrites the whole surface, so what a test sees comes from `raw`, which must hold at
        // least width × height values in row order.
        DDImage* image =
            MakeSurfaceImage(width, height, Pixels(static_cast<std::size_t>(width * height), 0xFF000000u));
        // These are EXPECT and not ASSERT because the function returns a value, and gtest's ASSERT
        // macros can only be used in functions returning void.
        EXPECT_TRUE(image->GenerateDDSurface());
        EXPECT_TRUE(image->LockSurface());
        const platform::SurfaceDesc& d = image->mLockedDesc;
        for (int y = 0; y < height; ++y) {
            // The pitch is a distance in bytes and may be larger than the pixels of a row need, so
            // the row address is computed on a byte pointer and converted to the pixel type only
            // afterwards.
            auto* row = static_cast<std::uint8_t*>(d.bits) + static_cast<std::ptrdiff_t>(y) * d.pitch;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = raw[static_cast<std::size_t>(y * width + x)];
                // On a 16-bit surface the value is cut to its low 16 bits; on a 32-bit one it is
                // stored whole, top byte included. Tests that compare untouched pixels must
                // therefore mask their own expectation for the narrow formats: 0xAA123456 is
                // stored as 0x3456.
                if (d.format.bitsPerPixel == 16)
                    reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(v);
                else
                    reinterpret_cast<std::uint32_t*>(row)[x] = v;
            }
        }
        // The direct write ends here, before the image is handed out, so the drawing call and the
        // read-back start on an unlocked surface.
        image->UnlockSurface();
        return image;
    }
    // A committed memory image (alpha and transparency from its pixels).
    Kit::MemoryImage* Source(int width, int height, const Pixels& pixels) {
        auto image = std::make_unique<Kit::MemoryImage>(&mApp);
        image->SetBits(pixels.data(), width, height, true);
        // The vector holds pointers, so growing it moves the pointers and not the images. The raw
        // pointer returned here stays valid while later sources are added.
        mSources.push_back(std::move(image));
        return mSources.back().get();
    }
    // A canvas holding `under`, drawn on once with the vector forms off (the per-pixel forms,
    // the reference) and once with them on: the two pictures.
    template <class Draw>
    std::pair<Pixels, Pixels> PerPixelAndVector(int width, int height, const Pixels& under, Draw&& draw) {
        // Both passes start from a new canvas with the same `under` pixels, so the second draw
        // does not blend over the first one's result. `draw` is called twice and must do the same
        // thing both times: random choices have to be made before the call and captured, not made
        // inside it.
        std::pair<Pixels, Pixels> pictures;
        for (const bool vector : {false, true}) {
            Kit::surface::SetVectorForms(vector);
            DDImage* image = Canvas(width, height, under);
            draw(*image);
            (vector ? pictures.second : pictures.first) = SurfacePixels(*image);
        }
        // The switch is a free function and not a property of the image, so its setting outlasts
        // this helper. It is left on for whatever is drawn next.
        Kit::surface::SetVectorForms(true);
        return pictures;
    }
    // Owns what Source hands out. A TearDown and SetUp in the middle of a test does not clear it,
    // so sources live until the fixture object is destroyed, and as a member of the derived class
    // the vector goes before the members of the base.
    std::vector<std::unique_ptr<Kit::MemoryImage>> mSources;
};

// The first pixel where the vector form's picture differs from the per-pixel one (none: size).
std::size_t FirstDifference(const std::pair<Pixels, Pixels>& pictures) {
    // The loop is bounded by the size of the expected picture alone, so the actual one must be at
    // least as long; PerPixelAndVector gives two pictures of one size. A caller turns the index
    // into a place with i % width and i / width.
    const auto& [expected, actual] = pictures;
    std::size_t i = 0;
    while (i < expected.size() && actual[i] == expected[i])
        ++i;
    return i;
}

// A display format with the name that failure messages show for it.
struct FormatCase {
    const char* name;
    platform::PixelFormat format;
};

// The order is part of the tests. The `expected` arrays of FillCase and BlitCase are indexed by
// position in this table, and other tests pick entries by number: 0 and 1 are the 32-bit orders, 2
// is 565 and 3 is 555. A new or moved entry means changing those arrays and picks too.
const FormatCase kFormats[] = {
    {"32-bit", platform::PixelFormat{}}, {"32-bit blue first", display_test::FormatBgr()},
    {"565", display_test::Format565()},  {"555", display_test::Format555()},
    {"444", display_test::Format444()},
};

// --- fills and lines -----------------------------------------------------------------------------------

struct FillCase {
    const char* name;
    Color color;
    int mode;
    // The raw value under the fill. The test cuts it to 16 bits for the narrow formats, so one
    // value serves the whole table.
    std::uint32_t under;
    std::uint32_t expected[5]; // per entry of kFormats
};

// Fills the right two columns of a 3 × 2 canvas, so the left column shows that nothing is written
// outside the rectangle. Worked for half red over white in 32-bit: the weight is ((255 × 128 +
// 127) >> 8) + 1 = 128, which gives 0x7F in red, and half of the white below adds 0x7F to each
// channel, so the result is 0x00FE7F7F. In 565 the same arithmetic gives red 15 + 15, green 31 and
// blue 15, which packs to 0xF3EF.
TEST_F(SurfaceDrawTest, FillsInEveryFormat) {
    const FillCase cases[] = {
        {"opaque white", Color::White, 0, 0, {0x00FEFEFE, 0x00FEFEFE, 0xFFFF, 0x7FFF, 0x0FFF}},
        // Red at half over white: 32-bit (((255 × 128 + 127) >> 8) + 1) × m >> 8 plus the
        // destination's half.
        {"translucent red over white",
         Color(255, 0, 0, 128),
         0,
         ~0u,
         {0x00FE7F7F, 0x007F7FFE, 0xF3EF, 0x79EF, 0x0E77}},
        {"translucent over a pixel with a top byte", Color(0, 0, 0, 128), 0, 0xFF000000u, {0, 0, 0, 0, 0}},
        {"additive alpha 0",
         Color(255, 255, 255, 0),
         1,
         0xAA123456u,
         {0x00123456, 0x00123456, 0x3456, 0x3456, 0x0456}},
        {"additive saturates",
         Color::White,
         1,
         0x00808080u,
         {0x00FFFFFF, 0x00FFFFFF, 0xFFFF, 0x7FFF, 0x0FFF}},
    };
    for (std::size_t f = 0; f < std::size(kFormats); ++f) {
        // gtest has already called SetUp for this test and will call TearDown after it, so the
        // pair inside the loop runs in the opposite order. That keeps the calls balanced while
        // each format gets a newly set up fixture.
        TearDown();
        SetUp();
        InitSoftware(8, 8, kFormats[f].format);
        for (const FillCase& c : cases) {
            SCOPED_TRACE(std::string(kFormats[f].name) + ": " + c.name);
            const bool narrow = kFormats[f].format.bitsPerPixel == 16;
            // Canvas stores just the low 16 bits on a narrow surface, so the untouched column is
            // expected to hold the cut value as well.
            const std::uint32_t under = narrow ? c.under & 0xFFFF : c.under;
            DDImage* image = Canvas(3, 2, Pixels(6, under));
            image->FillRect(Rect(1, 0, 2, 2), c.color, c.mode);
            // The fill worked on the surface and left no copy of the pixels in memory. A non-null
            // pointer here would mean the drawing had gone by way of the image's bits.
            EXPECT_EQ(image->mBits, nullptr);
            EXPECT_EQ(SurfacePixels(*image),
                      (Pixels{under, c.expected[f], c.expected[f], under, c.expected[f], c.expected[f]}));
        }
    }
}

// A translucent fill on a 32-bit surface (a dim over the whole screen) is drawn several pixels a
// step: every pixel must be what the per-channel formula gives, whatever the width (vector body
// and tail), the alpha, the colour, the pixel under it and the channel order.
TEST_F(SurfaceDrawTest, TranslucentFillsOnWholeByteChannelsFollowTheFormula) {
    for (const FormatCase& format : {kFormats[0], kFormats[1]}) {
        TearDown();
        SetUp();
        InitSoftware(64, 16, format.format);
        SCOPED_TRACE(format.name);
        // Working with the masks in place, without shifting channels down, lets one formula serve
        // both channel orders.
        const std::uint32_t masks[3] = {format.format.redMask, format.format.greenMask,
                                        format.format.blueMask};
        // The fixed seed makes the trials repeat from run to run, so the trial number in a failure
        // message is enough to find the case again.
        std::mt19937 rng(5);
        for (int trial = 0; trial < 60; ++trial) {
            const int width = 1 + static_cast<int>(rng() % 40), height = 1 + static_cast<int>(rng() % 5);
            Pixels under(static_cast<std::size_t>(width * height));
            for (std::uint32_t& p : under)
                p = static_cast<std::uint32_t>(rng());
            const int alphas[] = {0, 1, 127, 128, 254};
            // The first five trials pin the ends and the middle of the range, and later ones draw
            // from 0 to 254. Alpha 255 does not come up, so no trial is an opaque fill.
            const int alpha = trial < 5 ? alphas[trial] : static_cast<int>(rng() % 255);
            const Color color(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                              static_cast<int>(rng() % 256), alpha);
            // The rectangle has the canvas's size but is shifted by up to two columns and one row
            // either way. It thus reaches past an edge in many trials and leaves a strip on the
            // opposite side that must stay as it was.
            const Rect rect(static_cast<int>(rng() % 5) - 2, static_cast<int>(rng() % 3) - 1, width, height);
            DDImage* image = Canvas(width, height, under);
            image->FillRect(rect, color, 0);
            const Pixels actual = SurfacePixels(*image);
            const int channel[3] = {color.mRed, color.mGreen, color.mBlue};
            // The source's share, the same for the whole rectangle. For channel 255 and alpha 128
            // the weight is 128, and with mask 0x00FF0000 the product shifted down by 8 is
            // 0x007F8000, which the mask cuts to 0x007F0000. The mask has to come last, since the
            // shift pushes fraction bits into the channel below.
            std::uint32_t colour = 0;
            for (int c = 0; c < 3; ++c)
                colour +=
                    ((((static_cast<std::uint32_t>(channel[c]) * static_cast<std::uint32_t>(alpha) + 127) >>
                       8) +
                      1) *
                         masks[c] >>
                     8) &
                    masks[c];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Outside the rectangle the pixel keeps all 32 bits. Inside, only masked
                    // channels are added up, so the top byte becomes 0 even at alpha 0, where the
                    // destination's weight is 256 and its colour is unchanged.
                    const std::uint32_t d = under[static_cast<std::size_t>(y * width + x)];
                    std::uint32_t want = d;
                    if (rect.Contains(x, y)) {
                        want = colour;
                        // The products fit 32 unsigned bits: the largest is 0x00FF0000 × 256 =
                        // 0xFF000000. The destination's share is rounded down channel by channel,
                        // so at alpha 128 a channel of 255 under a colour of 255 ends at 127 + 127
                        // = 254.
                        for (int c = 0; c < 3; ++c)
                            want += (((d & masks[c]) * (256 - static_cast<std::uint32_t>(alpha))) >> 8) &
                                    masks[c];
                    }
                    ASSERT_EQ(actual[static_cast<std::size_t>(y * width + x)], want)
                        << "trial " << trial << " pixel " << x << "," << y << " alpha " << alpha;
                }
        }
    }
}

// The pixel on the minor axis is the nearest one. From (0, 0) to (5, 2) y grows by 0.4 a step, so
// x = 0 to 5 gives rows 0, 0, 1, 1, 2, 2, which are the indices 0, 1, 10, 11, 20, 21. With the end
// at x = 4.9 the last step is x = 4, and index 21 stays dark.
TEST_F(SurfaceDrawTest, LinesWriteOnePixelPerStepUpToTheirEnds) {
    InitSoftware(8, 8);
    struct LineCase {
        const char* name;
        double x0, y0, x1, y1;
        int mode;
        std::vector<int> lit; // y × 8 + x
    };
    // The backwards case lists the same pixels as the first one, so the direction of drawing must
    // not change the result. The y-major case steps down the rows and takes the nearest x: 1, 1,
    // 2, 2, 3, 3.
    const LineCase cases[] = {
        {"x-major", 0, 0, 5, 2, 0, {0, 1, 10, 11, 20, 21}},
        {"end x 4.9", 0, 0, 4.9, 2, 0, {0, 1, 10, 11, 20}},
        {"drawn backwards", 5, 2, 0, 0, 0, {0, 1, 10, 11, 20, 21}},
        {"y-major", 1, 0, 3, 5, 0, {1, 9, 18, 26, 35, 43}},
        {"additive", 0, 0, 5, 2, 1, {0, 1, 10, 11, 20, 21}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        DDImage* image = Canvas(8, 8, Pixels(64, 0));
        image->DrawLine(c.x0, c.y0, c.x1, c.y1, Color::White, c.mode);
        // Normal drawing of opaque white stores 254 in a whole-byte channel, while additive
        // drawing over 0 adds the full 255, so the mode decides which white is expected.
        Pixels expected(64, 0);
        for (int i : c.lit)
            expected[static_cast<std::size_t>(i)] = c.mode == 0 ? 0x00FEFEFEu : 0x00FFFFFFu;
        EXPECT_EQ(SurfacePixels(*image), expected);
    }
}

// Draws a line shorter than a pixel on a 1 × 1 canvas, so both end points fall on the one pixel.
// At alpha 128 the first blend over 0 gives 127, and the second gives 127 plus half of 127, which
// is 190 or 0xBE. At alpha 0 the colour survives, but the 32-bit form clears the top byte.
TEST_F(SurfaceDrawTest, AntiAliasedLineWeights) {
    struct AACase {
        const char* name;
        platform::PixelFormat format;
        Color color;
        std::uint32_t under;
        std::uint32_t expected;
    };
    // For opaque 565 the fields of 0xF7DE are 30, 62 and 30; 31/32 of them, rounded down, are 29,
    // 60 and 29, which pack to 0xEF9D. Since the destination's weight is 0, the second blend of
    // the same pixel gives this value again. In 444 a field goes from 15 to 14 and then to 13.
    const AACase cases[] = {
        // Both integer end points are (0, 0): the pixel is blended twice, 127 then 190.
        {"single pixel twice", platform::PixelFormat{}, Color(255, 255, 255, 128), 0, 0x00BEBEBE},
        {"transparent 32-bit", platform::PixelFormat{}, Color(255, 255, 255, 0), 0xFF123456u, 0x00123456},
        {"transparent 565", display_test::Format565(), Color(255, 255, 255, 0), 0x1234, 0x1234},
        {"transparent 555", display_test::Format555(), Color(255, 255, 255, 0), 0x1234, 0x1234},
        // The colour (c × m) >> 8 is 0xF7DE; five-bit weights take 31/32 of it, and the
        // destination weight of an opaque colour is 0.
        {"opaque 565", display_test::Format565(), Color::White, 0, 0xEF9D},
        {"opaque 444", display_test::Format444(), Color::White, 0, 0x0DDD},
    };
    for (const AACase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        InitSoftware(4, 4, c.format);
        DDImage* image = Canvas(1, 1, {c.under});
        image->NormalDrawLineAA(0, 0, 0.5, 0.7, c.color);
        EXPECT_EQ(SurfacePixels(*image), Pixels{c.expected});
    }
}

// The array index is y × 4 + x. The line runs at y = 0, 0.5 and 1 for x = 0, 1 and 2: full weight
// on (0, 0), a split between (1, 0) and (1, 1), and full weight on (2, 1). The end point at (3, 1)
// is drawn apart from these steps.
TEST_F(SurfaceDrawTest, AntiAliasedDiagonalSharesCoverageWithItsNeighbour) {
    InitSoftware(8, 8);
    DDImage* image = Canvas(4, 4, Pixels(16, 0));
    // Gradient 0.5 from (0, 0) to (3, 1.5): x-major, end point (3, 1).
    image->DrawLineAA(0, 0, 3, 1.5, Color::White, 0);
    const Pixels p = SurfacePixels(*image);
    EXPECT_EQ(p[0], 0x00FDFDFDu); // k = 255
    EXPECT_EQ(p[1], 0x007E7E7Eu); // f = 0x80: 127 and 128
    EXPECT_EQ(p[5], 0x007F7F7Fu);
    EXPECT_EQ(p[6], 0x00FDFDFDu); // the accumulator wrapped: next row
    EXPECT_EQ(p[7], 0x00FDFDFDu); // end point, f = 0
    for (int i : {2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(p[static_cast<std::size_t>(i)], 0u) << i;
}

// --- blits -----------------------------------------------------------------------------------------------

struct BlitCase {
    const char* name;
    Pixels source; // 2 × 1
    // Set on the source before drawing. The expected values show that it leads to different
    // arithmetic: opaque red arrives as 0xFE or 0xFD and not as a whole 0xFF.
    bool isVolatile;
    Color color;
    int mode;
    std::uint32_t under;
    std::uint32_t expected[5];
};

// Draws two equal pixels at x = 1 of a 3 × 1 canvas, so pixel 0 shows a write too far left and a
// mirrored blit must give the same result as a straight one. Worked for 0xFF102030 stored whole in
// 565: red 0x10 >> 3 = 2, green 0x20 >> 2 = 8 and blue 0x30 >> 3 = 6, which pack to 0x1106. For
// half-transparent black over white the source's alpha stays in the top byte and half of 255 is
// left in each channel: 0x807F7F7F.
TEST_F(SurfaceDrawTest, BlitsInEveryFormat) {
    const BlitCase cases[] = {
        {"opaque stored whole",
         {0xFF102030u, 0xFF102030u},
         false,
         Color::White,
         0,
         0,
         {0xFF102030, 0xFF302010, 0x1106, 0x0886, 0x0123}},
        {"transparent left alone",
         {0x00000000u, 0x00000000u},
         false,
         Color::White,
         0,
         0x5555,
         {0x5555, 0x5555, 0x5555, 0x5555, 0x5555}},
        {"volatile red over black",
         {0xFFFF0000u, 0xFFFF0000u},
         true,
         Color::White,
         0,
         0,
         {0x00FE0000, 0x000000FD, 0xF000, 0x7800, 0x0E00}},
        {"colour alpha 0 keeps the destination",
         {0xFFFFFFFFu, 0xFFFFFFFFu},
         false,
         Color(255, 255, 255, 0),
         0,
         0xAA123456u,
         {0x00123456, 0x00123456, 0x3456, 0x3456, 0x0456}},
        {"grey colour scales",
         {0xFFFFFFFFu, 0xFFFFFFFFu},
         false,
         Color(128, 128, 128),
         0,
         0,
         {0x007F7F7F, 0x007F7F7F, 0x7BEF, 0x3DEF, 0x0777}},
        {"half alpha over white",
         {0x80000000u, 0x80000000u},
         false,
         Color::White,
         0,
         ~0u,
         {0x807F7F7F, 0x807F7F7F, 0x7BEF, 0x3DEF, 0x0777}},
        {"additive black adds nothing",
         {0xFF000000u, 0xFF000000u},
         false,
         Color::White,
         1,
         0x1234,
         {0x1234, 0x1234, 0x1234, 0x1234, 0x1234}},
        {"additive white saturates",
         {0xFFFFFFFFu, 0xFFFFFFFFu},
         false,
         Color::White,
         1,
         ~0u,
         {0x00FFFFFF, 0x00FFFFFF, 0xFFFF, 0x7FFF, 0x0FFF}},
    };
    for (std::size_t f = 0; f < std::size(kFormats); ++f) {
        TearDown();
        SetUp();
        InitSoftware(8, 8, kFormats[f].format);
        for (const BlitCase& c : cases) {
            SCOPED_TRACE(std::string(kFormats[f].name) + ": " + c.name);
            const std::uint32_t under = kFormats[f].format.bitsPerPixel == 16 ? c.under & 0xFFFF : c.under;
            Kit::MemoryImage* source = Source(2, 1, c.source);
            source->SetVolatile(c.isVolatile);
            for (bool mirror : {false, true}) {
                // The expected values of a volatile case belong to the straight blit, so its
                // mirrored form is left out.
                if (mirror && c.isVolatile) continue;
                // A new canvas for each direction; on a shared one the translucent and additive
                // cases would blend twice.
                DDImage* image = Canvas(3, 1, Pixels(3, under));
                if (mirror)
                    image->BltMirror(source, 1, 0, Rect(0, 0, 2, 1), c.color, c.mode);
                else
                    image->Blt(source, 1, 0, Rect(0, 0, 2, 1), c.color, c.mode);
                EXPECT_EQ(SurfacePixels(*image), (Pixels{under, c.expected[f], c.expected[f]}))
                    << "mirror " << mirror;
            }
        }
    }
}

// The five-bit alpha of an opaque pixel is 31, out of 32. Rounded down, 31 × 31 / 32 is 30 and 63
// × 31 / 32 is 61, and 30 << 11 | 61 << 5 | 30 is 0xF7BE, so an opaque pixel does not reach full
// white on this route.
TEST_F(SurfaceDrawTest, VolatileBlitOn565UsesFiveBitAlpha) {
    InitSoftware(8, 8, display_test::Format565());
    Kit::MemoryImage* source = Source(1, 1, {0xFFFFFFFFu});
    source->SetVolatile(true);
    DDImage* image = Canvas(1, 1, {0});
    image->Blt(source, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    // Each field becomes 31/32 of its maximum: red 30, green 61, blue 30.
    EXPECT_EQ(SurfacePixels(*image), Pixels{0xF7BE});
}

// The position given is still the left edge of the result. Source column 0 lands at 10 + 3 - 1 =
// 12 and column 2 at 10, with nothing written on either side.
TEST_F(SurfaceDrawTest, MirroredBlitWritesTheFirstColumnRightmost) {
    InitSoftware(16, 4);
    Kit::MemoryImage* source = Source(3, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u});
    DDImage* image = Canvas(16, 1, Pixels(16, 0));
    image->BltMirror(source, 10, 0, Rect(0, 0, 3, 1), Color::White, 0);
    Pixels expected(16, 0);
    expected[10] = 0xFF000003u;
    expected[11] = 0xFF000002u;
    expected[12] = 0xFF000001u;
    EXPECT_EQ(SurfacePixels(*image), expected);
}

// The transparent run is 300 pixels, longer than the 255 that one byte can count, so a skip kept
// in a byte has to be continued correctly. An error would shift the ten visible pixels or touch
// the run. A visible channel ends at 0x80 + 0x40 / 2 = 0xA0.
TEST_F(SurfaceDrawTest, LongTransparentRunsAreSkippedWhole) {
    InitSoftware(400, 4);
    Pixels row(310, 0x00000000u);
    // Native 0x80808080 plus half of the destination.
    for (std::size_t i = 300; i < 310; ++i)
        row[i] = 0x80FFFFFFu;
    Kit::MemoryImage* source = Source(310, 1, row);
    DDImage* image = Canvas(310, 1, Pixels(310, 0x00404040u));
    image->Blt(source, 0, 0, Rect(0, 0, 310, 1), Color::White, 0);
    const Pixels p = SurfacePixels(*image);
    for (std::size_t i = 0; i < 310; ++i)
        EXPECT_EQ(p[i], i < 300 ? 0x00404040u : 0x80A0A0A0u) << i;
}

// The surface blits' kernels, in every form this processor runs, against the per-pixel walks,
// straight and mirrored: random pictures (runs of every alpha class, short and longer than a vector or a run
// byte, 256-colour ones, flags forced either way), colours, draw modes and positions partly off a 32-bit
// surface of random pixels (alpha bytes too).
TEST_F(SurfaceDrawTest, BlitKernelsMatchTheWalks) {
    // The generator is seeded once for all paths, so a trial number belongs to the path named in
    // the trace: the next path goes on with other pictures.
    InitSoftware(320, 24);
    std::mt19937 rng(7);
    const auto pick = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    for (Kit::BlitPath path : Kit::kAllBlitPaths) {
        const Kit::BlitKernels* kernels = Kit::BlitKernelsFor(path);
        // A null result means there is no kernel set to run for this path here. It must not reach
        // the comparison, because setting null kernels selects the walks, and they would then be
        // compared with themselves.
        if (kernels == nullptr) continue;
        SCOPED_TRACE(Kit::BlitPathName(path));
        for (int trial = 0; trial < 150; ++trial) {
            // About one picture in four is 100 to 300 pixels wide, enough for runs longer than
            // 255; the others stay at 40 or less, where short rows and vector tails matter.
            const int w = pick(0, 3) == 0 ? pick(100, 300) : pick(1, 40), h = pick(1, 6);
            Pixels picture;
            // The picture is built in runs that share an alpha class: transparent, opaque, 1 to
            // 254, or any value. About one run in six has its colour set to 0. Runs go on across
            // row ends, and the last one may overshoot, so the vector is cut to size afterwards.
            while (picture.size() < static_cast<std::size_t>(w * h)) {
                const int kind = pick(0, 3);
                const std::uint32_t black = pick(0, 5) == 0 ? 0 : 1;
                for (int n = pick(1, pick(0, 4) == 0 ? 300 : 20); n > 0; --n) {
                    const std::uint32_t a = kind == 0   ? 0
                                            : kind == 1 ? 255
                                            : kind == 2 ? (rng() % 254 + 1)
                                                        : rng() & 0xFF;
                    picture.push_back(a << 24 | ((rng() & 0xFFFFFFu) * black));
                }
            }
            picture.resize(static_cast<std::size_t>(w * h));
            Kit::MemoryImage* source = Source(w, h, picture);
            // The result is ignored on purpose of the comparison alone: whether or not the picture
            // becomes a 256-colour one, both draws use the same source. The same holds for the
            // forced flags below, which may contradict the pixels.
            if (pick(0, 4) == 0) (void)source->Palletize();
            if (pick(0, 3) == 0) source->SetImageMode(pick(0, 1) == 1, pick(0, 1) == 1);
            // The corner is chosen first because the size depends on it. The part is at least one
            // pixel each way and ends inside the picture: with w = 10 and a corner at 7, the width
            // is 1 to 3.
            const Rect part(pick(0, w - 1), pick(0, h - 1), 0, 0);
            const Rect src(part.mX, part.mY, pick(1, w - part.mX), pick(1, h - part.mY));
            const int x = pick(-40, 300), y = pick(-4, 22);
            const Color color = pick(0, 1) == 0 ? Color::White
                                                : Color(pick(0, 255), pick(0, 255), pick(0, 255),
                                                        pick(0, 3) == 0 ? 255 : pick(0, 255));
            const int mode = pick(0, 2) == 0 ? 1 : 0;
            Pixels under(320 * 24);
            for (std::uint32_t& p : under)
                p = rng();
            const bool mirror = pick(0, 3) == 0;
            // Both calls use the same source, part, place and colour and a new canvas with the
            // same pixels, so the kernels passed in are the one difference between the two
            // pictures. Null selects the per-pixel walks, which serve as the reference.
            const auto draw = [&](const Kit::BlitKernels* k) {
                Kit::SetSurfaceBlitKernels(k);
                DDImage* image = Canvas(320, 24, under);
                if (mirror)
                    image->BltMirror(source, x, y, src, color, mode);
                else
                    image->Blt(source, x, y, src, color, mode);
                return SurfacePixels(*image);
            };
            const Pixels expected = draw(nullptr);
            const Pixels actual = draw(kernels);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Only the first differing pixel of a trial is reported. ADD_FAILURE does not
                // leave the function, so later trials still run and the kernels are still reset at
                // the end.
                if (actual[i] == expected[i]) continue;
                ADD_FAILURE() << "trial " << trial << " pixel (" << i % 320 << ", " << i / 320
                              << "): " << std::hex << actual[i] << ", walk " << expected[i] << std::dec
                              << "; " << w << "x" << h << " mode " << mode << (mirror ? " mirrored" : "")
                              << " colour " << std::hex << color.ToInt() << std::dec << " trans "
                              << source->mHasTrans << " alpha " << source->mHasAlpha;
                break;
            }
        }
    }
    // The kernel choice is not tied to an image and would otherwise stay on the last path tried,
    // so later drawing gets the fastest path back.
    Kit::SetSurfaceBlitKernels(Kit::BlitKernelsFor(Kit::FastestBlitPath()));
}

// --- surface-to-surface copies -------------------------------------------------------------------------

TEST_F(SurfaceDrawTest, SurfaceCopyGivesThePixelsOfTheNativeDataBlit) {
    // Pictures whose flags tell the truth: alpha 0 only with transparency.
    const Pixels opaque = {0xFF102030u, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF00FF00u, 0xFF000000u};
    // One of the two alpha 0 pixels is white, 0x00FFFFFF, so a copy that judged transparency by
    // colour and not by alpha would show up.
    const Pixels keyed = {0xFF102030u, 0x00000000u, 0xFFFFFFFFu, 0xFF808080u, 0x00FFFFFFu, 0xFF000000u};
    for (const FormatCase& f : kFormats) {
        for (const bool hasTrans : {false, true}) {
            const Pixels& picture = hasTrans ? keyed : opaque;
            SCOPED_TRACE(std::string(f.name) + (hasTrans ? " with transparency" : ""));
            TearDown();
            SetUp();
            InitSoftware(8, 8, f.format);
            const Rect all(0, 0, 8, 8);
            // The same picture blitted from a source with a surface (copied) and without.
            DDImage* withSurface = MakeSurfaceImage(3, 2, picture, hasTrans);
            // This surface is what separates the two sources: with it the blit can copy from
            // surface to surface, without it the blit works from the picture's own data.
            ASSERT_TRUE(withSurface->GenerateDDSurface());
            DDImage* withoutSurface = MakeSurfaceImage(3, 2, picture, hasTrans);
            DDImage* copied = Canvas(5, 4, Pixels(20, 0x1234));
            DDImage* drawn = Canvas(5, 4, Pixels(20, 0x1234));
            copied->Blt(withSurface, 1, 1, Rect(0, 0, 3, 2), Color::White, 0);
            drawn->Blt(withoutSurface, 1, 1, Rect(0, 0, 3, 2), Color::White, 0);
            EXPECT_EQ(SurfacePixels(*copied), SurfacePixels(*drawn));
            EXPECT_EQ(copied->mBits, nullptr);

            // Stretched: the copy takes the nearest-sample loop's pixels.
            DDImage* stretchedCopy = Canvas(5, 4, Pixels(20, 0x1234));
            DDImage* stretched = Canvas(5, 4, Pixels(20, 0x1234));
            // The destination covers x = -1 to 5 on a canvas five wide, so one column is cut off
            // on each side. Sampling has to start inside the stretched picture, not at its first
            // column.
            stretchedCopy->StretchBlt(withSurface, Rect(-1, 0, 7, 3), Rect(0, 0, 3, 2), all, Color::White, 0,
                                      true);
            stretched->StretchBlt(withoutSurface, Rect(-1, 0, 7, 3), Rect(0, 0, 3, 2), all, Color::White, 0,
                                  true);
            // The second call built the source's surface too; compare with the loop on a
            // memory image holding the same pixels.
            Kit::MemoryImage* plain = Source(3, 2, picture);
            // Source derives the flags from the pixels; they are set here to the same values as
            // those of the surface images, so that the loop treats the picture alike.
            plain->SetImageMode(hasTrans, false);
            DDImage* loop = Canvas(5, 4, Pixels(20, 0x1234));
            loop->StretchBlt(plain, Rect(-1, 0, 7, 3), Rect(0, 0, 3, 2), all, Color::White, 0, true);
            EXPECT_EQ(SurfacePixels(*stretchedCopy), SurfacePixels(*loop));
            EXPECT_EQ(SurfacePixels(*stretched), SurfacePixels(*loop));
        }
    }
}

// The green fill is still pending when the copy is asked for. If the copy went ahead of it, the
// fill would cover the blue square. The present count is read before and after, since the pending
// draws have to be carried out without showing a frame.
TEST_F(DisplayTest, SurfaceCopyOntoThe3DScreenLandsAfterPendingDrawsWithoutPresenting) {
    Init3D(8, 8);
    DDImage* source = MakeImage(2, 2, Pixels(4, 0xFF0000FFu));
    source->SetImageMode(false, false);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->Check3D());
    // The surface is made while 3D is off, as a software display would have it.
    mDisplay->Set3D(false);
    ASSERT_TRUE(source->GenerateDDSurface());
    mDisplay->Set3D(true);
    const int presents = platform::GetHeadlessFrameSink().PresentCount();
    screen->FillRect(Rect(0, 0, 8, 8), Color(0, 255, 0), 0);
    screen->Blt(source, 3, 3, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(platform::GetHeadlessFrameSink().PresentCount(), presents);
    ASSERT_TRUE(mDisplay->Redraw());
    // The copy covers x and y from 3 to 4. The top byte is masked off, so only the colour counts
    // here.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Frame().pixels[static_cast<std::size_t>(y * 8 + x)] & 0xFFFFFFu,
                      x >= 3 && x < 5 && y >= 3 && y < 5 ? 0x0000FFu : 0x00FF00u)
                << x << "," << y;
}

// --- rotated, stretched and coverage drawing -------------------------------------------------------------

TEST_F(SurfaceDrawTest, RotationAtAngleZeroDrawsAllColumnsAndAllButTheLastRow) {
    // A 3 × 3 picture at (1, 1) fills columns 1 to 3 but rows 1 and 2 only. An opaque white sample
    // arrives as 253.
    InitSoftware(8, 8);
    Kit::MemoryImage* source = Source(3, 3, Pixels(9, 0xFFFFFFFFu));
    const Rect all(0, 0, 8, 8);
    DDImage* image = Canvas(5, 5, Pixels(25, 0));
    image->BltRotated(source, 1, 1, Rect(0, 0, 3, 3), all, Color::White, 0, 0.0, 0, 0);
    Pixels expected(25, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            expected[static_cast<std::size_t>(y * 5 + x)] = 0x00FDFDFDu;
    EXPECT_EQ(SurfacePixels(*image), expected);

    // Over white: 253 plus the destination's 2/256.
    DDImage* onWhite = Canvas(5, 5, Pixels(25, 0x00FFFFFFu));
    // Pixel 6 is (1, 1) on the five-wide canvas. The destination's share is 255 × 2 >> 8 = 1, so
    // the sum is 254.
    onWhite->BltRotated(source, 1, 1, Rect(0, 0, 3, 3), all, Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(SurfacePixels(*onWhite)[6], 0x00FEFEFEu);
}

// The picture is 2 × 2 because the last source row is not drawn: its first row is what covers the
// single canvas pixel. The colourised case works out as 255 × 253 = 64515, and 64515 × 256 >> 16 =
// 252 or 0xFC. The additive 565 case packs 14 << 11 | 31 << 5 | 15 into 0x73EF.
TEST_F(SurfaceDrawTest, RotationForms) {
    struct RotCase {
        const char* name;
        platform::PixelFormat format;
        std::uint32_t sourcePixel;
        Color color;
        int mode;
        std::uint32_t under;
        std::uint32_t expected;
    };
    const RotCase cases[] = {
        {"transparent source", platform::PixelFormat{}, 0x00FFFFFFu, Color::White, 0, 0xFF123456u,
         0x00123456},
        {"additive black", platform::PixelFormat{}, 0xFF000000u, Color::White, 1, 0x00123456u, 0x00123456},
        {"additive saturated", platform::PixelFormat{}, 0xFFFFFFFFu, Color::White, 1, 0x00FFFFFFu,
         0x00FFFFFF},
        // One sample of weight 254 (253 once the colour's alpha is applied): red
        // (255 × 253 × 256) >> 16.
        {"colourised", platform::PixelFormat{}, 0xFFFFFFFFu, Color(255, 0, 0), 0, 0, 0x00FC0000},
        {"packed 565", display_test::Format565(), 0xFFFFFFFFu, Color::White, 0, 0, 0xFFFF},
        {"packed 555", display_test::Format555(), 0xFFFFFFFFu, Color::White, 0, 0, 0x7FFF},
        {"general 444", display_test::Format444(), 0xFFFFFFFFu, Color::White, 0, 0, 0x0FFF},
        // Red is narrowed before it is scaled: 14, against green 31 and blue 15.
        {"additive 565", display_test::Format565(), 0xFF808080u, Color::White, 1, 0, 0x73EF},
    };
    for (const RotCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        InitSoftware(8, 8, c.format);
        Kit::MemoryImage* source = Source(2, 2, Pixels(4, c.sourcePixel));
        DDImage* image = Canvas(1, 1, {c.under});
        image->BltRotated(source, 0, 0, Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), c.color, c.mode, 0.0, 0, 0);
        EXPECT_EQ(SurfacePixels(*image), Pixels{c.expected});
    }
}

// A picture drawn unscaled at a whole-pixel position through DrawImageF is the plain blit's
// copy (DrawImage at the same place), on every route: the surface in two formats, the bits of
// an image that keeps alpha, a memory image, and the 3D screen. Random sizes (one-pixel ones
// too), alpha layouts, colours, draw modes, clips and positions partly off the destination.
TEST_F(SurfaceDrawTest, DrawingAtAWholePixelIsTheBlitsCopy) {
    enum class Route { Surface32, Surface565, Bits, Memory, Screen3D };
    const std::pair<Route, const char*> routes[] = {{Route::Surface32, "surface 32-bit"},
                                                    {Route::Surface565, "surface 565"},
                                                    {Route::Bits, "bits"},
                                                    {Route::Memory, "memory image"},
                                                    {Route::Screen3D, "3D screen"}};
    std::mt19937 rng(41);
    const auto pick = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    constexpr int kW = 24, kH = 20;
    for (const auto& entry : routes) {
        // Plain names, not a structured binding: the lambda below captures the route.
        const auto route = entry.first;
        const auto& routeName = entry.second;
        // The display's format and its 3D state differ from route to route, so the fixture is set
        // up again before the matching Init call.
        TearDown();
        SetUp();
        if (route == Route::Screen3D)
            Init3D(kW, kH);
        else
            InitSoftware(kW, kH,
                         route == Route::Surface565 ? display_test::Format565() : platform::PixelFormat{});
        for (int trial = 0; trial < 60; ++trial) {
            const int w = pick(1, 12), h = pick(1, 10);
            const int layout = pick(0, 3); // opaque, with holes, partly transparent, anything
            Pixels picture(static_cast<std::size_t>(w * h));
            for (std::uint32_t& p : picture) {
                const std::uint32_t rgb = rng() & 0xFFFFFFu;
                const std::uint32_t any = rng() & 0xFFu;
                // Layout 2 sets the lowest bit of the alpha, so no pixel of it is fully
                // transparent; layout 1 makes about half of the pixels holes and the rest opaque.
                const std::uint32_t a = layout == 0   ? 255
                                        : layout == 1 ? (any < 128 ? 0 : 255)
                                        : layout == 2 ? (any | 1)
                                                      : any;
                p = a << 24 | rgb;
            }
            Kit::MemoryImage* source = Source(w, h, picture);
            if (route != Route::Screen3D) source->SetVolatile(pick(0, 5) == 0);
            const Rect src(pick(0, w - 1), pick(0, h - 1), 0, 0);
            const Rect part(src.mX, src.mY, pick(1, w - src.mX), pick(1, h - src.mY));
            const int x = pick(-8, kW - 2), y = pick(-8, kH - 2);
            const Rect clip =
                pick(0, 2) == 0 ? Rect(pick(0, 8), pick(0, 8), pick(4, kW), pick(4, kH)) : Rect(0, 0, kW, kH);
            const Color color = pick(0, 1) == 0
                                    ? Color::White
                                    : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
            const int mode = pick(0, 3) == 0 ? 1 : 0;
            const Color under(pick(0, 255), pick(0, 255), pick(0, 255));
            SCOPED_TRACE(std::string(routeName) + " trial " + std::to_string(trial));

            // Draws the scene on a new destination or, for the 3D route, on the screen after
            // filling it, and returns a copy of the pixels. The flag chooses between DrawImageF at
            // a whole-pixel place and DrawImage, whose picture is the reference.
            const auto draw = [&](bool whole) {
                Kit::MemoryImage memory;
                Kit::Image* dest = nullptr;
                if (route == Route::Screen3D) {
                    dest = mDisplay->GetScreenImage();
                } else if (route == Route::Memory) {
                    memory.Create(kW, kH);
                    dest = &memory;
                } else {
                    DDImage* image =
                        MakeSurfaceImage(kW, kH, Pixels(static_cast<std::size_t>(kW * kH), 0xFF000000u));
                    // An image that keeps alpha draws on its bits.
                    if (route == Route::Bits) image->SetImageMode(false, true);
                    dest = image;
                }
                // The background is filled before the clip rectangle is set, so it covers the
                // whole destination and leaves nothing from an earlier trial on the shared 3D
                // screen. The tint replaces the fill colour only after that.
                Kit::Graphics g(dest);
                g.SetColor(under);
                g.FillRect(0, 0, kW, kH);
                g.SetClipRect(clip);
                g.SetColorizeImages(true);
                g.SetColor(color);
                g.SetDrawMode(mode);
                if (whole)
                    g.DrawImageF(source, static_cast<float>(x), static_cast<float>(y), part);
                else
                    g.DrawImage(source, x, y, part);
                if (route == Route::Screen3D) {
                    EXPECT_TRUE(mDisplay->Redraw());
                    return Frame().pixels;
                }
                // The pixels are copied into the result while `memory` is alive; the image goes
                // away when the lambda returns.
                if (route == Route::Memory) return Pixels(memory.GetBits(), memory.GetBits() + kW * kH);
                auto* image = static_cast<DDImage*>(dest);
                return route == Route::Bits ? Pixels(image->GetBits(), image->GetBits() + kW * kH)
                                            : SurfacePixels(*image);
            };
            const Pixels expected = draw(false);
            const Pixels actual = draw(true);
            // Stops the test if the sizes differ, since the loop below indexes both pictures by
            // the expected size.
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (actual[i] == expected[i]) continue;
                ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << "): " << std::hex << actual[i]
                              << ", blit " << expected[i] << std::dec << "; " << w << "x" << h << " layout "
                              << layout << " part " << part.mX << "," << part.mY << "," << part.mWidth << ","
                              << part.mHeight << " at " << x << "," << y << " clip " << clip.mX << ","
                              << clip.mY << "," << clip.mWidth << "," << clip.mHeight << " mode " << mode
                              << " colour " << color.ToInt();
                break;
            }
        }
    }
}

TEST_F(SurfaceDrawTest, RotationNeighboursOutsideThePixelArrayAreClampedToIt) {
    InitSoftware(8, 8);
    // Turned by π: the samples of the last column reach one pixel past the last pixel of
    // the array, which reads as the last pixel.
    Kit::MemoryImage* source = Source(2, 2, Pixels(4, 0xFFFFFFFFu));
    DDImage* image = Canvas(4, 4, Pixels(16, 0));
    image->BltRotated(source, 1, 1, Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0, M_PI, 1, 1);
    // The whole source is white, so a covered pixel has to be nearly full white. A neighbour read
    // as anything darker would pull the blend below 0xF0, and such a value is neither background
    // nor picture.
    for (std::uint32_t p : SurfacePixels(*image))
        EXPECT_TRUE(p == 0 || (p & 0xFF) >= 0xF0) << std::hex << p;
}

TEST_F(SurfaceDrawTest, StretchSamplesAndMirrors) {
    InitSoftware(8, 8);
    Kit::MemoryImage* source = Source(2, 1, {0xFF000001u, 0xFF000002u});
    const Rect clip(0, 0, 8, 8);
    DDImage* image = Canvas(4, 1, Pixels(4, 0));
    // Four pixels over two source columns: each sample is taken twice, with no mixing between the
    // columns.
    image->StretchBlt(source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), clip, Color::White, 0, true);
    EXPECT_EQ(SurfacePixels(*image), (Pixels{0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u}));

    for (bool fast : {true, false}) {
        DDImage* mirrored = Canvas(4, 1, Pixels(4, 0));
        mirrored->StretchBltMirror(source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), clip, Color::White, 0, fast);
        EXPECT_EQ(SurfacePixels(*mirrored), (Pixels{0xFF000002u, 0xFF000002u, 0xFF000001u, 0xFF000001u}))
            << fast;
    }
    // Clipped on the right: the mirrored part comes off the source's left.
    DDImage* clipped = Canvas(4, 1, Pixels(4, 0));
    // The mirrored picture runs 2, 2, 1, 1. The clip keeps its left half, which comes from source
    // column 1, and the other two pixels stay 0.
    clipped->StretchBltMirror(source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Color::White, 0,
                              true);
    EXPECT_EQ(SurfacePixels(*clipped), (Pixels{0xFF000002u, 0xFF000002u, 0, 0}));

    // Additive, colour alpha 128: half the amount.
    Kit::MemoryImage* grey = Source(1, 1, {0xFF404040u});
    DDImage* added = Canvas(2, 1, Pixels(2, 0x00101010u));
    // Alpha 128 halves 0x40 to 0x20, and 0x10 + 0x20 is 0x30.
    added->StretchBlt(grey, Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), clip, Color(255, 255, 255, 128), 1, true);
    EXPECT_EQ(SurfacePixels(*added), Pixels(2, 0x00303030u));
    // A clipped-away stretch keeps the bits.
    DDImage* untouched = MakeSurfaceImage(2, 1, Pixels(2, 0xFF000000u));
    untouched->StretchBlt(grey, Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Rect(5, 5, 1, 1), Color::White, 0, true);
    EXPECT_NE(untouched->mBits, nullptr);
}

// A destination rectangle of any ints (a movie's rectangle once held four INT_MIN) stretches,
// mirrored or not, fast or filtered, onto the screen surface without an overflow; one that
// misses the surface keeps its pixels.
TEST_F(SurfaceDrawTest, StretchesTakeAnyDestinationRectangle) {
    InitSoftware(8, 8);
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // The right edge is exclusive. INT_MIN + INT_MAX is -1, so the second rectangle ends left of
    // the surface, while starting 10 further right it ends at 9 and covers all eight columns. Four
    // values of INT_MAX start beyond the surface and would overflow if position and size were
    // added as ints. A negative size draws nothing.
    const struct {
        Rect dest;
        bool drawn;
    } cases[] = {
        {Rect(kMin, kMin, 64, 48), false},
        {Rect(kMin, kMin, kMax, kMax), false},
        {Rect(kMin + 10, kMin + 10, kMax, kMax), true},
        {Rect(kMax, kMax, kMax, kMax), false},
        {Rect(-1'000'000'000, -5, kMax, 20), true},
        {Rect(kMin, kMin, kMin, kMin), false},
    };
    Kit::MemoryImage* source = Source(2, 1, {0xFF000001u, 0xFF000002u});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dest.mX << " " << c.dest.mY << " " << c.dest.mWidth << " " << c.dest.mHeight);
        for (const bool mirror : {false, true})
            for (const bool fast : {true, false}) {
                DDImage* image = Canvas(8, 8, Pixels(64, 0));
                if (mirror)
                    image->StretchBltMirror(source, c.dest, Rect(0, 0, 2, 1), Rect(0, 0, 8, 8), Color::White,
                                            0, fast);
                else
                    image->StretchBlt(source, c.dest, Rect(0, 0, 2, 1), Rect(0, 0, 8, 8), Color::White, 0,
                                      fast);
                // The cases marked as drawn are there for the edge arithmetic and have no pixel
                // expectation. For the others all 64 pixels must keep their 0.
                if (!c.drawn) {
                    EXPECT_EQ(SurfacePixels(*image), Pixels(64, 0)) << mirror << fast;
                }
            }
    }
}

// The fast stretch (a scaled picture over the whole screen) and the fast translucent fill give
// the per-pixel forms' pixels: magnified and shrunk, mirrored, reaching past every edge, over
// sources with transparent, opaque and translucent runs, in both channel orders.
TEST_F(SurfaceDrawTest, VectorStretchesAndFillsMatchThePerPixelForms) {
    // The two whole-byte layouts only; the generator is seeded again for each, so both start from
    // the same sequence.
    for (const FormatCase& format : {kFormats[0], kFormats[1]}) {
        TearDown();
        SetUp();
        InitSoftware(96, 20, format.format);
        SCOPED_TRACE(format.name);
        std::mt19937 rng(11);
        const auto pick = [&rng](int lo, int hi) {
            return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
        };
        for (int trial = 0; trial < 400; ++trial) {
            const int w = pick(1, 40), h = pick(1, 8);
            Pixels picture;
            while (picture.size() < static_cast<std::size_t>(w * h)) {
                // Kind 0 keeps a random colour under alpha 0, while kind 3 is 0 throughout.
                // Together they cover transparent pixels with and without colour beside the opaque
                // and mixed runs.
                const int kind = pick(0, 3);
                for (int n = pick(1, 12); n > 0; --n) {
                    const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
                    picture.push_back(kind == 3 ? 0u : a << 24 | (rng() & 0xFFFFFFu));
                }
            }
            picture.resize(static_cast<std::size_t>(w * h));
            Kit::MemoryImage* source = Source(w, h, picture);
            const Rect src(pick(0, w - 1), pick(0, h - 1), 0, 0);
            const Rect part(src.mX, src.mY, pick(1, w - src.mX), pick(1, h - src.mY));
            // Position and size are chosen independently, so the destination may hang over any
            // edge, miss the 96 × 20 surface altogether or be cut by the clip rectangle as well.
            const Rect dest(pick(-30, 90), pick(-6, 18), pick(1, 120), pick(1, 24));
            const Rect clip(pick(-5, 20), pick(-2, 4), pick(20, 110), pick(5, 25));
            const bool mirror = pick(0, 3) == 0;
            const bool fill = pick(0, 4) == 0;
            const Color dim(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 254));
            // Stretches: white or tinted (any alpha), normal or additive.
            const Color tint = pick(0, 2) == 0
                                   ? Color::White
                                   : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
            const int mode = pick(0, 1);
            Pixels under(96 * 20);
            for (std::uint32_t& p : under)
                p = rng();
            // The choices between fill, mirror and stretch were made above and are captured, so
            // both passes draw the same thing.
            const auto pictures = PerPixelAndVector(96, 20, under, [&](DDImage& image) {
                if (fill)
                    image.FillRect(dest, dim, 0);
                else if (mirror)
                    image.StretchBltMirror(source, dest, part, clip, tint, mode, true);
                else
                    image.StretchBlt(source, dest, part, clip, tint, mode, true);
            });
            const std::size_t i = FirstDifference(pictures);
            if (i < pictures.first.size())
                ADD_FAILURE() << "trial " << trial
                              << (fill     ? " fill"
                                  : mirror ? " mirrored"
                                           : " stretch")
                              << " mode " << mode << " tint " << tint.ToInt() << " pixel (" << i % 96 << ", "
                              << i / 96 << "): " << std::hex << pictures.second[i] << ", per pixel "
                              << pictures.first[i];
        }
    }
}

// The turned picture's row form gives the per-pixel loop's pixels: any angle, centre and
// fractional place, white or tinted, normal or additive, from part of its picture or all of it
// (neighbours past the picture's last pixel clamped), cut by the clip, in both channel orders
// (the row form draws only the first; the other is the control). The screen memo's tests draw
// it through their write windows.
TEST_F(SurfaceDrawTest, VectorRotationMatchesThePerPixelForm) {
    constexpr int kW = 120, kH = 60;
    for (const FormatCase& format : {kFormats[0], kFormats[1]}) {
        TearDown();
        SetUp();
        InitSoftware(kW, kH, format.format);
        SCOPED_TRACE(format.name);
        std::mt19937 rng(23);
        const auto pick = [&rng](int lo, int hi) {
            return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
        };
        const auto real = [&rng](double lo, double hi) {
            // Steps of a hundred-thousandth of the range from lo up to, but not including, hi,
            // built on the generator's raw output.
            return lo + (hi - lo) * static_cast<double>(rng() % 100000) / 100000.0;
        };
        for (int trial = 0; trial < 300; ++trial) {
            const int w = pick(2, 48), h = pick(2, 40);
            Pixels picture(static_cast<std::size_t>(w * h));
            for (std::uint32_t& p : picture) {
                const int kind = pick(0, 3);
                const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
                p = a << 24 | (rng() & 0xFFFFFFu);
            }
            Kit::MemoryImage* source = Source(w, h, picture);
            const bool whole = pick(0, 2) == 0;
            const int sx = whole ? 0 : pick(0, w - 1), sy = whole ? 0 : pick(0, h - 1);
            const Rect part = whole ? Rect(0, 0, w, h) : Rect(sx, sy, pick(1, w - sx), pick(1, h - sy));
            const Rect clip(pick(-10, 40), pick(-10, 20), pick(10, 130), pick(10, 70));
            // About one angle in six is an exact multiple of a quarter turn, where edges run along
            // the pixel grid. The rest go from -7 to 7, a little more than a full turn (about
            // 6.28) either way.
            const double angle = pick(0, 5) == 0 ? pick(0, 3) * M_PI / 2 : real(-7.0, 7.0);
            const auto x = static_cast<float>(real(-20.0, 100.0)), y = static_cast<float>(real(-20.0, 50.0));
            // The centre is measured within the drawn part and not the whole picture, so its range
            // follows the part's size.
            const auto cx = static_cast<float>(real(0.0, part.mWidth)),
                       cy = static_cast<float>(real(0.0, part.mHeight));
            const bool white = pick(0, 2) != 0;
            const Color tint =
                white ? Color::White : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
            const int mode = pick(0, 3) == 0 ? 1 : 0;
            Pixels under(static_cast<std::size_t>(kW * kH));
            for (std::uint32_t& p : under)
                p = rng();
            const auto pictures = PerPixelAndVector(kW, kH, under, [&](DDImage& image) {
                image.BltRotated(source, x, y, part, clip, tint, mode, angle, cx, cy);
            });
            const std::size_t i = FirstDifference(pictures);
            if (i < pictures.first.size())
                ADD_FAILURE() << "trial " << trial << " angle " << angle << " mode " << mode << " pixel ("
                              << i % kW << ", " << i / kW << "): " << std::hex << pictures.second[i]
                              << ", per pixel " << pictures.first[i];
        }
    }
}

// One span of three pixels with one coverage byte for each. At full coverage the native 254
// becomes 253 over 0; over 255 the destination still adds 1, which makes 254.
TEST_F(SurfaceDrawTest, CoverageFill) {
    InitSoftware(8, 8);
    DDImage* image = Canvas(3, 1, {0x00000000u, 0x00FFFFFFu, 0x00123456u});
    const Kit::Span span{0, 0, 3};
    const std::uint8_t coverage[3] = {255, 255, 0};
    image->FillScanLinesWithCoverage(&span, 1, Color(255, 255, 255), 0, coverage, 0, 0, 3, 1);
    // The native colour is 254: 253 over 0, 254 over 255; coverage 0 leaves the pixel.
    EXPECT_EQ(SurfacePixels(*image), (Pixels{0x00FDFDFDu, 0x00FEFEFEu, 0x00123456u}));
}

TEST_F(SurfaceDrawTest, MatrixDrawingInTheLayoutsTheRasteriserWrites) {
    // 32-bit ARGB, 565 and 555 draw; blue-first 32-bit (which the rasteriser would write with
    // red and blue swapped) draws nothing.
    for (const FormatCase& f : {kFormats[0], kFormats[1], kFormats[2], kFormats[3]}) {
        SCOPED_TRACE(f.name);
        TearDown();
        SetUp();
        InitSoftware(8, 8, f.format);
        Kit::MemoryImage* source = Source(2, 2, Pixels(4, 0xFFFFFFFFu));
        DDImage* image = Canvas(4, 4, Pixels(16, 0));
        // The default matrix leaves the picture unturned and unscaled, and the position is its
        // centre: a 2 × 2 picture at (2, 2) covers x and y from 1 to 2, with a border of untouched
        // pixels around it.
        image->BltMatrix(source, 2, 2, Kit::Matrix3(), Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2),
                         false);
        const Pixels p = SurfacePixels(*image);
        // Red in the lowest byte marks the blue-first layout, where the canvas must stay 0. In the
        // other 32-bit layout opaque white is stored whole, and the green mask tells 565 from 555.
        const std::uint32_t white = f.format.bitsPerPixel == 32
                                        ? (f.format.redMask == 0xFF ? 0u : 0xFFFFFFFFu)
                                    : f.format.greenMask == 0x07E0 ? 0xFFFFu
                                                                   : 0x7FFFu;
        for (int i = 0; i < 16; ++i) {
            const int x = i % 4, y = i / 4;
            EXPECT_EQ(p[static_cast<std::size_t>(i)], x >= 1 && x <= 2 && y >= 1 && y <= 2 ? white : 0u) << i;
        }
    }
}

} // namespace
