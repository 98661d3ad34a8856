// The end pictures on a headless game application started on data/, with pictures and caption of
// the test's own making, drawn into a screen-sized image.

#include "boards/showing_pictures.h"

#include "effects/graphic.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using interface_test::makeImage;
using interface_test::pixelAt;
using interface_test::writePng;

// Counts the end notifications, so a test can show that the sequence reports its end once and not
// again on later clicks.
class CountingPicturesHandler : public ShowingPicturesHandler {
public:
    void onPicturesFinished() override { ++mCalls; }
    int mCalls = 0;
};

// These constants are laid out as ARGB, while the color attribute in the XML is RGBA: "000000FF"
// there is this opaque black.
constexpr std::uint32_t kBackground = 0xFF000000u;
constexpr std::uint32_t kPictureRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kPictureGreen = 0xFF00FF00u;
// Differs from the black fill, so a pixel still grey proves that nothing was drawn over it.
constexpr std::uint32_t kCanvas = 0xFF808080u;

// Every channel within 2 of the expected colour: an opaque blit rounds a channel down by one.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The cast to int lets the differences below go negative; unsigned subtraction would wrap
        // round and reject a channel that is just one too low.
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

class ShowingPicturesTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // Written with the extension, while the picture elements name the same file as "pics/red".
        writeSolid("pics/red.png", 40, 30, kPictureRed);
        writeSolid("pics/blue.png", 40, 30, kBlue);
        // Our own caption, so the test does not depend on the game's art.
        writeSolid("interface/click_anywhere.png", 20, 10, kPictureGreen);
    }
    static void writeSolid(const std::string& path, int width, int height, std::uint32_t argb) {
        writePng(path, width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
    }
    // Wraps the children in an element with an opaque black background and a fade of half a
    // second, the time that the runFor calls are measured against.
    XmlNode pictures(const std::string& children) {
        return element(R"(<EndPics color="000000FF" anim_time="0.5">)" + children + "</EndPics>", "EndPics");
    }
    // Both pictures share one corner, so during a cross-fade a single sampled pixel holds the mix
    // of the two.
    XmlNode twoPictures() {
        return pictures(
            R"(<picture path="pics/red" x="100" y="200"/><picture path="pics/blue" x="100" y="200"/>)");
    }
    // The picture's pixel, the caption's pixel and a pixel of the filled background.
    struct Frame {
        std::uint32_t picture;
        std::uint32_t caption;
        std::uint32_t background;
    };
    // Each call starts from a fresh grey canvas, so nothing from an earlier frame can leak into
    // the result. The samples rely on the layout: (110, 210) is 10 pixels inside a picture at
    // (100, 200), (580, 10) is inside the 20x10 caption at (573, 5), and (900, 700) is outside
    // both.
    Frame drawFrame(ShowingPictures& shown) {
        auto canvas = makeImage(1024, 768, kCanvas);
        Kit::Graphics g(canvas.get());
        shown.draw(&g);
        return Frame{pixelAt(*canvas, 110, 210), pixelAt(*canvas, 580, 10), pixelAt(*canvas, 900, 700)};
    }
    // Steps of 0.01 are summed in a float, so rounding may add one step; callers should leave a
    // margin around the end of a fade.
    static void runFor(ShowingPictures& shown, float seconds) {
        for (float t = 0; t < seconds; t += 0.01f)
            shown.update(0.01f);
    }
};

TEST_F(ShowingPicturesTest, ReadsColourFadeAndPicturesHiddenAtTheirCorners) {
    // Declared before the pictures, so it is destroyed after them and the pointer they get stays
    // valid.
    CountingPicturesHandler handler;
    ShowingPictures shown(twoPictures(), &handler);
    EXPECT_EQ(shown.backgroundColor(), Kit::Color(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(shown.fadeTime(), 0.5f);
    // No picture is current until the first next().
    EXPECT_EQ(shown.currentIndex(), -1);
    ASSERT_EQ(shown.pictureCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shown.picture(i)->mColor.mAlpha, 0);
        EXPECT_FLOAT_EQ(shown.picture(i)->mLeftTop.x, 100.0f);
        EXPECT_FLOAT_EQ(shown.picture(i)->mLeftTop.y, 200.0f);
    }
    ASSERT_NE(shown.caption(), nullptr);
    EXPECT_FLOAT_EQ(shown.caption()->mLeftTop.x, 573.0f);
    EXPECT_FLOAT_EQ(shown.caption()->mLeftTop.y, 5.0f);
    // Built, nothing is drawn yet.
    EXPECT_EQ(drawFrame(shown).background, kCanvas);
}

TEST_F(ShowingPicturesTest, ClicksCrossFadeFinishAFadeAndEndTheSequenceOnce) {
    CountingPicturesHandler handler;
    ShowingPictures shown(twoPictures(), &handler);
    shown.next();
    EXPECT_EQ(shown.currentIndex(), 0);
    EXPECT_TRUE(shown.isFading());
    runFor(shown, 0.1f);
    // A click during the fade completes it instead of advancing.
    shown.next();
    EXPECT_EQ(shown.currentIndex(), 0);
    EXPECT_FALSE(shown.isFading());
    EXPECT_EQ(shown.picture(0)->mColor.mAlpha, 255);
    Frame frame = drawFrame(shown);
    EXPECT_TRUE(near(frame.picture, kPictureRed));
    EXPECT_TRUE(near(frame.caption, kPictureGreen));
    // Compared exactly, unlike the two blitted images, which need the tolerance of near().
    EXPECT_EQ(frame.background, kBackground);

    shown.next();
    EXPECT_EQ(shown.currentIndex(), 1);
    runFor(shown, 0.25f);
    EXPECT_TRUE(shown.isFading());
    // Half-way, both at alpha about 127: the outgoing red drawn last dominates the blue.
    frame = drawFrame(shown);
    const int red = static_cast<int>((frame.picture >> 16) & 0xFFu);
    const int blue = static_cast<int>(frame.picture & 0xFFu);
    // Blue at half strength over black gives about 127, then red at half strength leaves red near
    // 127 and blue near 64, a gap of about 63. With the drawing order swapped, blue would lead
    // instead.
    EXPECT_GT(red, blue + 40) << std::hex << frame.picture;

    // Together with the 0.25 s before, this passes the 0.5 s fade.
    runFor(shown, 0.5f);
    EXPECT_FALSE(shown.isFading());
    EXPECT_TRUE(near(drawFrame(shown).picture, kBlue));
    // The last picture being fully shown does not end the sequence; that takes another click.
    EXPECT_EQ(handler.mCalls, 0);
    shown.next();
    EXPECT_TRUE(shown.isFinished());
    EXPECT_EQ(handler.mCalls, 1);
    shown.next();
    shown.next();
    EXPECT_EQ(handler.mCalls, 1);
    // The last picture stays, the caption goes.
    frame = drawFrame(shown);
    EXPECT_TRUE(near(frame.picture, kBlue));
    // The black fill shows where the caption was, so the background is still drawn after the end.
    EXPECT_EQ(frame.caption, kBackground);
}

TEST_F(ShowingPicturesTest, OnePictureFadesInThenTheNextClickFinishes) {
    CountingPicturesHandler handler;
    ShowingPictures shown(pictures(R"(<picture path="pics/red" x="100" y="200"/>)"), &handler);
    shown.next();
    EXPECT_TRUE(shown.isFading());
    runFor(shown, 0.6f);
    EXPECT_EQ(shown.picture(0)->mColor.mAlpha, 255);
    // The fade has run out by now, yet only the next click finishes.
    EXPECT_FALSE(shown.isFinished());
    shown.next();
    EXPECT_TRUE(shown.isFinished());
    EXPECT_EQ(handler.mCalls, 1);
    EXPECT_TRUE(near(drawFrame(shown).picture, kPictureRed));
}

TEST_F(ShowingPicturesTest, NoPicturesFinishOnTheFirstClickAndNeverDraw) {
    CountingPicturesHandler handler;
    ShowingPictures shown(pictures(""), &handler);
    shown.next();
    EXPECT_TRUE(shown.isFinished());
    EXPECT_EQ(handler.mCalls, 1);
    shown.next();
    EXPECT_EQ(handler.mCalls, 1);
    const Frame frame = drawFrame(shown);
    // With no pictures even the background fill is left out, so all three samples keep the canvas
    // grey.
    EXPECT_EQ(frame.picture, kCanvas);
    EXPECT_EQ(frame.caption, kCanvas);
    EXPECT_EQ(frame.background, kCanvas);
}

TEST_F(ShowingPicturesTest, NullHandlerAndMissingPictureAreSafe) {
    // No file is written for "pics/none", and the null handler is reached when the second next()
    // ends the sequence.
    ShowingPictures shown(pictures(R"(<picture path="pics/none" x="0" y="0"/>)"), nullptr);
    shown.next();
    runFor(shown, 0.6f);
    // The background is filled even though the picture has no image.
    EXPECT_EQ(drawFrame(shown).background, kBackground);
    shown.next();
    EXPECT_TRUE(shown.isFinished());
}

} // namespace
