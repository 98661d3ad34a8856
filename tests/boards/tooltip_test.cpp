// Tooltips: the frame and arrow placements of the three families, typing with colour codes,
// the holders' showing, moving, hiding and loading, the game holder's delays, and the
// hover part of interface widgets; on a headless game application started on data/.

#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/tb_button.h"
#include "boards/tooltip_holder.h"
#include "boards/tooltiped_object.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"
#include "tests/effects/recording_destination.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

using interface_test::InterfaceAppTest;
using interface_test::makeImage;

namespace {

using ImagePtr = boost::intrusive_ptr<Kit::Image>;

// Records mirrored blits and the angle of rotated ones besides what the effects' recorder keeps.
class Destination : public effects_test::RecordingDestination {
public:
    // Kept here without calling the base recorder. The destination size is stored as 0 × 0 because
    // this call has none, and the mode argument is dropped, so a test can check the slot, source,
    // position, source rectangle and colour of a mirrored blit.
    void BltMirror(Kit::Image* src, std::int32_t x, std::int32_t y, const Kit::Rect& srcRect,
                   const Kit::Color& color, std::int32_t) override {
        mCalls.push_back(
            {"BltMirror", src, static_cast<float>(x), static_cast<float>(y), 0, 0, srcRect, color});
    }
    // Passes the call on so that it lands in mCalls like other recorded blits, then keeps the
    // angle, which the call record has no place for.
    void BltRotated(Kit::Image* src, float x, float y, const Kit::Rect& srcRect, const Kit::Rect& clip,
                    const Kit::Color& color, std::int32_t mode, double angle, float cx, float cy) override {
        RecordingDestination::BltRotated(src, x, y, srcRect, clip, color, mode, angle, cx, cy);
        mAngle = angle;
    }
    // Angle in radians of the latest rotated blit. It stays 0 until one is drawn, so a test has to
    // check the recorded slot before reading anything into it.
    double mAngle = 0;
};

// Stands in for a tip's owner and counts the presses handed on to it. Overriding one MouseDown
// hides the inherited overloads of that name, and the using declaration brings them back.
class WidgetClickCounter : public Kit::Widget {
public:
    using Widget::MouseDown;
    void MouseDown(int, int, int, int) override { ++mDowns; }
    int mDowns = 0;
};

// Shared ground for the tooltip tests: a parent as large as the 1024 × 768 screen, plain pictures
// of known size, and makers for frames and arrows of any family. Since the picture sizes are
// fixed, the expected coordinates can be worked out by hand.
class TooltipTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mParent.Resize(0, 0, 1024, 768);
        // The two arrow pictures have swapped sides, 20 × 30 for "left" and "right" and 30 × 20
        // for "top" and "bottom", so an arrow's size alone shows which picture it took.
        mArrow = makeImage(20, 30, 0xFFFFFFFFu);
        mArrowV = makeImage(30, 20, 0xFFFFFFFFu);
        mBox = makeImage(60, 60, 0xFF404040u);
    }
    // The test pictures as the holder's arrows, frame and button.
    template <class Holder> void equip(Holder& holder) {
        // Set by hand so that a holder can show tips without loading a parameter file. The frame
        // and the button share one picture, since these tests never tell them apart.
        holder.mArrowImage = mArrow;
        holder.mArrowImageV = mArrowV;
        holder.mFrameImage = mBox;
        holder.mButtonImage = mBox;
    }
    void TearDown() override {
        // Widgets are held by plain pointer in the parent, so it lets go of them before the
        // application is torn down and before the parent itself is destroyed.
        mParent.RemoveAllWidgets();
        InterfaceAppTest::TearDown();
    }
    template <class Frame>
    std::unique_ptr<Frame> frame(const std::string& text, float anim = 0, float delay = 0.05f,
                                 bool cont = false, Kit::Widget* owner = nullptr) {
        // The same picture serves for both image arguments. Margins are 10 on each side and the
        // continue offset is zero, which leaves text, fade-in time, typing delay, continue line
        // and owner to the caller.
        auto made = std::make_unique<Frame>(mBox, mBox, text, anim, Kit::Insets(10, 10, 10, 10),
                                            Kit::Point(0, 0), delay, cont, owner);
        // The frame's constructor takes no bounds, so they are set afterwards. The rectangle runs
        // from y 21 to 21 + 747 = 768 and equals a plain ToolTipHolder's default, so frames made
        // here clamp like frames shown by such a holder.
        made->mBounds = Kit::Rect(0, 21, 1024, 747);
        return made;
    }
    template <class Arrow> std::unique_ptr<Arrow> arrow(float anim = 0) {
        // Unlike a frame, an arrow receives its bounds through the constructor. They are the same
        // rectangle the frames get.
        return std::make_unique<Arrow>(anim, mArrow, mArrowV, Kit::Rect(0, 21, 1024, 747));
    }

    Kit::Widget mParent;
    ImagePtr mArrow;
    ImagePtr mArrowV;
    ImagePtr mBox;
};

} // namespace

// The side word names where the arrow sits relative to its point, and each family has its own gap.
// For the anchor (300, 400), the base "right" frame starts at x 300 + 41 and y 400 - 50 - 17 =
// 333, while the game one uses 60 and 15 and the select-item one 69 and 20. A "top" frame hangs
// below the point (400 + 36) and a "bottom" frame above it (400 - 100 - 37 = 263).
TEST_F(TooltipTest, FramesOfTheThreeFamiliesPlaceThemselvesByTheirOwnRules) {
    struct Case {
        const char* name;
        std::unique_ptr<ToolTipFrameDialog> frame;
        const char* side;
        Kit::Point expected;
    };
    // Frame 200 × 100 at the anchor (300, 400); bounds from y 21 (80 for the game frame's
    // vertical clamp is not reached here).
    Case cases[] = {
        {"base right", frame<ToolTipFrameDialog>("t"), "right", {341, 333}},
        {"game right", frame<tb::TbToolTipFrameDialog>("t"), "right", {360, 335}},
        {"select-item right", frame<SelectItemToolTipFrameDialog>("t"), "right", {369, 330}},
        {"base left", frame<ToolTipFrameDialog>("t"), "left", {60, 333}},
        {"game left", frame<tb::TbToolTipFrameDialog>("t"), "left", {60, 335}},
        {"select-item left", frame<SelectItemToolTipFrameDialog>("t"), "left", {68, 330}},
        {"base top", frame<ToolTipFrameDialog>("t"), "top", {160, 436}},
        {"game top", frame<tb::TbToolTipFrameDialog>("t"), "top", {160, 434}},
        {"base bottom", frame<ToolTipFrameDialog>("t"), "bottom", {160, 263}},
        {"select-item bottom", frame<SelectItemToolTipFrameDialog>("t"), "bottom", {160, 263}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.frame->placeAround(200, 100, 300, 400, c.side);
        EXPECT_EQ(Kit::Point(c.frame->mX, c.frame->mY), c.expected);
        // Placing sets the size as well as the position, so the requested 200 × 100 must come
        // through unchanged for every family.
        EXPECT_EQ(c.frame->mWidth, 200);
        EXPECT_EQ(c.frame->mHeight, 100);
    }
    // Vertical frames stay on the 1024-wide screen; the game frame inside its bounds.
    auto base = frame<ToolTipFrameDialog>("t");
    // A vertical frame starts at the anchor's x minus half its width minus 40. Here 10 - 100 - 40
    // = -130 is raised to 0, and below 2000 - 140 = 1860 is lowered to 1024 - 200 = 824.
    base->placeAround(200, 100, 10, 400, "top");
    EXPECT_EQ(base->mX, 0);
    base->placeAround(200, 100, 2000, 400, "top");
    EXPECT_EQ(base->mX, 824);
    auto game = frame<tb::TbToolTipFrameDialog>("t");
    // Narrower bounds than the screen show that the game frame follows its own rectangle: x 50 -
    // 140 = -90 becomes the left bound 100, and for "left" y 10 - 50 - 15 = -55 becomes the top
    // bound 80.
    game->mBounds = Kit::Rect(100, 80, 500, 600);
    game->placeAround(200, 100, 50, 400, "bottom");
    EXPECT_EQ(game->mX, 100);
    game->placeAround(200, 100, 50, 10, "left");
    EXPECT_EQ(game->mY, 80);
}

// An arrow remembers its orientation between calls, so what an unknown side word does depends on
// the previous placement. The test covers both an arrow already placed and a new one, then the
// offsets of the other families.
TEST_F(TooltipTest, ArrowsPlaceThemselvesAndKeepTheirSideForUnknownWords) {
    // Near the left edge with "top" the base arrow stops at x 30.
    auto base = arrow<ToolTipArrowWidget>();
    // The unclamped x would be 5 - 28 = -23, and y is 300 - 11 = 289. The size 30 × 20 confirms
    // that the upright picture is in use.
    base->place(5, 300, "top", nullptr);
    EXPECT_EQ(Kit::Rect(base->mX, base->mY, base->mWidth, base->mHeight), Kit::Rect(30, 289, 30, 20));
    // An unknown word keeps the orientation and uses the vertical image still.
    base->place(400, 300, "sideways", nullptr);
    // Both flags are left over from the "top" placement above, and the position follows them: x is
    // again the anchor minus 28, now 400 - 28 = 372, with no clamp in the way.
    EXPECT_TRUE(base->mVertical);
    EXPECT_TRUE(base->mMirrored);
    EXPECT_EQ(Kit::Point(base->mX, base->mY), Kit::Point(372, 289));
    // A new arrow starts as "left".
    auto fresh = arrow<ToolTipArrowWidget>();
    fresh->place(400, 300, "sideways", nullptr);
    // The starting orientation uses the sideways picture, 20 × 30, at 400 - 57 = 343 and 300 - 23
    // = 277, which are the offsets of a "left" arrow.
    EXPECT_EQ(Kit::Rect(fresh->mX, fresh->mY, fresh->mWidth, fresh->mHeight), Kit::Rect(343, 277, 20, 30));

    struct Case {
        const char* name;
        std::unique_ptr<ToolTipArrowWidget> arrow;
        int x, y;
        const char* side;
        Kit::Point expected;
    };
    // Some of these hit a limit. At x 1000 an upright arrow stops at column 750 for "top" and 740
    // for "bottom". The game arrow at y 5 would start at 5 - 23 = -18 and is held at 21 + 10 = 31.
    // The base arrow at y 700 would start at 677 and is held at 579 - 30 = 549, so its lower edge
    // meets the play area's bottom.
    Case cases[] = {
        {"select-item at 1000, top", arrow<SelectItemToolTipArrowWidget>(), 1000, 300, "top", {750, 289}},
        {"select-item bottom", arrow<SelectItemToolTipArrowWidget>(), 1000, 300, "bottom", {740, 246}},
        {"select-item left", arrow<SelectItemToolTipArrowWidget>(), 400, 300, "left", {380, 285}},
        {"game right", arrow<tb::TbTipArrowWidget>(), 400, 300, "right", {395, 277}},
        {"game left, held under the bounds", arrow<tb::TbTipArrowWidget>(), 400, 5, "left", {343, 31}},
        {"base right, held above 579", arrow<ToolTipArrowWidget>(), 400, 700, "right", {395, 549}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrow->place(c.x, c.y, c.side, nullptr);
        EXPECT_EQ(Kit::Point(c.arrow->mX, c.arrow->mY), c.expected);
    }
}

// Every placement at both ends of each bound it keeps to, and with a box larger than its bound
// (the far end wins): the screen (1024 × 768), the play area above y 579, the holder's bounds
// (from y 21 here; the game frame's own (100, 80, 500, 600)), the vertical arrows' columns.
TEST_F(TooltipTest, PlacementsKeepTheirBoxesInsideTheirBounds) {
    // One placement at the edge of a bound. The point is chosen so that the unclamped position
    // falls outside, which means the expected value is the bound itself on the clamped axis and
    // the plain offset on the other.
    struct ArrowCase {
        const char* name;
        std::unique_ptr<ToolTipArrowWidget> arrow;
        int x, y;
        const char* side;
        Kit::Point expected;
    };
    // Arrow images: 20 × 30 across, 30 × 20 upright.
    ArrowCase arrows[] = {
        {"base up, screen's left", arrow<ToolTipArrowWidget>(), 0, 300, "top", {30, 289}},
        {"base up, screen's right", arrow<ToolTipArrowWidget>(), 1000, 300, "top", {750, 289}},
        {"base down, screen's left", arrow<ToolTipArrowWidget>(), 0, 300, "bottom", {15, 246}},
        {"base down, screen's right", arrow<ToolTipArrowWidget>(), 1000, 300, "bottom", {740, 246}},
        {"base left, bounds' top", arrow<ToolTipArrowWidget>(), 400, 0, "left", {343, 21}},
        {"base right, play area's bottom", arrow<ToolTipArrowWidget>(), 400, 760, "right", {395, 549}},
        {"select-item up, screen's right",
         arrow<SelectItemToolTipArrowWidget>(),
         1000,
         300,
         "top",
         {750, 289}},
        {"select-item down, screen's left",
         arrow<SelectItemToolTipArrowWidget>(),
         0,
         300,
         "bottom",
         {15, 246}},
        {"select-item left, bounds' top", arrow<SelectItemToolTipArrowWidget>(), 400, 0, "left", {380, 21}},
        {"select-item right, play area's bottom",
         arrow<SelectItemToolTipArrowWidget>(),
         400,
         760,
         "right",
         {380, 549}},
        {"game up, screen's left", arrow<tb::TbTipArrowWidget>(), 0, 300, "top", {30, 289}},
        {"game down, screen's right", arrow<tb::TbTipArrowWidget>(), 1000, 300, "bottom", {740, 246}},
        {"game left, 10 under the bounds' top", arrow<tb::TbTipArrowWidget>(), 400, 0, "left", {343, 31}},
        {"game right, play area's bottom", arrow<tb::TbTipArrowWidget>(), 400, 760, "right", {395, 549}},
    };
    for (ArrowCase& c : arrows) {
        SCOPED_TRACE(c.name);
        c.arrow->place(c.x, c.y, c.side, nullptr);
        EXPECT_EQ(Kit::Point(c.arrow->mX, c.arrow->mY), c.expected);
    }
    // Bounds starting under the play area's bottom: the bottom wins.
    std::unique_ptr<ToolTipArrowWidget> low[] = {arrow<ToolTipArrowWidget>(), arrow<tb::TbTipArrowWidget>(),
                                                 arrow<SelectItemToolTipArrowWidget>()};
    // The wanted y is 300 - 23 = 277 for two of the families, while the bounds start at 570 and
    // the lowest permitted start is 549. The two limits contradict each other, so the order of
    // clamping decides: the lower limit is applied last and gives 549.
    for (auto& a : low) {
        a->mBounds = Kit::Rect(0, 570, 1024, 198);
        a->place(400, 300, "left", nullptr);
        EXPECT_EQ(a->mY, 549);
    }

    // Like ArrowCase, but with a size per case, because a frame larger than its bound is a case of
    // its own: no position satisfies both ends then.
    struct FrameCase {
        const char* name;
        std::unique_ptr<ToolTipFrameDialog> frame;
        int width, height, x, y;
        const char* side;
        Kit::Point expected;
    };
    // Makes a game frame whose bounds end at x 600 and y 680, well inside the screen, so a clamp
    // to the screen instead of the bounds would give a different number.
    auto gameFrame = [this] {
        auto made = frame<tb::TbToolTipFrameDialog>("t");
        made->mBounds = Kit::Rect(100, 80, 500, 600);
        return made;
    };
    // For a box larger than its bound the far end wins. A 1100 wide frame at x 500 would start at
    // 500 - 550 - 40 = -90, is raised to 0, then lowered to 1024 - 1100 = -76. The 700 high game
    // frame goes from 300 - 350 - 15 = -65 up to 80 and then down to 680 - 700 = -20, so its
    // bottom edge still meets the bound.
    FrameCase frames[] = {
        {"base up, screen's left", frame<ToolTipFrameDialog>("t"), 200, 100, 0, 300, "top", {0, 336}},
        {"base down, screen's right",
         frame<ToolTipFrameDialog>("t"),
         200,
         100,
         1020,
         300,
         "bottom",
         {824, 163}},
        {"base left, bounds' top", frame<ToolTipFrameDialog>("t"), 200, 100, 400, 0, "left", {160, 21}},
        {"base right, screen's bottom",
         frame<ToolTipFrameDialog>("t"),
         200,
         100,
         400,
         760,
         "right",
         {441, 668}},
        {"base wider than the screen",
         frame<ToolTipFrameDialog>("t"),
         1100,
         100,
         500,
         300,
         "top",
         {-76, 336}},
        {"select-item up, screen's right",
         frame<SelectItemToolTipFrameDialog>("t"),
         200,
         100,
         1020,
         300,
         "top",
         {824, 336}},
        {"select-item down, screen's left",
         frame<SelectItemToolTipFrameDialog>("t"),
         200,
         100,
         0,
         300,
         "bottom",
         {0, 163}},
        {"select-item left, bounds' top",
         frame<SelectItemToolTipFrameDialog>("t"),
         200,
         100,
         400,
         0,
         "left",
         {168, 21}},
        {"select-item right, screen's bottom",
         frame<SelectItemToolTipFrameDialog>("t"),
         200,
         100,
         400,
         760,
         "right",
         {469, 668}},
        {"select-item wider than the screen",
         frame<SelectItemToolTipFrameDialog>("t"),
         1100,
         100,
         500,
         300,
         "bottom",
         {-76, 163}},
        {"game up, bounds' left", gameFrame(), 200, 100, 0, 300, "top", {100, 334}},
        {"game down, bounds' right", gameFrame(), 200, 100, 1020, 300, "bottom", {400, 163}},
        {"game left, bounds' top", gameFrame(), 200, 100, 400, 0, "left", {160, 80}},
        {"game right, bounds' bottom", gameFrame(), 200, 100, 400, 760, "right", {460, 580}},
        {"game taller than its bounds", gameFrame(), 200, 700, 400, 300, "left", {160, -20}},
    };
    for (FrameCase& c : frames) {
        SCOPED_TRACE(c.name);
        c.frame->placeAround(c.width, c.height, c.x, c.y, c.side);
        EXPECT_EQ(Kit::Point(c.frame->mX, c.frame->mY), c.expected);
    }
}

// One picture serves two opposite sides. The sideways one is drawn as it is for "left" and
// mirrored for "right"; the upright one is drawn as it is for "bottom" and turned by half a circle
// for "top".
TEST_F(TooltipTest, ArrowDrawsMirroredOrTurnedBySideWithAlphaFromItsFade) {
    struct Case {
        const char* side;
        const char* slot;
        bool vertical;
    };
    for (const Case& c : {Case{"left", "Blt", false}, Case{"right", "BltMirror", false},
                          Case{"bottom", "Blt", true}, Case{"top", "BltRotated", true}}) {
        SCOPED_TRACE(c.side);
        auto a = arrow<ToolTipArrowWidget>(1.0f);
        a->place(500, 300, c.side, nullptr);
        // The elapsed time is written directly instead of ticking, so the fade of 1 second stands
        // at exactly one half: 0.5 × 255 = 127.5, which is cut to 127 in the alpha check.
        a->mElapsed = 0.5f;
        Destination dest;
        Kit::Graphics g(&dest);
        a->Draw(&g);
        // Exactly one blit is expected, because a second one would draw the arrow twice while it
        // is still half transparent.
        ASSERT_EQ(dest.mCalls.size(), 1u);
        EXPECT_EQ(dest.mCalls[0].slot, c.slot);
        EXPECT_EQ(dest.mCalls[0].source, c.vertical ? mArrowV.get() : mArrow.get());
        EXPECT_EQ(dest.mCalls[0].color.mAlpha, 127);
        if (std::string(c.side) == "top") {
            EXPECT_DOUBLE_EQ(dest.mAngle, std::numbers::pi);
        }
    }
    // After the fade the arrow draws plain.
    auto a = arrow<ToolTipArrowWidget>(0.2f);
    a->place(500, 300, "left", nullptr);
    for (int i = 0; i < 20; ++i)
        a->Update();
    Destination dest;
    Kit::Graphics g(&dest);
    a->Draw(&g);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].color, Kit::Color(255, 255, 255, 255));
}

// The first draw wraps the text and sets the real height. The edge nearest the point has to stay
// where it was: a "top" frame hangs below its point and grows downwards, while "bottom" keeps its
// lower edge so that it does not grow over the point. A "left" frame keeps its lower edge too.
TEST_F(TooltipTest, FrameGrowsUpwardOnItsFirstDrawUnlessPlacedOnTop) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    for (const char* side : {"bottom", "left", "top"}) {
        SCOPED_TRACE(side);
        auto f = frame<ToolTipFrameDialog>(text);
        mParent.AddWidget(f.get());
        f->placeAround(200, 50, 500, 400, side);
        // Both edges are noted before drawing, since the draw changes the height and, except for
        // "top", the y as well.
        const int top = f->mY;
        const int bottom = f->mY + f->mHeight;
        // A real image is used as the target rather than the recorder, so the text goes through
        // the ordinary drawing path. Its small size does not matter, as only the frame's geometry
        // is read.
        auto canvas = makeImage(64, 64, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        f->Draw(&g);
        EXPECT_GT(f->mHeight, 50);
        EXPECT_LT(f->mHeight, 300);
        if (std::string(side) == "top") {
            EXPECT_EQ(f->mY, top);
        } else {
            EXPECT_EQ(f->mY + f->mHeight, bottom);
        }
        // Only the first draw lays out.
        const int height = f->mHeight;
        // The height is forced to a value the layout would not choose. The check that 60 is less
        // than the laid-out height makes the test meaningful: a second layout would bring the
        // larger height back and be noticed.
        f->Resize(f->mX, f->mY, f->mWidth, 60);
        f->Draw(&g);
        EXPECT_EQ(f->mHeight, 60);
        EXPECT_LT(60, height);
        // The parent holds only a pointer and the frame is destroyed at the end of this pass, so
        // it must be taken out first.
        mParent.RemoveWidget(f.get());
    }
}

// A draw that resizes its widget is clipped to the rectangle the widget had before: a holder
// lays its frames out as it shows them, so the first draw already has the final size.
TEST_F(TooltipTest, AFrameShownByAHolderHasItsFinalSizeBeforeItsFirstDraw) {
    // Covers both ways a holder makes a frame, around a point and after the previous frame,
    // because each has to run the layout itself.
    ToolTipHolder holder;
    equip(holder);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    holder.showTip(200, 50, 500, 400, "left", text, &mParent, true);
    holder.showFollowingTip(200, 50, 0, 0, "top", text, &mParent, true);
    ASSERT_EQ(holder.tips().size(), 2u);
    auto canvas = makeImage(64, 64, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    for (const ToolTipRequest& tip : holder.tips()) {
        auto* f = dynamic_cast<ToolTipFrameDialog*>(tip.frame);
        ASSERT_NE(f, nullptr);
        // The cleared flag is what keeps Draw from laying out again. With the flag still set, the
        // rectangle noted below could change during the draw.
        EXPECT_FALSE(f->mNeedsLayout);
        const Kit::Rect shown(f->mX, f->mY, f->mWidth, f->mHeight);
        // The requested height was 50. Text of thirty words in a 200 wide frame needs several
        // lines, and the continue line needs room as well, so the result must exceed the two
        // together.
        EXPECT_GT(shown.mHeight, 50 + f->continueFontHeight());
        f->Draw(&g);
        EXPECT_EQ(Kit::Rect(f->mX, f->mY, f->mWidth, f->mHeight), shown);
    }
    // The holder's tips still refer to mParent, so they are hidden, and the queued deletions run,
    // before the local holder goes out of scope.
    holder.hideAllTips(true);
    deleteQueued();
}

// The step is taken from the previous frame's size, not the new one's 200 × 80. For "right" x is
// 100 + (300 - 48) + 7 = 359 and for "left" 100 - (300 - 48) + 7 = -145. Vertically "top" gives 50
// + (120 - 48) + 9 = 131 and "bottom" 50 - 72 + 9 = -13. The negative results show that this
// placement does not clamp.
TEST_F(TooltipTest, FramePlacedAfterAnotherLands48PixelsShortOfItsWidthPlusTheOffset) {
    struct Case {
        const char* side;
        Kit::Point expected;
    };
    // Previous frame (100, 50, 300 × 120), offset (7, 9).
    for (const Case& c : {Case{"right", {359, 59}}, Case{"left", {-145, 59}}, Case{"top", {107, 131}},
                          Case{"bottom", {107, -13}}}) {
        SCOPED_TRACE(c.side);
        auto f = frame<ToolTipFrameDialog>("t");
        f->placeAfter(200, 80, 100, 50, 300, 120, 7, 9, 250, 110, c.side);
        EXPECT_EQ(Kit::Rect(f->mX, f->mY, f->mWidth, f->mHeight),
                  Kit::Rect(c.expected.mX, c.expected.mY, 200, 80));
    }
}

// visibleTextEnd returns an index into the raw text, codes included, while the typing clock counts
// only visible characters. Mixing the two would cut a colour code in half or make the typing pause
// at one.
TEST_F(TooltipTest, TypingSkipsColourCodes) {
    struct Case {
        const char* name;
        std::string text;
        float delay;
        float fade;
        float elapsed;
        std::size_t end;
    };
    // Two codes of 8 characters each, 16 in all, directly after one another, so skipping has to
    // repeat until no code follows.
    const std::string codes = "^FF0000^^00FF00^";
    // The count is the time after the fade divided by the delay, cut to a whole number. With "a",
    // the codes and "b" at 0.15 s and 0.1 s per character, one character is typed and the codes
    // behind it are passed over, giving 1 + 16 = 17 of 18. In the last case the quotient is about
    // 1e60, beyond the range of a float, and still has to end at the text's length.
    const Case cases[] = {
        {"only codes: typed at once", codes, 0.1f, 0.5f, 0, codes.size()},
        {"nothing typed yet", "ab" + codes, 0.1f, 0, 0.05f, 0},
        {"one of two", "ab" + codes, 0.1f, 0, 0.15f, 1},
        {"trailing codes count as typed", "ab" + codes, 0.1f, 0, 0.25f, 2 + codes.size()},
        {"codes before a character are skipped", "a" + codes + "b", 0.1f, 0, 0.15f, 1 + codes.size()},
        {"the fade-in comes first", "abc", 0.1f, 1.0f, 0.95f, 0},
        {"a delay of 0 types all once the fade-in ended", "abc", 0, 0.5f, 0.5f, 3},
        {"a delay of 0 types nothing during the fade-in", "abc", 0, 0.5f, 0.4f, 0},
        {"a negative delay counts as 0", "abc", -1, 0, 0, 3},
        {"a huge elapsed time", "abc", 1e-30f, 0, 1e30f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = frame<ToolTipFrameDialog>(c.text, c.fade, c.delay);
        // Setting the clock directly gives exact times between two characters, which avoids
        // depending on rounding at the moment a character appears.
        f->mElapsed = c.elapsed;
        EXPECT_EQ(f->visibleTextEnd(), c.end);
        // A text counts as typed when the visible end reaches its full raw length, so trailing
        // codes must be included or such a text would never finish.
        EXPECT_EQ(f->isTyped(), c.end == c.text.size());
    }
    EXPECT_EQ(plainTextLength("ab" + codes), 2u);
}

// An owner takes precedence: the press is handed to it and the typing goes on. Without an owner
// the frame uses the press itself to show the whole text.
TEST_F(TooltipTest, ClickOnAFrameGoesToItsOwnerOrCompletesTheTyping) {
    WidgetClickCounter owner;
    auto owned = frame<ToolTipFrameDialog>("a long text to type", 0, 0.1f, false, &owner);
    owned->MouseDown(5, 5, 0, 1);
    EXPECT_EQ(owner.mDowns, 1);
    EXPECT_FALSE(owned->isTyped());

    auto plain = frame<ToolTipFrameDialog>("a long text to type", 0.3f, 0.1f);
    plain->MouseDown(5, 5, 0, 1);
    EXPECT_TRUE(plain->isTyped());
    // A zero delay never leaves the frame stuck: the click ends the fade-in as well.
    auto stuck = frame<ToolTipFrameDialog>("text", 0.3f, 0);
    EXPECT_FALSE(stuck->isTyped());
    stuck->MouseDown(5, 5, 0, 1);
    EXPECT_TRUE(stuck->isTyped());
}

// Adding a tip's parts makes the manager re-check what lies under the pointer, and the tip's
// owner may hide its tips from that hover (the task panel's hint bubble did): the show ends with
// nothing of the hidden tip left on the screen and nothing written past the emptied list.
TEST_F(TooltipTest, ATipHiddenWhileItsPartsAreAddedLeavesNothingBehind) {
    ToolTipHolder holder;
    equip(holder);
    // Calls back into the holder from inside AddWidget, while showTip or showFollowingTip is still
    // running. The widget is added first and the tips hidden afterwards, the same order as a hover
    // raised by the new widget. A holder must not use a list index or reference across such a
    // call.
    class HidingParent : public Kit::Widget {
    public:
        explicit HidingParent(ToolTipHolder& holder) : mHolder(holder) {}
        void AddWidget(Kit::Widget* widget) override {
            Kit::Widget::AddWidget(widget);
            mHolder.hideAllTips(true);
        }
        ToolTipHolder& mHolder;
    };
    HidingParent parent(holder);
    for (const bool following : {false, true}) {
        SCOPED_TRACE(following ? "following tip" : "tip");
        if (following) {
            // The first tip goes to no given parent, so showing it does not trigger the hiding. It
            // has to exist because a following tip is placed after the last one, and it disappears
            // in the middle of showing the second.
            holder.showTip(200, 100, 500, 400, "bottom", "first", nullptr, false);
            holder.showFollowingTip(200, 100, 10, 10, "bottom", "second", &parent, false);
        } else {
            holder.showTip(200, 100, 500, 400, "bottom", "first", &parent, false);
        }
        holder.hideAllTips(true);
        EXPECT_TRUE(holder.tips().empty());
        // A part added after the hiding would no longer belong to any entry, and hiding again
        // could not find it. It would show up here as a widget left in the parent.
        EXPECT_EQ(parent.mWidgets.size(), 0u);
    }
}

// Walks one holder through the life of its tips. The steps build on each other: the indexes 0, 1
// and 2 used further down depend on the order in which the tips are shown and dropped here.
TEST_F(TooltipTest, HolderShowsMovesTypesAndHidesTips) {
    ToolTipHolder holder;
    EXPECT_EQ(holder.mBounds, Kit::Rect(0, 21, 1024, 747));
    equip(holder);
    holder.mCharDelay = 0.1f;
    holder.mOpenUpSound = "popup";

    // The last argument, 7, is the id by which moveTip finds this tip later.
    holder.showTip(200, 100, 500, 400, "bottom", "first text", &mParent, false, nullptr, 7);
    ASSERT_EQ(holder.tips().size(), 1u);
    // Copies: the list grows below.
    auto tip = holder.tips()[0];
    EXPECT_EQ(mParent.mWidgets.size(), 2u);
    EXPECT_EQ(mParent.mWidgets.front(), tip.frame); // the frame first, then the arrow
    EXPECT_EQ(tip.arrow->mY, 400 - 54);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play popup"});
    EXPECT_GE(tip.shownAt, 0);

    // With the continue line the arrow of a "bottom" tip moves down by its font's height.
    holder.showTip(200, 100, 500, 400, "bottom", "second", &mParent, true);
    const auto* second = dynamic_cast<ToolTipFrameDialog*>(holder.tips()[1].frame);
    ASSERT_NE(second, nullptr);
    ASSERT_GT(second->continueFontHeight(), 0);
    EXPECT_EQ(holder.tips()[1].arrow->mY, 400 + second->continueFontHeight() - 54);
    EXPECT_EQ(second->mContinueText, mApp->texts->getText("TUTORIAL_CLICK_TO_CONTINUE"));

    // Moving: an unknown id changes nothing; a known one moves both widgets by the change.
    const Kit::Point frameAt(tip.frame->mX, tip.frame->mY);
    const Kit::Point arrowAt(tip.arrow->mX, tip.arrow->mY);
    // The id matches no tip, so the point (0, 0) must be ignored instead of being applied to the
    // first or last tip.
    holder.moveTip(99, 0, 0);
    EXPECT_EQ(Kit::Point(tip.frame->mX, tip.frame->mY), frameAt);
    // The anchor was (500, 400), so the change is (+10, -10). Both widgets shift by it rather than
    // being placed anew, which keeps any adjustment made when the tip was shown.
    holder.moveTip(7, 510, 390);
    tip = holder.tips()[0];
    EXPECT_EQ(Kit::Point(tip.frame->mX, tip.frame->mY), Kit::Point(frameAt.mX + 10, frameAt.mY - 10));
    EXPECT_EQ(Kit::Point(tip.arrow->mX, tip.arrow->mY), Kit::Point(arrowAt.mX + 10, arrowAt.mY - 10));
    EXPECT_EQ(Kit::Point(tip.anchorX, tip.anchorY), Kit::Point(510, 390));

    // A following tip: no arrow, placed after the last frame, anchored at its centre.
    const Kit::Widget* last = holder.tips()[1].frame;
    holder.showFollowingTip(150, 60, 3, 4, "right", "more", &mParent, false);
    ASSERT_EQ(holder.tips().size(), 3u);
    EXPECT_EQ(holder.tips()[2].arrow, nullptr);
    // Same rule as placeAfter: the last frame's width less 48, plus the offset of 3. The last
    // frame here is the second tip's, not the one that was just moved.
    EXPECT_EQ(holder.tips()[2].frame->mX, last->mX + last->mWidth - 48 + 3);
    EXPECT_EQ(holder.tips()[2].anchorX, last->mX + last->mWidth / 2);

    // Typing concerns the last tip.
    EXPECT_TRUE(holder.isTyping());
    holder.finishTyping();
    EXPECT_FALSE(holder.isTyping());

    // removeTipWidgets keeps the entry; hideTip drops it; pinned tips survive hideTips.
    holder.removeTipWidgets(2);
    ASSERT_EQ(holder.tips().size(), 3u);
    EXPECT_EQ(holder.tips()[2].frame, nullptr);
    holder.hideTip(2);
    EXPECT_EQ(holder.tips().size(), 2u);
    // Id 0, with the final argument marking the tip as pinned. Two unpinned tips are still there,
    // so the next call has something to remove and something to keep.
    holder.showTip(100, 50, 300, 300, "left", "pinned", &mParent, false, nullptr, 0, true);
    holder.hideTips(&mParent);
    ASSERT_EQ(holder.tips().size(), 1u);
    EXPECT_TRUE(holder.tips()[0].pinned);
    // The pinned tip's frame and arrow are what remains. hideAllTips, in contrast to hideTips,
    // takes pinned tips as well.
    EXPECT_EQ(mParent.mWidgets.size(), 2u);
    holder.hideAllTips(true);
    EXPECT_TRUE(holder.tips().empty());
    EXPECT_TRUE(mParent.mWidgets.empty());
    deleteQueued();
}

// Loading replaces the parameters as a set: most attributes that are absent go back to their
// defaults, but the bounds keep their old value. A file that cannot be read leaves the typing
// delay untouched.
TEST_F(TooltipTest, HolderLoadsItsParametersAndKeepsThemWhenTheFileIsMissing) {
    ToolTipHolder holder;
    holder.mCharDelay = 0.7f;
    EXPECT_EQ(holder.loadFromFile("interface/missing.xml"), 1);
    EXPECT_FLOAT_EQ(holder.mCharDelay, 0.7f);

    // In a file the continue parameters stand beside the tooltip element, whereas in the element
    // form further down they are its child. The arrow name refers to no picture on purpose, to
    // reach the fallback.
    writeFile("tips.xml", R"(<tooltip anim_time="0.25" left="1" top="2" right="3" bottom="4" textAlign="1"
        textColor="10203040" forcedWidth="200" char_delay="0.02" openUpSoundId="popup"
        screenBounds="5, 6, 700, 500" imgArrow="missing_arrow"/>
        <ClickToContinueParams offset="3, -4"/>)");
    EXPECT_EQ(holder.loadFromFile("tips.xml"), 0);
    EXPECT_FLOAT_EQ(holder.mAnimTime, 0.25f);
    EXPECT_EQ(holder.mMargins, Kit::Insets(1, 2, 3, 4));
    EXPECT_EQ(holder.mTextAlign, 1);
    // The eight hex digits are read as red, green, blue and alpha, in that order.
    EXPECT_EQ(holder.mTextColor, Kit::Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(holder.mForcedWidth, 200);
    EXPECT_EQ(holder.mForcedHeight, -1);
    EXPECT_FLOAT_EQ(holder.mCharDelay, 0.02f);
    EXPECT_EQ(holder.mOpenUpSound, "popup");
    EXPECT_EQ(holder.mBounds, Kit::Rect(5, 6, 700, 500));
    EXPECT_EQ(holder.mContinueOffset, Kit::Point(3, -4));
    // Missing images fall back to the application's tooltip images.
    EXPECT_EQ(holder.mArrowImage, mApp->tooltipArrowImage);
    EXPECT_EQ(holder.mFrameImage, mApp->dialogImage);

    // From an element the continue offset is its child's; the answer is 1.
    const XmlNode element = this->element(
        R"(<tooltip char_delay="0.5"><ClickToContinueParams offset="8 9"/></tooltip>)", "tooltip");
    // The answer 1 means success here, while the same number from loadFromFile above stood for a
    // missing file. The two results cannot be checked the same way.
    EXPECT_EQ(holder.loadParamsFromElement(element), 1);
    EXPECT_EQ(holder.mContinueOffset, Kit::Point(8, 9));
    // The width of 200 from the file is gone, since this element does not give one; -1 stands for
    // no forced width. The text colour returns to opaque black for the same reason.
    EXPECT_EQ(holder.mForcedWidth, -1);
    EXPECT_EQ(holder.mTextColor, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(holder.mBounds, Kit::Rect(5, 6, 700, 500)); // kept when not given
}

// Follows the game holder's two countdowns. The first bubble waits a second, a changed request
// replaces a visible bubble without waiting, and leaving either hides the bubble after a short
// time or cancels one that is still pending.
TEST_F(TooltipTest, GameHolderShowsAfterItsDelayAndReplacesAtOnce) {
    tb::C2ToolTipHolder holder(&mParent);
    EXPECT_EQ(holder.mBounds.mY, 80);
    holder.mArrowImage = mArrow;
    holder.mArrowImageV = mArrowV;
    holder.mFrameImage = mBox;

    holder.requestTip("Hello there", Kit::Point(500, 400), 300, "top");
    EXPECT_TRUE(holder.tips().empty());
    holder.updateTips(0.99f);
    EXPECT_TRUE(holder.tips().empty());
    // The steps add up to the full second, 0.99 + 0.01, so the bubble must appear when the
    // countdown reaches its end and not one update later.
    holder.updateTips(0.01f);
    ASSERT_EQ(holder.tips().size(), 1u);

    // The bubble's size: the text measured in the tooltip font + (100, 50).
    Kit::Graphics g;
    g.SetFont(boards::tooltipFont());
    int widest = 0;
    // Measures as the holder does: wrapped at the request's 300 pixels, with the widest line
    // returned through the last argument. The bubble is as wide as that line plus 100, not as wide
    // as the limit.
    const int height = g.GetWordWrappedHeight(300, std::string("Hello there"), -1, &widest);
    ASSERT_GT(widest, 0);
    EXPECT_EQ(holder.tips()[0].frame->mWidth, widest + 100);
    EXPECT_EQ(holder.tips()[0].frame->mHeight, height + 50);

    // The same request again changes nothing.
    Kit::Widget* shown = holder.tips()[0].frame;
    holder.requestTip("Hello there", Kit::Point(500, 400), 300, "top");
    EXPECT_EQ(holder.tips()[0].frame, shown);
    // The value -1 means that no bubble is waiting. A repeated request, which a moving pointer
    // sends often, must not start the delay again.
    EXPECT_EQ(holder.mShowCountdown, -1);
    // Another point replaces it at once.
    holder.requestTip("Hello there", Kit::Point(510, 400), 300, "top");
    ASSERT_EQ(holder.tips().size(), 1u);
    // Comparing addresses shows that a new frame was made and the old one was not just moved. This
    // needs the old frame to stay allocated until the new one exists, or the address could be used
    // again.
    EXPECT_NE(holder.tips()[0].frame, shown);
    EXPECT_EQ(holder.tips()[0].anchorX, 510);
    // Another text too.
    holder.requestTip("Other", Kit::Point(510, 400), 300, "top");
    ASSERT_EQ(holder.tips().size(), 1u);
    EXPECT_EQ(holder.tips()[0].text, "Other");

    // Leaving: the shown bubble goes after 0.3 s.
    holder.hideSoon();
    holder.updateTips(0.2f);
    EXPECT_EQ(holder.tips().size(), 1u);
    // Together 0.2 + 0.11 = 0.31 seconds, just past the limit of 0.3, while the check before it
    // shows the bubble still standing at 0.2.
    holder.updateTips(0.11f);
    EXPECT_TRUE(holder.tips().empty());

    // Leaving before the bubble appeared cancels it.
    holder.requestTip("Late", Kit::Point(100, 400), 300, "left");
    // Half of the delay has passed, so the request is still pending. The full second that follows
    // would have shown the bubble if hideSoon had left the countdown running.
    holder.updateTips(0.5f);
    holder.hideSoon();
    holder.updateTips(1.0f);
    EXPECT_TRUE(holder.tips().empty());
    EXPECT_TRUE(holder.mPending.text.empty());
    deleteQueued();
}

// A forced width is used as it is, without the 100 pixels added to measured text. The second half
// shows that a disabled or suppressed holder ignores requests to show and to hide alike.
TEST_F(TooltipTest, GameHolderForcedWidthDisabledAndSuppressed) {
    tb::C2ToolTipHolder holder(&mParent);
    holder.mFrameImage = mBox;
    holder.mForcedWidth = 200;
    holder.requestTipDefaultWidth("A text of some length", Kit::Point(500, 400), "left");
    holder.updateTips(1.0f);
    ASSERT_EQ(holder.tips().size(), 1u);
    EXPECT_EQ(holder.tips()[0].frame->mWidth, 200);

    for (const char* which : {"disabled", "suppressed"}) {
        SCOPED_TRACE(which);
        tb::C2ToolTipHolder off(&mParent);
        off.mEnabled = std::string(which) != "disabled";
        off.mSuppressed = std::string(which) == "suppressed";
        off.requestTip("text", Kit::Point(1, 2), 300, "left");
        EXPECT_EQ(off.mShowCountdown, -1);
        EXPECT_TRUE(off.mPending.text.empty());
        // Marker values no request could have left there, since requests are refused. If hideSoon
        // did any work it would change the countdown or clear the text.
        off.mHideCountdown = 5;
        off.mPending.text = "kept";
        off.hideSoon();
        EXPECT_EQ(off.mHideCountdown, 5);
        EXPECT_EQ(off.mPending.text, "kept");
    }
    // Takes the shown bubble out of mParent at once, before the holder that made it is destroyed.
    holder.hideNow();
    deleteQueued();
}

// The hover part only sends requests, and the holder does the timing. The checks therefore read
// the holder's pending request and countdown and never let a bubble appear.
TEST_F(TooltipTest, TooltipedWidgetRequestsOnEnterAndMoveAndHidesOnLeaveAndDown) {
    tb::C2ToolTipHolder holder(&mParent);
    TbButton button(5, nullptr);
    button.Resize(40, 60, 30, 20);
    button.loadTooltip(
        element(R"(<Tooltip textId="TUTORIAL_CLICK_TO_CONTINUE" arrowPos="top"/>)", "Tooltip"));
    EXPECT_TRUE(button.mEnabled);
    EXPECT_EQ(button.mArrowSide, "top");
    // The point lies 5 pixels in from the button's left edge, 40 + 5, and halfway down its height,
    // 60 + 20 / 2.
    EXPECT_EQ(button.getTooltipAnchor(), Kit::Point(45, 70));

    // Without a holder nothing happens.
    button.MouseEnter();
    button.setTooltipHolder(&holder);
    button.MouseEnter();
    EXPECT_EQ(holder.mPending.text, mApp->texts->getText("TUTORIAL_CLICK_TO_CONTINUE"));
    EXPECT_EQ(holder.mPending.arrowSide, "top");
    EXPECT_EQ(Kit::Point(holder.mPending.anchorX, holder.mPending.anchorY), Kit::Point(45, 70));
    EXPECT_FLOAT_EQ(holder.mShowCountdown, 1.0f);
    button.MouseLeave();
    EXPECT_EQ(holder.mShowCountdown, -1);
    EXPECT_TRUE(holder.mPending.text.empty());
    // Moving over the widget asks again even without a new MouseEnter, so a tip cancelled earlier
    // can come back while the pointer is still there.
    button.MouseMove(3, 3);
    EXPECT_FALSE(holder.mPending.text.empty());
    // Pressing drops the pending request, which keeps a bubble from appearing over a button that
    // is being used. The release afterwards ends the press.
    button.MouseDown(3, 3, 0, 1);
    EXPECT_TRUE(holder.mPending.text.empty());
    button.MouseUp(3, 3, 0, 1);
}

TEST(ReadImagePixel, SplitsThePixelOrAnswersTransparentBlack) {
    auto image = makeImage(2, 2, 0x80102030u);
    // The pixel is stored with alpha in the top byte, 0x80102030, while Color takes alpha last, so
    // a wrong shift would show up as swapped components.
    EXPECT_EQ(readImagePixel(image.get(), 1, 1), Kit::Color(0x10, 0x20, 0x30, 0x80));
    // One step outside each of the four edges of the 2 × 2 image. The indexes 2 are the first
    // invalid ones, which catches a bound checked with "less or equal".
    for (const Kit::Point& p : {Kit::Point(-1, 0), Kit::Point(0, -1), Kit::Point(2, 0), Kit::Point(0, 2)})
        EXPECT_EQ(readImagePixel(image.get(), p.mX, p.mY), Kit::Color(0, 0, 0, 0));
    EXPECT_EQ(readImagePixel(nullptr, 0, 0), Kit::Color(0, 0, 0, 0));
    // An image without any pixels has no valid position, so even (0, 0) must take the fallback.
    Kit::MemoryImage empty;
    EXPECT_EQ(readImagePixel(&empty, 0, 0), Kit::Color(0, 0, 0, 0));
    // Starts with an alpha of 4, so the check proves that the overload writes its result into the
    // argument.
    Kit::Color out(1, 2, 3, 4);
    readImagePixel(image.get(), 0, 0, out);
    EXPECT_EQ(out.mAlpha, 0x80);
}

// Progress is (time - start) / (end - start), for example (2 - 1) / (3 - 1) = 0.5, and is then
// held between 0 and 1.
TEST(TimeInterval, ProgressIsHeldWithinZeroAndOne) {
    const Kit::TimeInterval window(1, 3);
    EXPECT_FLOAT_EQ(window.progress(2), 0.5f);
    EXPECT_FLOAT_EQ(window.progress(0), 0);
    EXPECT_FLOAT_EQ(window.progress(9), 1);
    // An interval of no length would divide by zero, and a reversed one would run backwards. Both
    // count as finished, even for a time before their start.
    EXPECT_FLOAT_EQ(Kit::TimeInterval(2, 2).progress(0), 1);
    EXPECT_FLOAT_EQ(Kit::TimeInterval(3, 1).progress(0), 1);
    // Each component is interpolated and cut towards zero: x 5.5 gives 5, y -5.5 gives -5 where
    // rounding down would give -6, the width 15.5 gives 15, and the height is 10 + 20 × 0.55 = 21.
    EXPECT_EQ(interpolateRect(Kit::Rect(0, 0, 10, 10), Kit::Rect(10, -10, 20, 30), 0.55f),
              Kit::Rect(5, -5, 15, 21));
}

// The sample arrow pictures, placed for each side by the tutorial's and the game's rules: the
// arrow's point (its last opaque pixel in the direction it points) lands on the
// spot it points at, and its other end lies in its bubble, so the two read as one speech
// bubble. Swapped or misdrawn pictures point elsewhere or leave a gap.
TEST_F(TooltipTest, TheSampleArrowsPointFromTheirBubbleToTheirSpot) {
    // Only the loaded pictures and bounds of this holder are used. Arrows and bubbles are built
    // directly, which allows the base family to be tested with the same pictures.
    tb::C2ToolTipHolder game(&mParent);
    ASSERT_EQ(game.loadFromFile("interface/tooltips_iface.xml"), 0);
    const Kit::Point spot(500, 300);
    struct Side {
        const char* word;
        int dx, dy; // the direction the arrow points in
    };
    // The word tells where the bubble sits, and the arrow points the opposite way: a bubble to the
    // "left" of the spot has an arrow pointing right, (1, 0). With y growing downwards, "bottom"
    // points down, (0, 1), from a bubble above the spot.
    const Side kSides[] = {{"left", 1, 0}, {"right", -1, 0}, {"bottom", 0, 1}, {"top", 0, -1}};
    for (const bool gameFamily : {false, true}) {
        for (const Side& side : kSides) {
            SCOPED_TRACE(std::string(gameFamily ? "game " : "tutorial ") + side.word);
            std::unique_ptr<ToolTipArrowWidget> pointer;
            std::unique_ptr<ToolTipFrameDialog> bubble;
            if (gameFamily) {
                pointer = std::make_unique<tb::TbTipArrowWidget>(0.0f, game.mArrowImage, game.mArrowImageV,
                                                                 game.mBounds);
                bubble = frame<tb::TbToolTipFrameDialog>("tip");
            } else {
                pointer = std::make_unique<ToolTipArrowWidget>(0.0f, game.mArrowImage, game.mArrowImageV,
                                                               game.mBounds);
                bubble = frame<ToolTipFrameDialog>("tip");
            }
            pointer->place(spot.mX, spot.mY, side.word, nullptr);
            bubble->placeAround(200, 100, spot.mX, spot.mY, side.word);

            // Where the arrow's opaque pixels land: its picture at its place, mirrored left to
            // right or turned by π about its middle as the arrow draws it (the drawing test
            // above holds which side draws which way).
            auto* picture = dynamic_cast<Kit::MemoryImage*>(pointer->mVertical ? game.mArrowImageV.get()
                                                                               : game.mArrowImage.get());
            ASSERT_NE(picture, nullptr);
            const int iw = picture->GetWidth();
            const int ih = picture->GetHeight();
            std::optional<Kit::Point> tip;
            std::optional<Kit::Point> tail;
            // Projects a point on the arrow's direction. The largest value is the point of the
            // arrow and the smallest its other end, so one loop serves all four sides.
            const auto along = [&side](const Kit::Point& p) { return p.mX * side.dx + p.mY * side.dy; };
            for (int iy = 0; iy < ih; ++iy)
                for (int ix = 0; ix < iw; ++ix) {
                    // The top byte is alpha. Pixels less than half opaque are skipped, so that
                    // soft edges and shadows do not count as the arrow's end.
                    if ((interface_test::pixelAt(*picture, ix, iy) >> 24) < 128) continue;
                    Kit::Point p(ix, iy);
                    // Turning by π is done about the whole-number middle, iw / 2 and ih / 2. For
                    // an even width of 30 this gives 29 - ix, the same as mirroring; for an odd
                    // width of 31 it gives 29 - ix instead of 30 - ix, one pixel off, which the
                    // halving and doubling reproduces.
                    if (pointer->mMirrored && pointer->mVertical)
                        p = Kit::Point(iw / 2 * 2 - ix - 1, ih / 2 * 2 - iy - 1);
                    else if (pointer->mMirrored)
                        p = Kit::Point(iw - 1 - ix, iy);
                    p = Kit::Point(p.mX + pointer->mX, p.mY + pointer->mY);
                    // Strict comparisons keep the first pixel found when several lie equally far
                    // along, so on a flat end the result is the first one in row order.
                    if (!tip || along(p) > along(*tip)) tip = p;
                    if (!tail || along(p) < along(*tail)) tail = p;
                }
            // Both points are set by the same first opaque pixel, so this check also covers
            // reading the tail below. It fails for a picture that is wholly transparent.
            ASSERT_TRUE(tip.has_value());
            // A tolerance of 12 pixels on each axis allows for the fixed placement offsets, yet is
            // small enough to fail if the arrow points the other way or the wrong picture is used.
            EXPECT_LE(std::abs(tip->mX - spot.mX), 12) << tip->mX << ", " << tip->mY;
            EXPECT_LE(std::abs(tip->mY - spot.mY), 12) << tip->mX << ", " << tip->mY;
            // The bubble's rectangle widened by 4 pixels on every side, so an arrow that just
            // touches the edge still passes, while a visible gap does not.
            const Kit::Rect around(bubble->mX - 4, bubble->mY - 4, bubble->mWidth + 8, bubble->mHeight + 8);
            EXPECT_TRUE(tail->mX >= around.mX && tail->mY >= around.mY &&
                        tail->mX < around.mX + around.mWidth && tail->mY < around.mY + around.mHeight)
                << "the arrow starts at (" << tail->mX << ", " << tail->mY << "), away from its bubble";
        }
    }
}

// Ties the sample data to what the code expects of it, so a renamed attribute or picture fails
// here rather than in the running game.
TEST_F(TooltipTest, TheSampleTooltipFilesLoad) {
    tb::C2ToolTipHolder game(&mParent);
    EXPECT_EQ(game.loadFromFile("interface/tooltips_iface.xml"), 0);
    EXPECT_EQ(game.mContinueOffset, Kit::Point(0, -6));
    // The file gives its own bounds, the whole screen, which replace the game holder's built-in
    // ones starting at y 80.
    EXPECT_EQ(game.mBounds, Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(game.mForcedWidth, -1);
    EXPECT_GT(game.mCharDelay, 0);
    EXPECT_EQ(game.mOpenUpSound, "popup");
    // Walks over pointers to the holder's image members, so the check is on each smart pointer
    // being set, without copying it.
    for (const auto* image : {&game.mArrowImage, &game.mArrowImageV, &game.mFrameImage, &game.mButtonImage})
        EXPECT_TRUE(*image);

    SelectItemTooltipHolder selectItem;
    EXPECT_EQ(selectItem.loadFromFile("interface/iface_xmls/select_item.xml"), 0);
    EXPECT_EQ(selectItem.mContinueOffset, Kit::Point(0, -6));
    EXPECT_GT(selectItem.mCharDelay, 0);
    // The holder's loading does not cover this attribute of the enclosing element, so it is read
    // straight from the document.
    EXPECT_EQ(XmlDocument("interface/iface_xmls/select_item.xml").child("SelectItem").getString("backClr"),
              std::string("181A22C0"));
}
