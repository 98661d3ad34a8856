/*
 * Checks where drawable graphics end up, how they scale, tint and answer hit tests, and how
 * off-screen surfaces, screen captures and the shared image store behave at their limits. The
 * drawing tests place a graphic by its centre or top-left corner, draw it into a fresh Canvas,
 * then read back the drawn box or single pixels. Pixels are 32-bit values with alpha in the top
 * byte, followed by red, green and blue. The capture tests that need known pixels pass them to
 * buildFrom, so they do not depend on a display.
 */
#include "effects/image_graphics.h"
#include "effects/prerender_graphic.h"
#include "effects/screenshot_image.h"
#include "effects/shared_images_manager.h"
#include "render/graphics/graphics.h"
#include "swrender/sw_tri.h"
#include "tests/effects/effects_test_support.h"

#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using effects_test::makeImage;
using effects_test::pixelAt;
using effects_test::SizedGraphic;
using Canvas = effects_test::Canvas;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The sub-pixel blits may leave an edge row or column out, so placement is compared within
// a pixel.
void expectBox(const Kit::Rect& drawn, const Kit::Rect& expected) {
    // The four edges are compared rather than the size, so a one-pixel error at each side may add
    // up: for an expected x range of 5 to 9, anything from 4..10 down to 6..8 passes.
    EXPECT_NEAR(drawn.mX, expected.mX, 1);
    EXPECT_NEAR(drawn.mY, expected.mY, 1);
    EXPECT_NEAR(drawn.mX + drawn.mWidth, expected.mX + expected.mWidth, 1);
    EXPECT_NEAR(drawn.mY + drawn.mHeight, expected.mY + expected.mHeight, 1);
}

} // namespace

TEST(SharedImageGraphic, HitTestWithAlphaThreshold) {
    std::vector<std::uint32_t> bits(16, 0);
    // The index is row times width plus column, 1 * 4 + 2 = 6. The other fifteen pixels stay fully
    // transparent, so an alpha-aware hit can come from this one alone.
    bits[1 * 4 + 2] = 0x0AFFFFFFu; // alpha 10 at (2, 1)
    graphic::SharedImageGraphic g(makeImage(4, 4, bits));
    g.setLeftTop(100, 50);
    // Screen (102, 51) less the corner (100, 50) is local (2, 1). The comparison is strict: alpha
    // 10 does not pass a threshold of 10 but passes 9.
    EXPECT_FALSE(g.hitTest(102, 51, true, 10));
    EXPECT_TRUE(g.hitTest(102, 51, true, 9));
    // With the alpha check off, a transparent pixel counts as hit and the bounds alone decide. The
    // right edge is exclusive: 100 + 4 = 104 is already outside.
    EXPECT_TRUE(g.hitTest(100, 50, false, 0));
    EXPECT_FALSE(g.hitTest(104, 50, false, 0));
    EXPECT_FALSE(g.hitTest(99, 50, false, 0));
    // The rectangle covers x 98..102 and y 48..51, so its last column and row just reach the
    // visible pixel at (102, 51). One column less ends at x 101 and misses it.
    EXPECT_TRUE(g.hitTestRect(98, 48, 5, 4, true, 0));
    EXPECT_FALSE(g.hitTestRect(98, 48, 4, 4, true, 0));
    // Scaled by 2 about its centre (102, 52): the inverse transform truncates toward the
    // centre, so screen (103, 50) is local (2, 1) and screen (100, 50) local (1, 1).
    g.setScale(2);
    // The offset from the centre is (1, -2), halved to (0.5, -1). Dropping the fraction and adding
    // the local centre (2, 2) gives (2, 1), the visible pixel.
    EXPECT_TRUE(g.hitTest(103, 50, true, 0));
    EXPECT_FALSE(g.hitTest(100, 50, true, 0));
}

TEST(SharedImageGraphic, WithoutImageNothingHits) {
    // The path names no existing picture, so the graphic has no image. Hit tests must then answer
    // false even with the alpha check off, and the width must read 0.
    graphic::ImageGraphic g("no/such/image.png");
    EXPECT_FALSE(g.hasImage());
    EXPECT_FALSE(g.hitTest(0, 0, false, 0));
    EXPECT_FALSE(g.hitTestRect(0, 0, 10, 10, false, 0));
    EXPECT_EQ(g.getWidth(), 0);
}

TEST(SharedImageGraphic, SetImageKeepsTheCentre) {
    graphic::SharedImageGraphic g(makeImage(4, 4, kWhite));
    g.setCenter(10, 10);
    // The new picture has another size, so the corner has to be worked out again from the kept
    // centre: 10 - 8 / 2 = 6 across and 10 - 2 / 2 = 9 down.
    g.setImage(makeImage(8, 2, kWhite));
    EXPECT_EQ(g.mCenter, Vec2f(10, 10));
    EXPECT_EQ(g.mLeftTop, Vec2f(6, 9));
}

TEST(SharedImageGraphic, DrawsTintedAtItsPlaceOrScaledAboutItsCentre) {
    Canvas c;
    graphic::SharedImageGraphic g(makeImage(4, 4, kWhite));
    g.setLeftTop(5, 6);
    g.mColor = Kit::Color(255, 0, 0, 255);
    g.draw(&c.g);
    expectBox(c.drawn(), Kit::Rect(5, 6, 4, 4));
    // One pixel in from the corner (5, 6), so an edge row or column left out by the sub-pixel blit
    // cannot affect the colour read here.
    const std::uint32_t middle = pixelAt(*c.image, 6, 7);
    EXPECT_GE((middle >> 16) & 0xFF, 250u);
    // Green and blue share the low 16 bits. Tinting white with pure red must leave both at exactly
    // 0, while red itself gets a small tolerance.
    EXPECT_EQ(middle & 0xFFFF, 0u);
    // The tint must not leak into whatever is drawn next through the same context, so colourizing
    // has to be off again after draw.
    EXPECT_FALSE(c.g.GetColorizeImages());

    Canvas scaled;
    g.setCenter(20, 15);
    g.setScale(2);
    g.draw(&scaled.g);
    // At scale 2 the 4 x 4 picture covers 8 x 8, and half of that is taken from the centre: (20 -
    // 4, 15 - 4) = (16, 11).
    expectBox(scaled.drawn(), Kit::Rect(16, 11, 8, 8));
}

TEST(ImageGraphicVariants, NonScaledAndScaledWhenNeeded) {
    Canvas plain;
    graphic::NonScaledImageGraphic nonScaled(makeImage(4, 4, kWhite));
    nonScaled.setCenter(20, 15);
    nonScaled.setScale(2);
    nonScaled.setRotation(1);
    nonScaled.draw(&plain.g);
    // Drawn unscaled at the (scaled) top-left corner.
    expectBox(plain.drawn(), Kit::Rect(16, 11, 4, 4));

    Canvas scaled;
    // Unlike the variant above, this one does honour the scale, so the same centre and scale give
    // the same corner but an 8 x 8 box.
    graphic::ScaledWhenNeededImageGraphic whenNeeded(makeImage(4, 4, kWhite));
    whenNeeded.setCenter(20, 15);
    whenNeeded.setScale(2);
    whenNeeded.setRotation(1); // ignored
    whenNeeded.draw(&scaled.g);
    expectBox(scaled.drawn(), Kit::Rect(16, 11, 8, 8));
}

TEST(FillRectGraphic, FillsWithItsColour) {
    Canvas c;
    graphic::FillRectGraphic g(Kit::Rect(2, 3, 5, 4));
    g.mColor = Kit::Color(0, 255, 0, 255);
    g.draw(&c.g);
    expectBox(c.drawn(), Kit::Rect(2, 3, 5, 4));
    // The fill lies on whole pixels, so even its corner pixel can be compared exactly, without the
    // tolerance the picture blits need.
    EXPECT_EQ(pixelAt(*c.image, 2, 3), 0xFF00FF00u);
}

TEST(MetaGraphic, MovesScalesAndTintsItsChildren) {
    SizedGraphic a(10, 10), b(4, 4);
    a.setCenter(5, 5);
    b.setCenter(20, 20);
    graphic::MetaGraphic group;
    // The group holds plain pointers to graphics owned by the test, so these must outlive its use
    // of them.
    group.mChildren = {&a, &b};
    // Moving the group from its initial centre shifts each child by the same (10, 5) and keeps
    // their spacing: a goes from (5, 5) to (15, 10), b from (20, 20) to (30, 25).
    group.setCenter(10, 5);
    EXPECT_EQ(a.mCenter, Vec2f(15, 10));
    EXPECT_EQ(a.mLeftTop, Vec2f(10, 5));
    EXPECT_EQ(b.mCenter, Vec2f(30, 25));
    group.setAlpha(40);
    EXPECT_EQ(b.mColor.mAlpha, 40);
    group.setScale(2);
    EXPECT_EQ(a.mXScale, 2);
    EXPECT_EQ(b.mYScale, 2);
    // The scale was passed on to the children, yet the group's width is still the unscaled 10.
    // Once a is removed, b's 4 remains.
    EXPECT_EQ(group.getWidth(), 10);
    group.removeChild(&a);
    EXPECT_EQ(group.getWidth(), 4);
    group.removeChild(&b);
    EXPECT_EQ(group.getWidth(), 0); // an empty group is asked safely
    EXPECT_EQ(group.getHeight(), 0);
    group.setCenter(1, 1);
}

TEST(Prerender, SurfaceIsAtLeastOnePixelAndTransparent) {
    // Both sizes are raised from 0 to 1, so mImage exists and can be read without a null check.
    graphic::PrerenderSurface surface(0, 0);
    EXPECT_EQ(surface.mImage->mWidth, 1);
    EXPECT_EQ(surface.mImage->mHeight, 1);
    EXPECT_EQ(pixelAt(*surface.mImage, 0, 0), 0u);
}

// A surface as tall as a text's lines times a spacing from data: a size no image may have is
// refused with one log line instead of asking for gigabytes.
TEST(Prerender, ASurfaceNoImageMayHoldIsOnePixelWithALogLine) {
    // The cases sit on both sides of a side length of 16'384: one pixel more is refused even at
    // height 1. For 100'000 x 100'000 the pixel count, ten thousand million, would not fit in a
    // 32-bit int.
    const struct {
        int width, height;
        bool refused;
    } cases[] = {
        {208, 16'777'216 * 3, true}, {100'000, 100'000, true}, {16'385, 1, true},
        {16'384, 1'024, false},      {208, 16'384, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The capture has to start before the surface is built, because the refusal is logged
        // during construction.
        data_test::DataLogCapture log;
        graphic::PrerenderSurface surface(c.width, c.height);
        EXPECT_EQ(surface.mImage->mWidth, c.refused ? 1 : c.width);
        EXPECT_EQ(surface.mImage->mHeight, c.refused ? 1 : c.height);
        if (c.refused)
            EXPECT_TRUE(
                log.OneLineWith({std::to_string(c.width) + " x " + std::to_string(c.height), "refused"}))
                << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty());
        surface.mGraphics->SetColor(Kit::Color(255, 255, 255, 255));
        // Fills the size that was asked for, not the one obtained. After a refusal this reaches
        // far beyond the single pixel, so the drawing has to be clipped to the image.
        surface.mGraphics->FillRect(0, 0, c.width, c.height);
    }
}

TEST(Prerender, GraphicDrawsWhatWasDrawnIntoItsSurface) {
    graphic::ImageForPrerenderGraphic g(6, 4);
    g.surface().mGraphics->SetColor(Kit::Color(255, 255, 255, 255));
    g.surface().mGraphics->FillRect(0, 0, 6, 4);
    g.setCenter(20, 15);
    // The anchor is kept for reading back but does not shift the picture: the inner corner is
    // still the centre less half the size, (20 - 3, 15 - 2) = (17, 13).
    g.setAnchor(1, 2);
    EXPECT_EQ(g.getAnchor(), Vec2f(1, 2));
    EXPECT_EQ(g.getWidth(), 6);
    EXPECT_EQ(g.inner().mLeftTop, Vec2f(17, 13));
    Canvas c;
    g.draw(&c.g);
    expectBox(c.drawn(), Kit::Rect(17, 13, 6, 4));
}

TEST(ScreenshotImage, ConstructionLimits) {
    struct Case {
        int radius, divisor;
        bool plain;
        int outRadius, outDivisor;
    };
    // Plain mode needs -1 for both values; a single -1, as in {-1, 2}, is raised to 1 and the
    // capture stays blurred. The radius is held to 1..10, so 25 becomes 10, and a divisor of 0
    // becomes 1.
    const Case cases[] = {
        {-1, -1, true, 1, 1}, {0, 0, false, 1, 1}, {25, 3, false, 10, 3},
        {-1, 2, false, 1, 2}, {4, 1, false, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << "," << c.divisor);
        graphic::ScreenshotImage shot(c.radius, c.divisor);
        EXPECT_EQ(shot.mPlain, c.plain);
        EXPECT_EQ(shot.mBlurRadius, c.outRadius);
        EXPECT_EQ(shot.mBrightnessDivisor, c.outDivisor);
    }
}

TEST(ScreenshotImage, BlurSpreadsAWhiteLineIntoThreeGreyColumns) {
    std::vector<std::uint32_t> source(9 * 9, 0xFF000000u);
    for (int y = 0; y < 9; ++y)
        source[static_cast<std::size_t>(y) * 9 + 4] = kWhite;
    graphic::ScreenshotImage shot(1, 1);
    shot.buildFrom(source.data(), 9, 9);
    ASSERT_TRUE(shot.mImage);
    EXPECT_EQ(shot.getWidth(), 9);
    for (int x = 0; x < 9; ++x) {
        SCOPED_TRACE(x);
        // Radius 1 averages three pixels, so the line at x 4 reaches columns 3 to 5 with 255 / 3 =
        // 85, or 0x55, in each.
        const std::uint32_t expected = (x >= 3 && x <= 5) ? 0xFF555555u : 0xFF000000u;
        EXPECT_EQ(pixelAt(*shot.mImage, x, 4), expected);
    }
    // At the ends of the line the column sum reaches past the image (black): 2 × 85 / 3.
    EXPECT_EQ(pixelAt(*shot.mImage, 4, 0), 0xFF383838u);
}

TEST(ScreenshotImage, DivisorDarkensOnceAndPlainCopies) {
    std::vector<std::uint32_t> source(5 * 5, 0x80F0F0F0u);
    // Dividing in both the row and the column pass would darken the picture twice, so the divisor
    // may count in one of them. The blurred result also comes out opaque although the source alpha
    // is 0x80.
    graphic::ScreenshotImage dark(1, 3);
    dark.buildFrom(source.data(), 5, 5);
    EXPECT_EQ(pixelAt(*dark.mImage, 2, 2), 0xFF505050u); // 3·240 / 9 = 80, then 3·80 / 3
    graphic::ScreenshotImage plain(-1, -1);
    plain.buildFrom(source.data(), 5, 5);
    // A plain capture keeps each value as it came, including the half-transparent alpha that
    // blurring replaces.
    EXPECT_EQ(pixelAt(*plain.mImage, 2, 2), 0x80F0F0F0u);
}

TEST(ScreenshotImage, HidesWhatIsUnderItOnlyWholeOpaqueAndAtFullAlpha) {
    struct Case {
        const char* name;
        bool plain;
        std::uint32_t corner; // the capture's first pixel; the others are opaque
        int alpha;
        int width, height; // the area asked about
        bool hides;
    };
    // Each refusing case changes one condition of the first: an area one column too wide, an alpha
    // one below full, or a single translucent pixel. The last case has the same translucent source
    // but is blurred, which makes the result opaque.
    const Case cases[] = {
        {"opaque, at full alpha, its own size", true, 0xFF102030u, 255, 6, 4, true},
        {"a smaller area", true, 0xFF102030u, 255, 3, 2, true},
        {"an area larger than the capture", true, 0xFF102030u, 255, 7, 4, false},
        {"fading", true, 0xFF102030u, 254, 6, 4, false},
        {"a translucent pixel", true, 0x80102030u, 255, 6, 4, false},
        {"blurred, which is opaque", false, 0x80102030u, 255, 6, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> source(6 * 4, 0xFF405060u);
        source[0] = c.corner;
        graphic::ScreenshotImage shot(c.plain ? -1 : 1, c.plain ? -1 : 1);
        // Before buildFrom there is no picture to cover anything, so even a 1 x 1 area is not
        // hidden.
        EXPECT_FALSE(shot.hidesUnder(1, 1)); // nothing captured yet
        shot.buildFrom(source.data(), 6, 4);
        shot.setAlpha(c.alpha);
        EXPECT_EQ(shot.hidesUnder(c.width, c.height), c.hides);
    }
}

TEST(ScreenshotImage, WithoutDisplayDrawsNothingAndRestoresTheCursorFlags) {
    std::uint32_t cursorFlags = 0x5;
    graphic::setCaptureCursorFlags(&cursorFlags);
    graphic::ScreenshotImage shot(-1, -1);
    Canvas c;
    // There is no capture yet, so draw tries to take one. With no display that fails, and mImage
    // must stay empty.
    shot.draw(&c.g);
    EXPECT_FALSE(shot.mImage);
    EXPECT_EQ(cursorFlags, 0x5u);
    // The registered address belongs to a local of this test, so it is withdrawn before the local
    // goes out of scope and later captures cannot use it.
    graphic::setCaptureCursorFlags(nullptr);
}

TEST(ScreenshotImage, ZeroAlphaDrawReleasesTheCapture) {
    std::vector<std::uint32_t> source(4, kWhite);
    graphic::ScreenshotImage shot(-1, -1);
    shot.buildFrom(source.data(), 2, 2);
    Canvas c;
    // A fully faded capture shows nothing, so draw drops the picture instead of keeping its
    // memory.
    shot.mColor.mAlpha = 0;
    shot.draw(&c.g);
    EXPECT_FALSE(shot.mImage);
}

TEST(ScreenshotImage, BilinearScaleKeepsFlatColoursAndBlendsEdges) {
    const std::vector<std::uint32_t> two = {0xFF000000u, 0xFFFFFFFFu};
    // Target pixel centres fall at -0.25, 0.25, 0.75 and 1.25 in the source. The outer two are
    // held to the end pixels, and the inner ones give 63.75 and 191.25, rounded to 0x40 and 0xBF.
    const std::vector<std::uint32_t> wide = graphic::scaleBilinear(two.data(), 2, 1, 4, 1);
    EXPECT_EQ(wide, (std::vector<std::uint32_t>{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
}

TEST(SharedImagesManager, FailedLoadIsNotKept) {
    tb::SharedImagesManager manager;
    EXPECT_FALSE(manager.getImage("missing.png"));
    // Storing the empty result would make the failure permanent for that name; with nothing kept,
    // a later request can try the load again.
    EXPECT_TRUE(manager.mImages.empty());
}

// An alpha effect may leave an alpha outside 0..255 in the graphic (a fade toward −1): the
// graphic hands the drawing context an alpha held to that range, so −1 draws nothing rather
// than the opaque picture its low byte would give, and 300 draws opaque.
TEST(GraphicColour, AlphaOutsideItsRangeIsHeldWhenDrawn) {
    struct Case {
        int alpha;
        bool opaque;
    };
    // The picture's blit is sub-pixel: opaque white reads at least 250 in each channel.
    auto red = [](std::uint32_t pixel) { return (pixel >> 16) & 0xFF; };
    // Taking just the low byte would get each case wrong or right by chance: -1 gives 255, 300
    // gives 44, -256 gives 0 and 511 gives 255.
    for (const Case& c : {Case{-1, false}, Case{300, true}, Case{-256, false}, Case{511, true}}) {
        SCOPED_TRACE(c.alpha);
        graphic::SharedImageGraphic image(makeImage(4, 4, kWhite));
        image.setLeftTop(5, 6);
        image.setAlpha(c.alpha);
        EXPECT_EQ(image.mColor.mAlpha, c.alpha); // kept as written
        EXPECT_EQ(image.drawColor().mAlpha, std::clamp(c.alpha, 0, 255));
        Canvas canvas;
        image.draw(&canvas.g);
        EXPECT_EQ(red(pixelAt(*canvas.image, 6, 7)) >= 250, c.opaque);
        if (!c.opaque) {
            EXPECT_EQ(canvas.drawn().mWidth, 0);
        }

        graphic::FillRectGraphic fill(Kit::Rect(2, 3, 5, 4));
        fill.mColor = Kit::Color(255, 255, 255, c.alpha);
        Canvas filled;
        fill.draw(&filled.g);
        // The canvas starts out opaque black, so an invisible fill leaves 0xFF000000. The fill
        // needs no tolerance and is compared with exact white.
        EXPECT_EQ(pixelAt(*filled.image, 3, 4), c.opaque ? kWhite : 0xFF000000u);
    }
}
