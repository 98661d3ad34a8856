// The speech bubble's measuring, placing and typing and its arrow, with a font of fixed metrics;
// the typing sound and the click on a headless game application started on data/.

#include "story/dialogs/dialog_frame_diag.h"

#include "base/mersenne_twister.h"
#include "tests/boards/interface_test_support.h"
#include "tests/framework/fixed_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Insets (left 20, top 10, right 20, bottom 10): a 550 line gives a text limit of 506 pixels.
const Kit::Insets kInsets(20, 10, 20, 10);

struct RecordingButtons : DialogFrameDiag::ReadyForButtonsHandler {
    void placeButtons() override { ++placed; }
    Kit::Point buttonsSize() override { return size; }
    Kit::Point size{0, 0};
    int placed = 0;
};

} // namespace

TEST(DialogFrameDiag, MeasuresTextAndButtons) {
    kit_test::FixedFont font; // 6 pixels a character, line spacing 15
    const int spacing = font.GetLineSpacing();
    struct Case {
        const char* name;
        std::string text;
        Kit::Point buttons;
        Kit::Point size;
    };
    const std::string longLine(82, 'a'); // 492 pixels, one word
    const std::vector<Case> cases = {
        {"text alone", "Hello there", {0, 0}, {66 + 40, spacing + 20}},
        {"colour codes measure nothing", "^FF0000^Hi", {0, 0}, {12 + 40, spacing + 20}},
        // A one-word "yesno" line: buttons + word + 10 wide, as high as the taller.
        {"buttons beside the text", "Yes?", {160, 30}, {160 + 24 + 10 + 40, 30 + 20}},
        // Too wide beside the widest line, and beside the last one too: below.
        {"buttons below", longLine, {160, 30}, {492 + 40, spacing + 30 + 20}},
        // Too wide beside the widest line, but the short last line leaves room.
        {"buttons beside the last line", longLine + " ab", {160, 30}, {492 + 40, 2 * spacing + 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialogFrameDiag::bubbleSize(&font, c.text, 550, kInsets, c.buttons), c.size);
    }
    // Wrapping at the limit; the height stops at the limit given.
    const auto wrapped = DialogFrameDiag::measureText(font, "aaa bbb ccc\ndd", 45, 500);
    EXPECT_EQ(wrapped.widest, 42);
    EXPECT_EQ(wrapped.lastWidth, 12);
    EXPECT_EQ(wrapped.height, 3 * spacing);
    EXPECT_EQ(DialogFrameDiag::measureText(font, "a\na\na\na", 45, 40).height, 40);
}

TEST(DialogFrameDiag, PlacesBubbleAndArrowOnTheScreen) {
    struct Case {
        const char* name;
        Kit::Point anchor;
        int xOffset;
        bool above;
        Kit::Point bubble;
        Kit::Point arrow;
    };
    // A 300 × 100 bubble.
    const Case cases[] = {
        {"right edge", {1000, 400}, 0, true, {724, 224}, {964, 307}},
        {"x offset held to width − 120", {350, 250}, 400, true, {290, 74}, {320, 157}},
        {"left edge", {10, 400}, 0, true, {0, 224}, {15, 307}},
        {"above near the top", {500, 60}, 0, true, {260, 0}, {470, 83}},
        {"below", {500, 300}, 0, false, {260, 371}, {470, 291}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Kit::Point at = DialogFrameDiag::bubblePosition(300, 100, c.anchor, c.xOffset, c.above);
        EXPECT_EQ(at, c.bubble);
        EXPECT_EQ(DialogFrameDiag::arrowPosition(c.anchor, Kit::Rect(at.mX, at.mY, 300, 100), c.above),
                  c.arrow);
    }
}

namespace {

class DialogFrameDiagAppTest : public interface_test::InterfaceAppTest {
protected:
    std::unique_ptr<DialogFrameDiag> makeBubble(const std::string& text, Kit::Widget* owner = nullptr) {
        return std::make_unique<DialogFrameDiag>(text, 0, 0.3f, owner, false, true, 0.05f, &mButtons, false,
                                                 Kit::Point(550, 125), Kit::Point(500, 400), kInsets);
    }
    static void tick(DialogFrameDiag& bubble, int n) {
        for (int i = 0; i < n; ++i)
            bubble.Update();
    }
    RecordingButtons mButtons;
};

} // namespace

TEST_F(DialogFrameDiagAppTest, TypingCountsBytesAndStepsOverColourCodes) {
    // "^00FF00^" is a colour code; "é" is two bytes.
    auto bubble = makeBubble("ab^00FF00^cé");
    EXPECT_EQ(bubble->textLength(), 13);
    EXPECT_EQ(DialogFrameDiag::visibleLength("ab^00FF00^cé"), 5);
    const std::vector<std::pair<int, int>> steps = {
        {30, 0},                    // the pop-up ends
        {6, 1},                     // 0.36 s: one byte typed
        {5, 10},                    // 0.41 s: two bytes, the next index is past the colour code
        {5, 11}, {5, 12}, {10, 13}, // everything
    };
    for (const auto& [ticks, expected] : steps) {
        tick(*bubble, ticks);
        EXPECT_EQ(bubble->typedCount(), expected) << "after " << bubble->elapsed() << " s";
    }
    EXPECT_FALSE(bubble->isTyping());
}

TEST_F(DialogFrameDiagAppTest, ButtonsArePlacedOnceAfterThePopUpAndTypingSoundsTick) {
    Kit::SeedRand(5);
    auto bubble = makeBubble(std::string(100, 'x'));
    bubble->layout();
    tick(*bubble, 29);
    EXPECT_EQ(mButtons.placed, 0);
    (void)mApp->takeSounds();
    tick(*bubble, 100);
    EXPECT_EQ(mButtons.placed, 1);
    const std::vector<std::string> sounds = mApp->takeSounds();
    const auto typing = std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) {
        return s.find("char_type") != std::string::npos;
    });
    // Every 4 to 9 ticks.
    EXPECT_GE(typing, 100 / 9);
    EXPECT_LE(typing, 100 / 4 + 1);
    bubble->finishTyping();
    tick(*bubble, 50);
    EXPECT_EQ(mButtons.placed, 1);
    EXPECT_TRUE(mApp->takeSounds().empty()) << "no typing sound once typed";
}

TEST_F(DialogFrameDiagAppTest, AClickDuringTypingOnlyEndsTheTyping) {
    auto bubble = makeBubble("Hello there, traveller.");
    tick(*bubble, 35);
    ASSERT_TRUE(bubble->isTyping());
    bubble->MouseDown(10, 10, 0, 1);
    EXPECT_FALSE(bubble->isTyping());
    EXPECT_EQ(mButtons.placed, 1);
    bubble->MouseDown(10, 10, 0, 1);
    EXPECT_FALSE(bubble->isTyping());
}

// A delay of 0 (or a settings file without "char_delay") types nothing one by one: the text
// counts as typed once the pop-up has ended, never dividing by the delay.
TEST_F(DialogFrameDiagAppTest, WithoutACharacterDelayTheTextIsTypedWhenThePopUpEnds) {
    for (const float delay : {0.0f, -1.0f}) {
        SCOPED_TRACE(delay);
        DialogFrameDiag bubble("Hello there.", 0, 0.3f, nullptr, false, true, delay, &mButtons, false,
                               Kit::Point(550, 125), Kit::Point(500, 400), kInsets);
        tick(bubble, 10);
        EXPECT_TRUE(bubble.isTyping()) << "still popping up";
        tick(bubble, 25);
        EXPECT_FALSE(bubble.isTyping());
    }
}

TEST_F(DialogFrameDiagAppTest, ArrowPicturesAndFade) {
    DialogArrowWidget arrow(nullptr, 0.3f);
    arrow.place(Kit::Point(1000, 400), Kit::Rect(724, 224, 300, 100), true, true);
    EXPECT_EQ(arrow.image(), mApp->charDialogImages.get(CharDialogImages::ArrowBottom));
    EXPECT_EQ(arrow.mX, 964);
    EXPECT_TRUE(arrow.mMirrored);
    arrow.place(Kit::Point(500, 300), Kit::Rect(260, 371, 300, 100), false, false);
    EXPECT_EQ(arrow.image(), mApp->charDialogImages.get(CharDialogImages::ArrowTop));
    EXPECT_EQ(arrow.mY, 291);
    ASSERT_NE(arrow.image(), nullptr);
}

// data/'s arrow pictures bridge the gap between the speaker's point and the bubble, whether the
// bubble stands above or below: the arrow reaches into the bubble and its tip stays short of
// the point.
TEST_F(DialogFrameDiagAppTest, DataArrowsTouchTheirBubbles) {
    const Kit::Point anchor(500, 400);
    for (const bool above : {true, false}) {
        SCOPED_TRACE(above ? "above" : "below");
        const Kit::Point at = DialogFrameDiag::bubblePosition(300, 100, anchor, 0, above);
        const Kit::Rect bubble(at.mX, at.mY, 300, 100);
        DialogArrowWidget arrow(nullptr, 0.3f);
        arrow.place(anchor, bubble, false, above);
        ASSERT_NE(arrow.image(), nullptr);
        const Kit::Rect r = arrow.GetRect();
        if (above) {
            EXPECT_LE(r.mY, bubble.mY + bubble.mHeight - 3) << "the base reaches under the frame's rim";
            EXPECT_LE(r.mY + r.mHeight, anchor.mY);
        } else {
            EXPECT_GE(r.mY + r.mHeight, bubble.mY + 3) << "the base reaches under the frame's rim";
            EXPECT_GE(r.mY, anchor.mY - 20);
        }
        EXPECT_GE(r.mY + r.mHeight, anchor.mY - 20) << "the tip comes near the speaker";
        EXPECT_LE(r.mY, anchor.mY);
    }
}
