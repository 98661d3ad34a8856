// The cursor widgets drawn into a small image (the cursor with its hot spot on the mouse, the
// held item, its flights and its limits at the screen's edges, the lock) and the click-area
// widget's rectangle.

#include "boards/cursor_widget.h"
#include "boards/special_click_widget.h"

#include "tests/boards/cursor_test_support.h"

#include "framework/widgets/button_listener.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using cursor_test::RecordingHost;
using Cursors::CursorContainer;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

// An opaque black canvas and a context on it. Blits of opaque pixels may round a full
// channel down by one, so pixels are told apart by the colour they are closest to.
struct Canvas {
    Canvas(int width, int height) : image(cursor_test::makeImage(width, height, kBlack)), g(image.get()) {
        SWTri_InitDrawFuncs();
    }
    // Returns the named colour whose four channels all lie within 2 of the pixel's, so 0xFFFE0000
    // reads as kRed. A pixel near none of them, such as a half-blended edge, comes back unchanged
    // and equals no named colour.
    [[nodiscard]] std::uint32_t at(int x, int y) const {
        const std::uint32_t pixel = image->GetBits()[static_cast<std::size_t>(y) * image->mWidth + x];
        for (std::uint32_t colour : {kBlack, kRed, kGreen}) {
            bool near = true;
            for (int shift : {0, 8, 16, 24}) {
                const int a = static_cast<int>((pixel >> shift) & 0xFF);
                const int b = static_cast<int>((colour >> shift) & 0xFF);
                near = near && a - b <= 2 && b - a <= 2;
            }
            if (near) return colour;
        }
        return pixel;
    }
    // The pixels of one colour form exactly this rectangle (empty: none of that colour).
    void expectRect(std::uint32_t colour, const Kit::Rect& rect) const {
        // The assertion leaves only this function at the first wrong pixel, so a bad picture gives
        // one message and the calling test goes on.
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x)
                ASSERT_EQ(at(x, y) == colour, rect.Contains(x, y)) << x << "," << y;
    }
    // The bounding box of the pixels of one colour.
    [[nodiscard]] Kit::Rect box(std::uint32_t colour) const {
        // The box starts inside out, so the first match sets all four sides, and a right side
        // still at -1 means there was no match. Both ends are inclusive, hence the + 1: columns 19
        // to 22 give a width of 4.
        int left = image->mWidth, top = image->mHeight, right = -1, bottom = -1;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x)
                if (at(x, y) == colour) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Kit::Rect() : Kit::Rect(left, top, right - left + 1, bottom - top + 1);
    }
    // A picture placed at fractional coordinates goes through the sub-pixel blit, whose
    // edges may fall one pixel either way.
    void expectPicture(std::uint32_t colour, const Kit::Rect& expected) const {
        const Kit::Rect drawn = box(colour);
        EXPECT_NEAR(drawn.mX, expected.mX, 1);
        EXPECT_NEAR(drawn.mY, expected.mY, 1);
        // The far edges are compared instead of the width and height, so that each edge has its
        // own tolerance of one pixel.
        EXPECT_NEAR(drawn.mX + drawn.mWidth, expected.mX + expected.mWidth, 1);
        EXPECT_NEAR(drawn.mY + drawn.mHeight, expected.mY + expected.mHeight, 1);
    }
    // Must stay declared before the graphics context, which is built from this image's pointer:
    // members are initialised in the order of declaration.
    boost::intrusive_ptr<Kit::MemoryImage> image;
    Kit::Graphics g;
};

class CursorWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.images = {{"pointer", cursor_test::makeImage(4, 4, kRed)},
                       {"big", cursor_test::makeImage(96, 96, kRed)}};
        cursor_test::writeFile("globals.xml", R"(<Cursors>
            <Cursor name="pointer" img="pointer" hotSpot="1,2" />
            <Cursor name="big" img="big" />
            <Cursor name="text" />
        </Cursors>)");
        const XmlDocument document("globals.xml");
        set.registerBuiltInNames();
        set.loadFromXml(document.child("Cursors"));
        set.mFlags |= CursorContainer::kCustomActive;
        set.setCursor(0, false);
        // The source reads the fixture's point at each call, so a test moves the mouse by
        // assigning to it.
        widget.setMouseSource([this](Kit::Point& point) {
            point = mouse;
            return true;
        });
    }

    // The order of these three matters: the container is built on the host and the widget on the
    // container, and they are destroyed in reverse.
    RecordingHost host;
    CursorContainer set{host};
    CursorWidgetNew widget{set};
    Kit::Point mouse{20, 10};
};

TEST_F(CursorWidgetTest, TheCursorIsDrawnWithItsHotSpotOnTheMouse) {
    {
        // The hot spot (1, 2) of the 4 x 4 picture lies on the mouse (20, 10).
        Canvas canvas(40, 30);
        widget.Draw(&canvas.g);
        // The corner is the mouse minus the hot spot: 20 - 1 = 19 and 10 - 2 = 8.
        canvas.expectPicture(kRed, Kit::Rect(19, 8, 4, 4));
        EXPECT_EQ(canvas.at(20, 10), kRed);
    }
    // Nothing of the cursor in these states.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case kCases[] = {
        {"cursor \"none\"", [&] { set.setCursor(11, false); }},
        {"not the active cursor", [&] { set.mFlags &= ~CursorContainer::kCustomActive; }},
        {"locked", [&] { set.takeLock(0); }},
        {"custom cursors off", [&] { set.setCustomCursors(false); }},
        {"drawn by the display", [&] { set.setCursor(set.idOf("big"), false); }},
        {"a system cursor", [&] { set.setCursor(3, false); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases leave their change behind (a cleared flag, a held lock, custom cursors off),
        // so everything is put back to a visible pointer first. Without this a later case could
        // pass because of an earlier one.
        set.mFlags |= CursorContainer::kCustomActive;
        set.mLockCount = 0;
        set.setCustomCursors(true);
        set.setCursor(0, false);
        c.change();
        Canvas canvas(40, 30);
        widget.Draw(&canvas.g);
        canvas.expectRect(kRed, Kit::Rect());
    }
}

TEST_F(CursorWidgetTest, AnAliasDrawsTheOtherCursor) {
    host.images["penalty"] = cursor_test::makeImage(4, 4, kGreen);
    cursor_test::writeFile(
        "more.xml", R"(<Cursors><Cursor name="pointer_penalty" img="penalty" hotSpot="0,0" /></Cursors>)");
    set.loadFromXml(XmlDocument("more.xml").child("Cursors"));
    set.setAlias(0, set.idOf("pointer_penalty"));
    // Cursor 0 is already current from the set-up; going to another one and back selects it afresh
    // with the alias in place.
    set.setCursor(13, false);
    set.setCursor(0, false);
    Canvas canvas(40, 30);
    widget.Draw(&canvas.g);
    // The hot spot is that of the alias's target too: with (0, 0) the corner lies on the mouse
    // itself, not at (19, 8) as for the pointer.
    canvas.expectPicture(kGreen, Kit::Rect(20, 10, 4, 4));
    EXPECT_EQ(canvas.at(20, 10), kGreen);
    canvas.expectRect(kRed, Kit::Rect());
}

TEST_F(CursorWidgetTest, TheHeldItemIsCentredAndKeptOnTheScreenRightAndBottom) {
    // Cursor 11 draws nothing, so only the held item reaches the canvas.
    set.setCursor(11, false);
    widget.setHeldItem(cursor_test::makeImage(33, 20, kGreen), std::nullopt);
    // Half the size, negated, in whole numbers: 33 / 2 = 16 and 20 / 2 = 10.
    EXPECT_EQ(widget.mItemOffset, Kit::Point(-16, -10));

    Canvas canvas(1024, 768);
    mouse = Kit::Point(1023, 767); // the right and bottom edges stop it
    widget.Draw(&canvas.g);
    // Centred on the mouse the item would start at (1007, 757); it is held back to (991, 748),
    // where its last column and row are still on the screen.
    EXPECT_EQ(widget.mLastItemPos, Kit::Point(1024 - 33, 768 - 20));
    mouse = Kit::Point(3, 2); // the left and top edges do not
    widget.Draw(&canvas.g);
    // Here the offset applies unchanged: 3 - 16 = -13 and 2 - 10 = -8.
    EXPECT_EQ(widget.mLastItemPos, Kit::Point(-13, -8));
    EXPECT_EQ(canvas.at(0, 0), kGreen);
    // From (-13, -8) the 33 x 20 item reaches column 19 and row 11, so this is its last pixel and
    // the next one to the right is still background.
    EXPECT_EQ(canvas.at(19, 11), kGreen);
    EXPECT_EQ(canvas.at(20, 11), kBlack);
    // Left over from the first draw, as the canvas is not cleared between the two; it shows that
    // the item filled the corner.
    EXPECT_EQ(canvas.at(1023, 767), kGreen);

    widget.clearHeldItem();
    Canvas empty(40, 30);
    widget.Draw(&empty.g);
    empty.expectRect(kGreen, Kit::Rect());
}

TEST_F(CursorWidgetTest, PickedItemsFlyOneAfterTheOther) {
    set.setCursor(11, false);
    widget.setHeldItem(cursor_test::makeImage(2, 2, kGreen), Kit::Point(0, 0));
    // Given while the first flight is still waiting to run, this one queues behind it instead of
    // replacing it.
    widget.setHeldItem(cursor_test::makeImage(2, 2, kRed), Kit::Point(0, 20));
    ASSERT_EQ(widget.mFlights.size(), 2u);
    mouse = Kit::Point(21, 1); // item position (20, 0)

    // Draws on a fresh canvas and scans row by row, so the first match is the picture's top left
    // pixel; (-1, -1) means that the colour was not drawn.
    auto drawn = [&](std::uint32_t colour) {
        Canvas canvas(40, 30);
        widget.Draw(&canvas.g);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (canvas.at(x, y) == colour) return Kit::Point(x, y);
        return Kit::Point(-1, -1);
    };
    EXPECT_EQ(drawn(kGreen), Kit::Point(0, 0));
    // One unit of update time is a hundredth of a second, so 20 updates are 0.2 s of a 0.4 s
    // flight from x = 0 to x = 20.
    for (int tick = 0; tick < 20; ++tick)
        widget.UpdateF(1.0f);
    EXPECT_EQ(drawn(kGreen), Kit::Point(10, 0)); // half way after 0.2 s
    EXPECT_EQ(drawn(kRed), Kit::Point(-1, -1));  // only the first flight is drawn
    // 41 updates in all, one more than 0.4 s needs, so that the end does not hang on float
    // rounding.
    for (int tick = 0; tick < 21; ++tick)
        widget.UpdateF(1.0f);
    ASSERT_EQ(widget.mFlights.size(), 1u); // over after 0.4 s
    // The second flight has not used up any time while it waited: it begins at its own starting
    // point.
    EXPECT_EQ(drawn(kRed), Kit::Point(0, 20));
    for (int tick = 0; tick < 41; ++tick)
        widget.UpdateF(1.0f);
    EXPECT_TRUE(widget.mFlights.empty());
    EXPECT_EQ(drawn(kRed), Kit::Point(20, 0)); // then the held item at its place
}

TEST_F(CursorWidgetTest, WhileLockedOnlyAWidgetThatDrawsWhileLockedShowsTheItem) {
    widget.setHeldItem(cursor_test::makeImage(2, 2, kGreen), std::nullopt);
    set.setCursor(11, false);
    set.takeLock(0);
    for (bool drawWhileLocked : {false, true}) {
        SCOPED_TRACE(drawWhileLocked);
        widget.mDrawWhileLocked = drawWhileLocked;
        Canvas canvas(40, 30);
        widget.Draw(&canvas.g);
        // The 2 x 2 item is centred on the mouse at (20, 10), which puts its corner at (19, 9).
        canvas.expectRect(kGreen, drawWhileLocked ? Kit::Rect(19, 9, 2, 2) : Kit::Rect());
        canvas.expectRect(kRed, Kit::Rect());
    }
    // The loop ended with drawing while locked switched on, so it is this flag alone that hides
    // the item now.
    widget.mItemShown = false;
    Canvas canvas(40, 30);
    widget.Draw(&canvas.g);
    canvas.expectRect(kGreen, Kit::Rect());
}

TEST_F(CursorWidgetTest, TheCurrentCursorsAnimationAdvancesWithTheFrame) {
    host.sizes["spin.xml"] = {8, 8};
    cursor_test::writeFile("anim.xml", R"(<Cursors><Cursor name="wait" img="spin.xml" /></Cursors>)");
    set.loadFromXml(XmlDocument("anim.xml").child("Cursors"));
    set.setCursor(10, false);
    // The unchecked cast holds because the host answers this path with a SizedAnimation, made from
    // the size entered above.
    auto* animation = static_cast<cursor_test::SizedAnimation*>(set.getCurrentCursor()->mGraphic.get());
    widget.UpdateF(0.5f);
    widget.UpdateF(2.0f);
    // The frame time arrives in hundredths of a second and is passed on in seconds: (0.5 + 2.0) *
    // 0.01 = 0.025.
    EXPECT_FLOAT_EQ(animation->updated, 0.025f);
}

class RecordingListener : public Kit::ButtonListener {
public:
    void ButtonDepress(int id) override { released.push_back(id); }
    std::vector<int> released;
};

TEST(SpecialClickWidget, ReportsReleasesInsideItsRectangleAsButton100) {
    RecordingListener listener;
    SpecialClickWidget widget(Kit::Rect(100, 50, 20, 10), &listener);
    // The widget itself covers the whole screen; the rectangle it was given only filters the
    // releases.
    EXPECT_EQ(widget.GetRect(), Kit::Rect(0, 0, 1024, 768));
    struct Case {
        int x;
        int y;
        bool inside;
    };
    // Left and top edges belong to the rectangle, right and bottom do not: x runs from 100 to 119
    // and y from 50 to 59.
    const Case kCases[] = {{100, 50, true},  {119, 59, true}, {120, 55, false},
                           {110, 60, false}, {99, 55, false}, {110, 49, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // One listener serves all the cases, so the releases of the previous one must go first.
        listener.released.clear();
        widget.MouseUp(c.x, c.y, -1); // any button
        EXPECT_EQ(listener.released, c.inside ? std::vector<int>{100} : std::vector<int>{});
    }
    // Width 0: the whole widget.
    SpecialClickWidget whole(Kit::Rect(5, 5, 0, 0), &listener);
    listener.released.clear();
    whole.MouseUp(1000, 700, 1);
    EXPECT_EQ(listener.released, std::vector<int>{100});
}

} // namespace
