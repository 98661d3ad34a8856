/*
 * Checks how the text graphics measure, place, cache and colour their text, using a font with
 * fixed metrics so that every expected size is simple arithmetic. A test sets a centre or
 * left-top, calls setText, which measures the text, and then reads the geometry or draws into a
 * small canvas and inspects its pixels. The fonts mostly live on the stack and are lent by
 * pointer, so a graphic must not delete its font on destruction; only releaseResources does that,
 * and its test passes a font from the heap.
 */
#include "effects/text_graphics.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"
#include "swrender/sw_tri.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

using effects_test::makeImage;
using effects_test::pixelAt;

struct TextCanvas : effects_test::Canvas {
    TextCanvas() : effects_test::Canvas(200, 60) {}
};

namespace {

// A fixed-pitch stand-in: every character 6 wide, 10 high with ascent 8, drawn as a filled
// 5 × 8 block so placement and colour can be checked pixel by pixel.
class BlockFont : public Kit::Font {
public:
    // The counter is optional and belongs to the test; it must outlive the font, because the
    // destructor writes to it.
    explicit BlockFont(int* deletions = nullptr) : mDeletions(deletions) {
        mAscent = 8;
        mHeight = 10;
    }
    ~BlockFont() override {
        if (mDeletions != nullptr) ++*mDeletions;
    }
    // Blanks count towards the width although they draw nothing. The call counter lets a test see
    // whether a text was measured again.
    std::int32_t StringWidth(const std::wstring& text) override {
        ++mMeasures;
        return static_cast<std::int32_t>(text.size()) * 6;
    }
    using Kit::Font::StringWidth;
    // Draws through a copy of the Graphics, so the colour set here does not leak to the caller.
    // The y passed in is the baseline, hence the ascent is subtracted. Each block leaves the last
    // column of its cell empty: "abcd" measures 24 but covers 3 * 6 + 5 = 23 pixels.
    void DrawString(Kit::Graphics* g, int x, int y, const std::wstring& text, const Kit::Color& color,
                    const Kit::Rect& clip) override {
        Kit::Graphics blocks(*g);
        blocks.SetColor(color);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != L' ') blocks.FillRect(x + static_cast<int>(i) * 6, y - mAscent, 5, 8);
    }
    // The copy gets no counter, so deleting a duplicate cannot disturb a test that counts
    // deletions of the first font.
    Kit::Font* Duplicate() override { return new BlockFont(); }
    int mMeasures = 0;
    int* mDeletions;
};

} // namespace

// Measuring drops the opening caret and the colour digits but keeps the closing caret, which
// therefore adds to the width: "^FF0000^Red" is measured as "^Red", 4 characters or 24 pixels. A
// doubled caret is no tag and stays whole.
TEST(TextMeasuring, ColourTagsKeepTheirClosingCaret) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"^FF0000^Red", "^Red"},
        {"a^^b", "a^^b"},
        {"plain", "plain"},
        {"end^", "end^"},
        {"x^FF00FF", "x"}, // ends inside the tag
        {"^00FF00^a^0000FF^b", "^a^b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(graphic::measuringText(c.in), c.out);
    }
    BlockFont font;
    graphic::NonScaledText text(&font);
    text.setText("^FF0000^Red");
    EXPECT_EQ(text.getWidth(), 4 * 6);
    EXPECT_EQ(text.getHeight(), 10);
}

// Setting the same text again must still measure it. The left-top follows from the centre: (100 -
// 24 / 2, 30 - 10 / 2) is (88, 25).
TEST(NonScaledText, MeasuresEverySetAndDrawsCentred) {
    BlockFont font;
    graphic::NonScaledText text(&font);
    text.setCenter(100, 30);
    text.setText("abcd");
    const int measures = font.mMeasures;
    text.setText("abcd");
    EXPECT_GT(font.mMeasures, measures);
    EXPECT_EQ(text.mLeftTop, Vec2f(88, 25));
    text.mColor = Kit::Color(0, 0, 255, 255);
    text.setScale(3); // not applied when drawing
    TextCanvas c;
    text.draw(&c.g);
    const Kit::Rect r = c.drawn();
    EXPECT_NEAR(r.mX + r.mWidth / 2.0, 100, 2);
    EXPECT_EQ(r.mWidth, 23);
    EXPECT_EQ(pixelAt(*c.image, r.mX, r.mY), 0xFF0000FFu);
}

// An unchanged text keeps its rendered image, seen by comparing the pointers. Scaling then
// stretches that image when drawing, so 23 pixels become about 46 at scale 2.
TEST(ScaledImageText, RendersOncePerChangeAndScalesAboutItsCentre) {
    BlockFont font;
    graphic::ScaledImageText text(&font);
    text.setCenter(100, 30);
    text.mColor = Kit::Color(255, 0, 0, 255);
    text.setText("abcd");
    const Kit::MemoryImage* surface = text.mSurface->mImage.get();
    text.setText("abcd");
    EXPECT_EQ(text.mSurface->mImage.get(), surface);
    EXPECT_TRUE(text.hasImage());
    // The image is 6 pixels wider than the measured 24, so code that needs the text's width must
    // not take it from the image.
    EXPECT_EQ(text.getImage()->mWidth, 24 + 6);

    TextCanvas plain;
    text.draw(&plain.g);
    const Kit::Rect unscaled = plain.drawn();
    EXPECT_NEAR(unscaled.mWidth, 23, 1);
    const std::uint32_t red = pixelAt(*plain.image, unscaled.mX + 1, unscaled.mY + 1);
    EXPECT_GE((red >> 16) & 0xFF, 250u); // the colour is baked into the surface

    TextCanvas scaled;
    text.setXScale(2);
    text.draw(&scaled.g);
    EXPECT_NEAR(scaled.drawn().mWidth, 46, 2);

    TextCanvas turned;
    text.setXScale(1);
    text.setRotation(1);
    text.draw(&turned.g); // drawn through the scale-only transform: unrotated
    EXPECT_NEAR(turned.drawn().mHeight, unscaled.mHeight, 1);
    EXPECT_NEAR(turned.drawn().mWidth, unscaled.mWidth, 1);
}

// The font comes from the heap because releaseResources deletes it. The pointer must become null
// as well, or later use would reach a deleted font.
TEST(ScaledImageText, ReleaseResourcesDeletesTheFont) {
    int deletions = 0;
    graphic::ScaledImageText text(new BlockFont(&deletions));
    text.releaseResources();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(text.mFont, nullptr);
    graphic::ScaledImageText empty;
    EXPECT_FALSE(empty.hasImage());
}

TEST(ScaledMultilineImageText, WrapsAndTakesItsColourFromColor) {
    BlockFont font;
    graphic::ScaledMultilineImageText text(&font);
    text.mWidth = 30;
    text.mColorize = true;
    text.mColor = Kit::Color(0, 255, 0, 255);
    // Eight characters need 48 pixels, more than the 30 allowed, so the text has to break at a
    // blank.
    text.setText("ab cd ef");
    EXPECT_GT(text.getHeight(), 10); // more than one line
    EXPECT_LE(text.getWidth(), 30);

    TextCanvas direct;
    text.setLeftTop(10, 5);
    text.draw(&direct.g);
    EXPECT_EQ(pixelAt(*direct.image, direct.drawn().mX, direct.drawn().mY), 0xFF00FF00u);

    TextCanvas transformed;
    text.setScale(1.5f);
    text.draw(&transformed.g);
    const Kit::Rect r = transformed.drawn();
    ASSERT_GT(r.mWidth, 0);
    const std::uint32_t p = pixelAt(*transformed.image, r.mX + r.mWidth / 2, r.mY + 2);
    // Filtering may soften the green at this point, so only red is checked; white text left
    // untinted would show it.
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
}

// Each setText here adds the offset to the centre and leaves the offset in place, so it adds up:
// 50, then 55, then 60.
TEST(ScaledMultilineImageText, MeasureFoldsTheOffset) {
    BlockFont font;
    graphic::ScaledMultilineImageText text(&font);
    text.setCenter(50, 50);
    text.mOffset = Vec2f(5, 0);
    text.setText("abc");
    EXPECT_EQ(text.mCenter, Vec2f(55, 50));
    text.setText("abcd");
    EXPECT_EQ(text.mCenter, Vec2f(60, 50));
}

// The set width wins over the measured one, which would be 12 for "ab", and the left-top stays
// where it was put.
TEST(ScaledMultilineImageTextFixedWidth, ReportsItsWidth) {
    BlockFont font;
    graphic::ScaledMultilineImageTextFixedWidth text(&font);
    text.mWidth = 300;
    text.setLeftTop(4, 4);
    text.setText("ab");
    EXPECT_EQ(text.getWidth(), 300);
    EXPECT_EQ(text.mLeftTop, Vec2f(4, 4));
}

// The wide text comes back as UTF-8, so the single character U+00E9 becomes two bytes.
TEST(TextFactory, CreatesANonScaledText) {
    BlockFont font;
    graphic::GraphicPtr text(createNonScaledText(&font));
    EXPECT_EQ(text->use_count(), 1);
    text->setText(std::wstring(L"h\u00e9"));
    EXPECT_EQ(text->getText(), "h\xc3\xa9");
}
