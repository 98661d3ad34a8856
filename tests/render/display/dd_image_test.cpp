// Display-surface images on the software display: where the pixels live (bits, both,
// surface, the adopted screen surface), which route each draw takes, building a surface in
// every display format and reading it back.

#include "tests/render/display/display_fixture.h"

#include "render/graphics/graphics.h"

#include <algorithm>
#include <functional>

namespace {

using display_test::DisplayTest;
using Kit::Color;
using Kit::DDImage;
using Kit::Rect;

// Opaque black: alpha is 255, so it never counts as transparent. A surface keeps no alpha, so the
// same pixel is stored there as plain 0.
constexpr std::uint32_t kBlack = 0xFF000000u;

// One pixel's round trip: argb goes in, stored is the raw surface value, and readBack is what
// GetBits returns once the surface is the only source. Example for 565 white: 31, 63 and 31 fill
// the word as 0xFFFF, and shifting them back up by 3, 2 and 3 bits gives F8, FC, F8. The lost low
// bits return as zeros.
struct ReadBackCase {
    const char* name;
    platform::PixelFormat format;
    std::uint32_t argb;
    std::uint32_t stored;
    std::uint32_t readBack;
};

TEST_F(DisplayTest, SurfaceStoresTheHighBitsOfEachChannelAndReadsBackOpaque) {
    const ReadBackCase cases[] = {
        {"32-bit", platform::PixelFormat{}, 0x00123456u, 0x00123456u, 0xFF123456u},
        {"32-bit blue first", display_test::FormatBgr(), 0x80123456u, 0x00563412u, 0xFF123456u},
        {"565 white", display_test::Format565(), 0xFFFFFFFFu, 0xFFFFu, 0xFFF8FCF8u},
        {"555 white", display_test::Format555(), 0xFFFFFFFFu, 0x7FFFu, 0xFFF8F8F8u},
        {"other 16-bit masks", display_test::Format444(), 0xFF123456u, 0x0135u, 0xFF103050u},
    };
    for (const ReadBackCase& c : cases) {
        // The pixel format is chosen in InitSoftware, so each case rebuilds the fixture by hand to
        // get a display in its own format. The trace names the case when a check fails.
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        InitSoftware(8, 8, c.format);
        DDImage* image = MakeSurfaceImage(1, 1, {c.argb});
        ASSERT_TRUE(image->GenerateDDSurface());
        EXPECT_EQ(SurfacePixels(*image), std::vector<std::uint32_t>{c.stored});
        // With the software copies gone, GetBits has to convert from the surface. Without this
        // step it could hand back the original pixel and the loss of low bits would not show.
        image->DropSoftwareCopies();
        ASSERT_NE(image->GetBits(), nullptr);
        EXPECT_EQ(image->GetBits()[0], c.readBack);
        // The image is one pixel, so index 1 is the word just past its end. Reading back must
        // restore the guard word there as well as the pixel.
        EXPECT_EQ(image->GetBits()[1], Kit::MemoryImage::kGuardWord);
    }
}

// Pixels for a one-row image, and the raw 16-bit values expected in its surface. hasTrans says
// whether alpha is looked at: with it off, 0x00FFFFFF is stored as ordinary white, 0xFFFF.
struct KeyCase {
    const char* name;
    std::vector<std::uint32_t> pixels;
    bool hasTrans;
    std::vector<std::uint32_t> stored;
};

TEST_F(DisplayTest, SixteenBitSurfaceKeysItsTransparentPixels) {
    InitSoftware(8, 8, display_test::Format565());
    // In the first case the last group runs from 65504 to 65535. White already uses 65535, so
    // 65504 (0xFFE0) is the lowest free value. Both the alpha 0 and the alpha 0x80 pixel get that
    // one key. In the second case no visible pixel uses 0, so the key stays 0.
    const KeyCase cases[] = {
        // The first transparent pixel converts to 0, which opaque black has too: the key
        // becomes the lowest free value of the last 32-value group with one (65504).
        {"key taken by a visible pixel",
         {kBlack, 0x00000000u, 0xFFFFFFFFu, 0x80FFFFFFu},
         true,
         {0, 0xFFE0, 0xFFFF, 0xFFE0}},
        {"free key", {0xFFFFFFFFu, 0x00000000u}, true, {0xFFFF, 0}},
        {"nothing transparent", {kBlack, 0xFFFFFFFFu}, true, {0, 0xFFFF}},
        {"no transparency flag", {0xFFFFFFFFu, 0x00FFFFFFu}, false, {0xFFFF, 0xFFFF}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        DDImage* image = MakeSurfaceImage(static_cast<int>(c.pixels.size()), 1, c.pixels, c.hasTrans);
        ASSERT_TRUE(image->GenerateDDSurface());
        EXPECT_EQ(SurfacePixels(*image), c.stored);
    }
}

TEST_F(DisplayTest, ImageWithPartialAlphaGetsNoSurface) {
    InitSoftware(8, 8);
    DDImage* image = MakeImage(2, 1, {0x80FFFFFFu, kBlack});
    // One pixel with alpha 0x80 is enough to refuse the surface, since no transparency flag turns
    // it into a key here. The refusal also leaves mWantSurface false.
    EXPECT_FALSE(image->GenerateDDSurface());
    EXPECT_FALSE(image->mWantSurface);
    EXPECT_EQ(image->mSurface, nullptr);
}

// An image someone still holds when the display goes: its pixels come back from the surface
// in the display's format, and from then on it draws on its bits without the display.
TEST_F(DisplayTest, ImageOutlivingTheDisplayKeepsItsPixelsAndNeverCallsIt) {
    InitSoftware(8, 8, display_test::Format565());
    // Held by the test itself rather than made through a fixture helper, because it has to stay
    // alive after the display is destroyed.
    auto image = std::make_unique<DDImage>(mDisplay.get());
    const std::uint32_t pixels[2] = {0xFF102030u, 0xFF405060u}; // exact in 565
    image->SetBits(pixels, 2, 1, true);
    image->SetImageMode(false, false);
    ASSERT_TRUE(image->GenerateDDSurface());
    // Purging after the surface exists leaves the surface as the only copy, so the display's end
    // must fetch the pixels back or they are lost.
    image->PurgeBits();
    ASSERT_EQ(image->mBits, nullptr);
    ASSERT_NE(image->mSurface, nullptr);
    auto never = std::make_unique<DDImage>(mDisplay.get()); // nothing to keep

    // Both images are still alive here, so destroying the display has to detach them. The app's
    // pointer is cleared next so that nothing reaches the dead display through it.
    mDisplay.reset();
    mApp.display = nullptr;
    EXPECT_TRUE(image->IsDetached());
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF102030u);
    EXPECT_EQ(image->mBits[1], 0xFF405060u);
    EXPECT_FALSE(image->GenerateDDSurface());
    EXPECT_FALSE(image->Check3D());

    {
        Kit::Graphics g(image.get());
        g.SetColor(Color(0xFF, 0, 0));
        g.FillRect(1, 0, 1, 1);
        g.DrawLine(0, 0, 1, 0);
        // The source has neither pixels nor a display. Drawing it must leave the target as it was,
        // which the red pixel checked below confirms.
        g.DrawImage(never.get(), 0, 0);
    }
    EXPECT_EQ(image->GetBits()[1], 0xFFFF0000u);
    Kit::MemoryImage target;
    target.Create(2, 1);
    {
        Kit::Graphics g(&target);
        g.FillRect(0, 0, 2, 1);
        g.DrawImage(image.get(), 0, 0);
    }
    // Drawn from its bits (the blend rounds full red down by one step).
    EXPECT_EQ(target.GetBits()[1] & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_GE((target.GetBits()[1] >> 16) & 0xFF, 0xFEu);
    // With no surface to move into, the pixels must still survive a purge followed by ReInit and
    // come back unchanged.
    image->PurgeBits();
    image->ReInit();
    EXPECT_EQ(image->GetBits()[1], 0xFFFF0000u);
    // Destroys both images while no display exists, so their destructors are covered too.
    image.reset();
    never.reset();
}

TEST_F(DisplayTest, PurgeMovesThePixelsIntoTheSurfaceAndBack) {
    InitSoftware(8, 8);
    // The pixels start in the surface alone, so the GetBits call that follows must copy them back.
    DDImage* image = MakeSurfaceOnlyImage(2, 1, {0xFF102030u, 0xFF405060u});
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF405060u);

    // With 3D on the pixels leave the surface for good.
    mDisplay->Set3D(true);
    image->PurgeBits();
    EXPECT_EQ(image->mSurface, nullptr);
    mDisplay->Set3D(false);

    // Pixels held only in the native data are brought back before a surface is built from them.
    image->mWantSurface = false;
    // With mWantSurface off, the purge puts the pixels in the native data instead of a surface.
    // GenerateDDSurface must then restore them first, and it succeeds although the flag was
    // cleared.
    image->PurgeBits();
    EXPECT_EQ(image->mBits, nullptr);
    ASSERT_TRUE(image->GenerateDDSurface());
    EXPECT_EQ(SurfacePixels(*image), (std::vector<std::uint32_t>{0x102030u, 0x405060u}));
}

TEST_F(DisplayTest, ClearingAnImageWhosePixelsLiveInItsSurfaceClearsThem) {
    InitSoftware(8, 8);
    DDImage* image = MakeSurfaceOnlyImage(2, 1, {0xFF102030u, 0xFF405060u});
    // Clear has to override the surface's content. If it touched only the absent bits, GetBits
    // would bring the old colours back. Cleared pixels are 0, fully transparent, not opaque black.
    image->Clear();
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[0], 0u);
    EXPECT_EQ(image->GetBits()[1], 0u);
}

TEST_F(DisplayTest, WindowedDisplayMakesItsOffScreenSurfaceWithoutTheSeparateDrawFlag) {
    InitSoftware(8, 8);
    DDImage* screen = mDisplay->GetScreenImage();
    // At first the screen image adopts the display's own draw surface, so drawing on it goes
    // straight there.
    EXPECT_EQ(screen->mSurface, mDisplay->GetDrawSurface());
    EXPECT_FALSE(screen->mLockDisabled);
    // Switching to the separate draw surface uses the one already made.
    mDisplay->CreateScreenImage(true);
    // The screen image is fetched again because CreateScreenImage may have replaced it, which
    // would leave the earlier pointer stale.
    screen = mDisplay->GetScreenImage();
    ASSERT_NE(screen->mSurface, nullptr);
    EXPECT_NE(screen->mSurface, mDisplay->GetDrawSurface());
    EXPECT_TRUE(screen->mLockDisabled);
}

// --- routes ------------------------------------------------------------------------------------------

enum class Home { Bits, Both, Surface, Adopted };

// A named draw call that puts white on a 4 × 4 image. The white source is passed in so that draws
// needing no source can ignore it.
struct Draw {
    const char* name;
    std::function<void(DDImage&, Kit::MemoryImage& white)> draw;
    // False for draws that take the surface route whatever the image: without a surface
    // they draw nothing.
    bool bitsRoute = true;
};

std::vector<Draw> Draws() {
    // The lambdas capture this clip rectangle by value, because they are called after the function
    // has returned.
    const Rect all(0, 0, 4, 4);
    return {
        {"FillRect", [](DDImage& d, Kit::MemoryImage&) { d.FillRect(Rect(1, 1, 2, 2), Color::White, 0); }},
        {"DrawLine", [](DDImage& d, Kit::MemoryImage&) { d.DrawLine(1, 1, 2, 2, Color::White, 0); }},
        {"DrawLineAA", [](DDImage& d, Kit::MemoryImage&) { d.DrawLineAA(1, 1, 3, 3, Color::White, 0); }},
        {"Blt", [](DDImage& d, Kit::MemoryImage& w) { d.Blt(&w, 1, 1, Rect(0, 0, 2, 2), Color::White, 0); }},
        {"Blt additive",
         [](DDImage& d, Kit::MemoryImage& w) { d.Blt(&w, 1, 1, Rect(0, 0, 2, 2), Color::White, 1); }},
        {"BltF", [all](DDImage& d,
                       Kit::MemoryImage& w) { d.BltF(&w, 1, 1, Rect(0, 0, 2, 2), all, Color::White, 0); }},
        {"BltRotated",
         [all](DDImage& d, Kit::MemoryImage& w) {
             d.BltRotated(&w, 0, 0, all, all, Color::White, 0, 0.3, 2, 2);
         }},
        {"StretchBlt fast",
         [all](DDImage& d, Kit::MemoryImage& w) {
             // This differs from the filtered stretch below only in the last argument, and that
             // decides the route: on an image without a surface the fast stretch draws nothing,
             // while the filtered one draws into the bits.
             d.StretchBlt(&w, Rect(1, 1, 3, 3), Rect(0, 0, 2, 2), all, Color::White, 0, true);
         },
         false},
        {"StretchBlt filtered",
         [all](DDImage& d, Kit::MemoryImage& w) {
             d.StretchBlt(&w, Rect(1, 1, 3, 3), Rect(0, 0, 2, 2), all, Color::White, 0, false);
         }},
        {"BltMatrix",
         [all](DDImage& d, Kit::MemoryImage& w) {
             d.BltMatrix(&w, 2, 2, Kit::Matrix3(), all, Color::White, 0, Rect(0, 0, 2, 2), false);
         },
         false},
        {"BltTrianglesTex",
         [all](DDImage& d, Kit::MemoryImage& w) {
             // Two corners lie at 5, outside the 4 × 4 image, so the clip rectangle has to cut the
             // triangle.
             const Kit::TriVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {5, 0, 1, 0, 0}, {0, 5, 0, 1, 0}}};
             d.BltTrianglesTex(&w, tri, 1, all, Color::White, 0, 0, 0, false);
         },
         false},
        {"FillScanLinesWithCoverage",
         [](DDImage& d, Kit::MemoryImage&) {
             const Kit::Span span{2, 1, 2};
             // Full coverage for both pixels, so the span is painted at full strength.
             const std::uint8_t coverage[2] = {255, 255};
             d.FillScanLinesWithCoverage(&span, 1, Color::White, 0, coverage, 1, 2, 2, 1);
         },
         false},
    };
}

// Some pixel of a 4 × 4 picture drawn on black has colour.
bool Lit(const std::uint32_t* pixels) {
    // Reads exactly 16 values, so the caller must pass a 4 × 4 picture. Alpha is masked off
    // because black is 0xFF000000 in bits but may be 0 elsewhere.
    return std::any_of(pixels, pixels + 16, [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; });
}

TEST_F(DisplayTest, EachDrawLandsInThePixelHomeItsRouteGives) {
    InitSoftware(4, 4);
    Kit::MemoryImage white(&mApp);
    const std::vector<std::uint32_t> whitePixels(16, 0xFFFFFFFFu);
    white.SetBits(whitePixels.data(), 4, 4, true);
    const std::vector<std::uint32_t> black(16, kBlack);

    for (const Home home : {Home::Bits, Home::Both, Home::Surface, Home::Adopted}) {
        for (const Draw& draw : Draws()) {
            SCOPED_TRACE(std::string(draw.name) + " home " + std::to_string(static_cast<int>(home)));
            DDImage* image = nullptr;
            if (home == Home::Adopted) {
                image = mDisplay->GetScreenImage();
                // The screen image is shared by all the draws of this home. Without blacking it
                // out, white left by the previous draw would make the next check pass by itself.
                image->FillRect(Rect(0, 0, 4, 4), Color(0, 0, 0), 0);
            } else if (home == Home::Bits) {
                image = MakeImage(4, 4, black); // committed bits: alpha, so the bits route
            } else {
                image = MakeSurfaceImage(4, 4, black);
                ASSERT_TRUE(image->GenerateDDSurface());
                // Home::Both skips this purge and keeps its bits beside the surface. Both homes
                // end in the same state, because a draw into the surface makes the bits stale and
                // drops them.
                if (home == Home::Surface) image->PurgeBits();
            }
            draw.draw(*image, white);
            if (home == Home::Bits) {
                EXPECT_EQ(image->mSurface, nullptr);
                ASSERT_NE(image->mBits, nullptr);
                // Draws without a bits route must leave the picture black, so the expected result
                // is the flag itself.
                EXPECT_EQ(Lit(image->mBits.get()), draw.bitsRoute);
            } else if (home == Home::Adopted) {
                // The screen image is judged by what reaches the frame, so it has to be presented
                // first.
                ASSERT_TRUE(mDisplay->Redraw());
                EXPECT_TRUE(Lit(Frame().pixels.data()));
            } else {
                // The surface holds the only copy, and it shows the draw.
                EXPECT_EQ(image->mBits, nullptr);
                ASSERT_NE(image->mSurface, nullptr);
                // GetBits comes after the check that mBits is null, since reading may bring the
                // pixels back into mBits.
                ASSERT_NE(image->GetBits(), nullptr);
                EXPECT_TRUE(Lit(image->GetBits()));
            }
        }
    }
}

TEST_F(DisplayTest, DrawThatCannotReachTheSurfaceKeepsTheSoftwareCopies) {
    InitSoftware(4, 4, display_test::Format444());
    Kit::MemoryImage white(&mApp);
    const std::vector<std::uint32_t> whitePixels(4, 0xFFFFFFFFu);
    white.SetBits(whitePixels.data(), 2, 2, true);
    const Rect all(0, 0, 4, 4);
    const std::vector<std::uint32_t> black(16, kBlack);

    // Partial alpha: no surface, and the mirrored blit has no bits route.
    DDImage* alpha = MakeImage(4, 4, black);
    alpha->BltMirror(&white, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    ASSERT_NE(alpha->mBits, nullptr);
    // The mirrored white source was aimed at the top left corner, so pixel 0 would have changed
    // had anything been drawn.
    EXPECT_EQ(alpha->mBits[0], kBlack);

    // The rasteriser cannot write 16-bit masks other than 565 and 555.
    DDImage* other = MakeSurfaceImage(4, 4, black);
    ASSERT_TRUE(other->GenerateDDSurface());
    other->BltMatrix(&white, 2, 2, Kit::Matrix3(), all, Color::White, 0, Rect(0, 0, 2, 2), false);
    const Kit::TriVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}}};
    other->BltTrianglesTex(&white, tri, 1, all, Color::White, 0, 0, 0, false);
    // The bits are dropped only when a draw reaches the surface. Dropping them after a failed draw
    // would throw away a copy that is still valid.
    ASSERT_NE(other->mBits, nullptr);
    EXPECT_EQ(SurfacePixels(*other), std::vector<std::uint32_t>(16, 0u));

    // A source that is not a memory image draws nothing.
    Kit::Image plain;
    // A base image with a size but no pixels. The size gives the source rectangles something to
    // fit, so it is the image's type that stops the draws.
    plain.mWidth = plain.mHeight = 2;
    other->BltRotated(&plain, 0, 0, Rect(0, 0, 2, 2), all, Color::White, 0, 0.5, 1, 1);
    other->StretchBlt(&plain, all, Rect(0, 0, 2, 2), all, Color::White, 0, true);
    other->StretchBltMirror(&plain, all, Rect(0, 0, 2, 2), all, Color::White, 0, true);
    EXPECT_NE(other->mBits, nullptr);

    // The additive anti-aliased line draws nothing.
    other->DrawLineAA(0, 0, 3, 2, Color::White, 1);
    EXPECT_NE(other->mBits, nullptr);
}

TEST_F(DisplayTest, HorizontalLineBecomesARectangleFill) {
    InitSoftware(8, 8);
    DDImage* image = MakeSurfaceImage(8, 8, std::vector<std::uint32_t>(64, kBlack));
    // The ends are given right to left with fractions. They truncate to x 5 and 1 on row 3, and
    // both ends are included, so five pixels are lit.
    image->DrawLine(5.7, 3.2, 1.2, 3.2, Color::White, 0);
    const std::vector<std::uint32_t> pixels = SurfacePixels(*image);
    for (int i = 0; i < 64; ++i) {
        const bool lit = i / 8 == 3 && i % 8 >= 1 && i % 8 <= 5;
        // White arrives as 0xFE in each channel because the blend rounds down by one step.
        EXPECT_EQ(pixels[static_cast<std::size_t>(i)], lit ? 0x00FEFEFEu : 0u) << i;
    }
}

TEST_F(DisplayTest, SoftwareCursorShowsWithout3D) {
    mApp.cursorArea = 4;
    InitSoftware(16, 16);
    Kit::MemoryImage cursor(&mApp);
    const std::vector<std::uint32_t> red(4, 0xFFFF0000u);
    cursor.SetBits(red.data(), 2, 2, true);
    // The display takes shared ownership through the intrusive pointer, so it gets a heap copy.
    // The local cursor object must not be handed over, as it is destroyed with the scope.
    mDisplay->SetCursorImage(boost::intrusive_ptr<Kit::Image>(new Kit::MemoryImage(cursor)));
    mApp.hasCursor = true;
    mApp.cursorX = 8;
    mApp.cursorY = 8;
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::Frame& frame = Frame();
    // The 2 × 2 cursor is centred on the pointer: 8 minus half of 2 is 7, so it covers 7 and 8 on
    // both axes. Every other pixel must stay black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(frame.pixels[static_cast<std::size_t>(y * 16 + x)] & 0xFFFFFFu,
                      x >= 7 && x < 9 && y >= 7 && y < 9 ? 0xFF0000u : 0u)
                << x << "," << y;
}

} // namespace
