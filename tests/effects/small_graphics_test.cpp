// The dimmer, the progress bar and the graphic factory, drawn into a recording destination.

#include "effects/dimmer.h"
#include "effects/graphic_factory.h"
#include "effects/image_graphics.h"
#include "effects/progress_graphic.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "tests/effects/effects_test_support.h"
#include "tests/effects/recording_destination.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

using effects_test::BlitCall;
using effects_test::makeImage;
using effects_test::RecordingDestination;

// Draws each case through a recording destination, so the blits can be checked as calls instead of
// pixels. The number of calls and the set of their places together prove that every grid cell is
// drawn exactly once, in whatever order.
TEST(Dimmer, TilesItsAreaInAGrid) {
    struct Case {
        const char* name;
        int dx, dy, width, height;
        int tileWidth, tileHeight, columns, rows;
    };
    // The tile size is the area divided by the divisor, rounded down, and the counts are rounded
    // up. For "thirds and fifths", 1024 / 3 gives 341 and three tiles reach only 1023, so a fourth
    // column is needed; 768 / 5 gives 153 and five tiles reach 765, so there is a sixth row.
    const Case cases[] = {
        {"quarters", 4, 4, 1024, 768, 256, 192, 4, 4},
        // 1024 / 3 and 768 / 5 leave remainders: the last column and row overhang.
        {"thirds and fifths", 3, 5, 1024, 768, 341, 153, 4, 6},
        {"whole", 1, 1, 1024, 768, 1024, 768, 1, 1},
        // Divisors below 1 count as 1.
        {"zero divisors", 0, 0, 200, 100, 200, 100, 1, 1},
        {"negative divisor", -3, 2, 200, 100, 200, 50, 1, 2},
        // A tile narrower than a pixel is 1 pixel wide, so the grid ends.
        {"divisor above the size", 10, 1, 3, 2, 1, 2, 3, 1},
        {"empty area", 4, 4, 0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphic::Dimmer dimmer;
        dimmer.setup(c.dx, c.dy, c.width, c.height, Kit::Color(0, 0, 0, 128));
        // Even the empty area gets an image, of 1 × 1 pixel; only the number of blits drops to
        // zero.
        ASSERT_TRUE(dimmer.mImage);
        EXPECT_EQ(dimmer.mImage->mWidth, c.tileWidth);
        EXPECT_EQ(dimmer.mImage->mHeight, c.tileHeight);
        EXPECT_EQ(dimmer.getWidth(), c.width);
        EXPECT_EQ(dimmer.getHeight(), c.height);
        // The fractions are chosen so that the order of adding and truncating shows: 0.5 + 10.7 is
        // 11.2 and lands at 11, while truncating each part first would give 10.
        dimmer.setOffset(0.5f, 1);
        dimmer.setLeftTop(10.7f, 5.2f);
        // The colour given to setup fills the tile; this one is passed along with each blit. The
        // alphas differ, 128 and 200, so a mix-up of the two would fail the colour check below.
        dimmer.mColor = Kit::Color(255, 255, 255, 200);

        RecordingDestination dest;
        Kit::Graphics g(&dest);
        dimmer.draw(&g);
        // The blits carry the dimmer's colour, yet colorizing must be off once draw returns, or
        // later drawing with the same Graphics would be tinted too.
        EXPECT_FALSE(g.GetColorizeImages());
        ASSERT_EQ(dest.mCalls.size(), static_cast<std::size_t>(c.columns * c.rows));
        std::set<std::pair<int, int>> places;
        for (const BlitCall& call : dest.mCalls) {
            EXPECT_EQ(call.slot, "Blt");
            EXPECT_EQ(call.source, dimmer.mImage.get());
            EXPECT_EQ(call.src, Kit::Rect(0, 0, c.tileWidth, c.tileHeight));
            EXPECT_EQ(call.color, Kit::Color(255, 255, 255, 200));
            // A set drops duplicates, so a tile drawn twice at one place would leave another
            // expected place empty and fail the lookup below.
            places.emplace(static_cast<int>(call.x), static_cast<int>(call.y));
        }
        // From offset + left-top (11.2, 6.2), truncated to whole pixels.
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column)
                EXPECT_EQ(places.count({11 + column * c.tileWidth, 6 + row * c.tileHeight}), 1u);
    }
}

// An 8 × 6 area with both divisors 2 gives one tile of 4 × 3, hence the 12 pixels. Each holds the
// setup colour with alpha in the top byte: 255, 10, 20, 30 is 0xFF0A141E.
TEST(Dimmer, TileHoldsTheColourAndHiddenDimmerDrawsNothing) {
    graphic::Dimmer dimmer;
    dimmer.setup(2, 2, 8, 6, Kit::Color(10, 20, 30, 255));
    ASSERT_EQ(dimmer.mImage->mWidth * dimmer.mImage->mHeight, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dimmer.mImage->GetBits()[i], 0xFF0A141Eu);

    // Visibility is tested by draw itself: a hidden dimmer issues no blit at all, not even a
    // transparent one.
    dimmer.mVisible = false;
    RecordingDestination dest;
    Kit::Graphics g(&dest);
    dimmer.draw(&g);
    EXPECT_TRUE(dest.mCalls.empty());
}

// The area starts at left-top plus offset, (15, 20), and is 100 × 50, so it covers x 15 to 114 and
// y 20 to 69. The right and bottom edges, 115 and 70, are already outside. The dimmer is fully
// transparent, and the hits still succeed with the strictest alpha arguments.
TEST(Dimmer, HitTestCoversItsAreaWhateverTheAlpha) {
    graphic::Dimmer dimmer;
    dimmer.setup(1, 1, 100, 50, Kit::Color(0, 0, 0, 0));
    dimmer.setLeftTop(10, 20);
    dimmer.setOffset(5, 0);
    EXPECT_TRUE(dimmer.hitTest(15, 20, true, 255));
    EXPECT_TRUE(dimmer.hitTest(114, 69, true, 255));
    EXPECT_FALSE(dimmer.hitTest(115, 20, false, 0));
    EXPECT_FALSE(dimmer.hitTest(14, 20, false, 0));
    EXPECT_FALSE(dimmer.hitTest(15, 70, false, 0));
}

namespace {

// Holds references to the two images while the tests hand raw pointers to init. Both have the same
// size, so a difference between the back's and the front's source rectangle can come only from the
// value, the orientation or the inversion.
struct Bar {
    Bar(int backWidth, int backHeight)
        : back(makeImage(backWidth, backHeight, 0xFF202020u)),
          front(makeImage(backWidth, backHeight, 0xFFFFFFFFu)) {}
    boost::intrusive_ptr<Kit::MemoryImage> back;
    boost::intrusive_ptr<Kit::MemoryImage> front;
};

} // namespace

// The source rectangle and the landing place are checked together, because the visible part must
// stay over the matching part of the back image. An inverted bar shows 1 - value from the same
// edge: 0.25 of 200 pixels becomes 150, still starting at the left. Horizontal lengths are
// rounded, vertical ones truncated.
TEST(ProgressGraphic, ShowsTheFractionFromItsOrientation) {
    struct Case {
        const char* name;
        int orientation;
        bool inverted;
        float value;
        int backWidth, backHeight;
        // An empty rectangle means that no front blit is expected; the position in that row is
        // then not read.
        Kit::Rect src; // the part of the front image drawn
        float x, y;    // where its top-left corner lands
    };
    // The bar is centred at (300, 200).
    const Case cases[] = {
        // The left 100 pixels, over the left half of the back image (200 .. 400).
        {"horizontal half", 0, false, 0.5f, 200, 20, {0, 0, 100, 20}, 200, 190},
        {"horizontal inverted quarter", 0, true, 0.25f, 200, 20, {0, 0, 150, 20}, 200, 190},
        {"horizontal empty", 0, false, 0.0f, 200, 20, {}, 0, 0},
        {"horizontal full", 0, false, 1.0f, 200, 20, {0, 0, 200, 20}, 200, 190},
        // nearest(200 × 0.3025) = nearest(60.5) = 61.
        {"horizontal rounds half up", 0, false, 0.3025f, 200, 20, {0, 0, 61, 20}, 200, 190},
        // The bottom quarter, its bottom on the back's bottom edge (250).
        {"vertical upward", 1, false, 0.25f, 20, 100, {0, 75, 20, 25}, 290, 225},
        // (int)(100 × 0.259) = 25: truncated.
        {"vertical upward truncates", 1, false, 0.259f, 20, 100, {0, 75, 20, 25}, 290, 225},
        // The top quarter, its top on the back's top edge (150).
        {"vertical downward", 2, false, 0.25f, 20, 100, {0, 0, 20, 25}, 290, 150},
        {"vertical downward inverted", 2, true, 0.25f, 20, 100, {0, 0, 20, 75}, 290, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar bar(c.backWidth, c.backHeight);
        graphic::ProgressGraphic progress;
        progress.init(bar.back.get(), bar.front.get(), c.orientation, c.backWidth, c.backHeight);
        progress.mInverted = c.inverted;
        progress.mValue = c.value;
        progress.setCenter(300, 200);

        RecordingDestination dest;
        Kit::Graphics g(&dest);
        progress.draw(&g);
        // At value 0 the front blit is left out altogether instead of being sent with an empty
        // rectangle, so the call count tells the two apart. The back comes first, because the
        // front has to cover it.
        const bool frontShown = c.src.mWidth > 0;
        ASSERT_EQ(dest.mCalls.size(), frontShown ? 2u : 1u);
        const BlitCall& back = dest.mCalls[0];
        EXPECT_EQ(back.source, bar.back.get());
        EXPECT_EQ(back.src, Kit::Rect(0, 0, c.backWidth, c.backHeight));
        // The back is placed by its centre: 200 wide about 300 starts at 200, and 100 high about
        // 200 starts at 150.
        EXPECT_FLOAT_EQ(back.x, 300.0f - static_cast<float>(c.backWidth) / 2);
        EXPECT_FLOAT_EQ(back.y, 200.0f - static_cast<float>(c.backHeight) / 2);
        if (!frontShown) continue;
        const BlitCall& front = dest.mCalls[1];
        // Scale and rotation make the transform a matrix even at 1 and 0.
        EXPECT_EQ(front.slot, "BltMatrix");
        EXPECT_EQ(front.source, bar.front.get());
        EXPECT_EQ(front.src, c.src);
        EXPECT_FLOAT_EQ(front.x, c.x);
        EXPECT_FLOAT_EQ(front.y, c.y);
        // At scale 1 the destination is as large as the source part, so the front is cropped and
        // not squeezed into the shorter length.
        EXPECT_FLOAT_EQ(front.right, c.x + static_cast<float>(c.src.mWidth));
        EXPECT_FLOAT_EQ(front.bottom, c.y + static_cast<float>(c.src.mHeight));
    }
}

// The scale applies about the centre to the back and to the cropped front alike, so their left
// edges must still coincide. The back's own alpha multiplies only the back: 200 * 128 / 255 is 100
// in whole numbers, while the front keeps 200.
TEST(ProgressGraphic, ScaleWidensTheShiftAndAlphasMultiply) {
    Bar bar(200, 20);
    graphic::ProgressGraphic progress;
    progress.init(bar.back.get(), bar.front.get(), 0, 200, 20);
    // Both colours start as opaque white, so the values in the recorded colours below come from
    // the alphas alone.
    EXPECT_EQ(progress.mBackColor, Kit::Color(255, 255, 255, 255));
    EXPECT_EQ(progress.mFrontColor, Kit::Color(255, 255, 255, 255));
    progress.mValue = 0.5f;
    progress.setCenter(300, 200);
    progress.setXScale(2);
    progress.setAlpha(200);
    progress.mBackAlpha = 128;

    RecordingDestination dest;
    Kit::Graphics g(&dest);
    // Set explicitly so that the check after draw has a known state to compare with; the
    // missing-image test does the same with true.
    g.SetColorizeImages(false);
    progress.draw(&g);
    EXPECT_FALSE(g.GetColorizeImages()); // restored
    ASSERT_EQ(dest.mCalls.size(), 2u);
    // The back spans 100 .. 500; the front's 100 pixels, doubled, its left half 100 .. 300.
    EXPECT_FLOAT_EQ(dest.mCalls[0].x, 100);
    EXPECT_FLOAT_EQ(dest.mCalls[0].right, 500);
    EXPECT_EQ(dest.mCalls[0].color, Kit::Color(255, 255, 255, 200 * 128 / 255));
    EXPECT_FLOAT_EQ(dest.mCalls[1].x, 100);
    EXPECT_FLOAT_EQ(dest.mCalls[1].right, 300);
    EXPECT_FLOAT_EQ(dest.mCalls[1].y, 190);
    EXPECT_FLOAT_EQ(dest.mCalls[1].bottom, 210);
    EXPECT_EQ(dest.mCalls[1].src, Kit::Rect(0, 0, 100, 20));
    EXPECT_EQ(dest.mCalls[1].color, Kit::Color(255, 255, 255, 200));

    // The front part is clipped to the front image: a narrower front shows at most itself.
    const auto narrow = makeImage(60, 20, 0xFFFFFFFFu);
    // At value 0.5 the part would be 100 pixels wide, more than the 60 the new front has, so the
    // source rectangle stops at 60 and never reads beyond the image.
    progress.init(bar.back.get(), narrow.get(), 0, 200, 20);
    progress.setXScale(1);
    // The destination appends to its list, so the calls of the first draw must go before the new
    // ones are counted by index.
    dest.mCalls.clear();
    progress.draw(&g);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[1].src, Kit::Rect(0, 0, 60, 20));
}

// With the front missing, the back is not drawn either, although it exists and the value asks for
// a full bar.
TEST(ProgressGraphic, MissingImageDrawsNothing) {
    Bar bar(10, 10);
    graphic::ProgressGraphic progress;
    progress.init(bar.back.get(), nullptr, 0, 10, 10);
    progress.mValue = 1;
    RecordingDestination dest;
    Kit::Graphics g(&dest);
    // Starts from true, so a draw that returns early but switches colorizing off on the way would
    // be caught.
    g.SetColorizeImages(true);
    progress.draw(&g);
    EXPECT_TRUE(dest.mCalls.empty());
    EXPECT_TRUE(g.GetColorizeImages());
}

// The type is compared exactly, including case, and anything else gives an EmptyGraphic instead of
// null, so callers always have an object to place in these cases. The position is read for both
// kinds and is 0, 0 when the attributes are absent.
TEST(CreateGraphicFromXml, TypeChoosesTheGraphicAndXyPlacesIt) {
    struct Case {
        const char* name;
        const char* xml;
        bool image;
        Vec2f leftTop;
    };
    const Case cases[] = {
        {"image graphic",
         R"(<G type="ImageGraphic" path="no/such.png" x="12.5" y="-4"/>)",
         true,
         {12.5f, -4}},
        // Only the exact type makes an image graphic.
        {"type Image", R"(<G type="Image" path="no/such.png" x="30" y="40"/>)", false, {30, 40}},
        {"lower case", R"(<G type="imagegraphic" x="1" y="2"/>)", false, {1, 2}},
        {"no type, no place", R"(<G path="no/such.png"/>)", false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.loadFromText(c.xml, "g.xml"));
        const graphic::GraphicPtr made = createGraphicFromXml(doc.child("G"));
        ASSERT_TRUE(made);
        // The returned pointer is the sole owner: a count of 2 would mean a leaked reference and a
        // graphic that is never freed.
        EXPECT_EQ(made->use_count(), 1);
        EXPECT_EQ(dynamic_cast<graphic::ImageGraphic*>(made.get()) != nullptr, c.image);
        if (!c.image) {
            EXPECT_NE(dynamic_cast<graphic::EmptyGraphic*>(made.get()), nullptr);
        }
        EXPECT_EQ(made->mLeftTop, c.leftTop);
        // This holds for the image graphic as well: one whose path yields no image is still
        // created, with width 0.
        EXPECT_EQ(made->getWidth(), 0);
    }
}

// Checks real pixels where the other tests check recorded calls. A 20 × 4 bar centred at (20, 15)
// covers about x 10 to 30 and y 13 to 17, so row 15 stays inside it even if the blit lands one
// pixel off.
TEST(ProgressGraphic, DrawsTheLeftHalfIntoAnImage) {
    effects_test::Canvas canvas(40, 30);
    const auto back = makeImage(20, 4, 0xFF0000FFu);
    const auto front = makeImage(20, 4, 0xFFFFFFFFu);
    graphic::ProgressGraphic progress;
    progress.init(back.get(), front.get(), 0, 20, 4);
    progress.mValue = 0.5f;
    progress.setCenter(20, 15);
    progress.draw(&canvas.g);
    // The sub-pixel blits may place the bar a pixel off (as for every transformed graphic):
    // along the middle row, 10 white pixels, then 10 of the back's blue, from x 10 ± 1.
    std::string row;
    for (int x = 0; x < 40; ++x) {
        const std::uint32_t pixel = effects_test::pixelAt(*canvas.image, x, 15);
        // Blended or unexpected pixels become '?', so a soft edge between white and blue fails the
        // string comparison, and the printed row shows where.
        row += pixel == 0xFFFFFFFFu ? 'W' : pixel == 0xFF0000FFu ? 'B' : pixel == 0xFF000000u ? '.' : '?';
    }
    const std::size_t start = row.find('W');
    ASSERT_NE(start, std::string::npos) << row;
    EXPECT_NEAR(static_cast<double>(start), 10, 1) << row;
    // The search for the first white pixel absorbs the allowed shift; from there on the lengths
    // must be exact, 10 white and then 10 blue.
    EXPECT_EQ(row.substr(start, 20), std::string(10, 'W') + std::string(10, 'B')) << row;
}
