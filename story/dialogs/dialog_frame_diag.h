#pragma once

// The speech bubble of one dialog line and its pointer towards the speaker. The bubble pops up
// from the speaker's point over the anim time, then shows its whole text; a typing time (char
// delay seconds per visible byte) runs after the pop-up, during which the typing sound ticks
// and a click only ends the typing. Once the bubble has appeared it asks its handler, once, to
// place the line's buttons. Both widgets stand on the 1024 × 768 screen.
//
// Text is UTF-8; lengths and indices count bytes. A colour code is a caret, six hex digits and
// a caret, eight bytes counted as none.

#include "base/time_interval.h"
#include "framework/widgets/dialog.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace Kit {
class Font;
class Image;
} // namespace Kit

class DialogFrameDiag : public Kit::Dialog {
public:
    class ReadyForButtonsHandler {
    public:
        virtual ~ReadyForButtonsHandler() = default;
        // The bubble has appeared: place the line's buttons next to it.
        virtual void placeButtons() = 0;
        // (width, height) the line's buttons need; (0, 0) without buttons.
        [[nodiscard]] virtual Kit::Point buttonsSize() = 0;
    };
    // An owner that tells a press on the bubble itself from one on the screen around it (a
    // line's Next button has a larger target in its bubble). Without it the owner's MouseDown
    // has the press.
    class PressListener {
    public:
        virtual ~PressListener() = default;
        // (x, y) in the bubble's coordinates.
        virtual void BubblePressed(int x, int y, int buttonIndex, int clickCount) = 0;
    };

    // What word-wrapping a text in a width gives.
    struct TextMeasure {
        int height = 0;
        int widest = 0;
        int lastWidth = 0;
        std::vector<int> lineWidths; // one per wrapped line, top to bottom
    };

    // anchor: the speaker's point; lineSize: the line's width and height. owner (not owned, may
    // be null) receives the bubble's mouse moves and clicks; the handler (not owned, may be
    // null) is called once.
    DialogFrameDiag(const std::string& text, int xOffset, float animTime, Kit::Widget* owner, bool mirrored,
                    bool above, float charDelay, ReadyForButtonsHandler* handler, bool hasButtons,
                    Kit::Point lineSize, Kit::Point anchor, const Kit::Insets& insets);
    ~DialogFrameDiag() override;

    // Measures, then places the bubble; called once before it joins the screen.
    void layout();
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    using Dialog::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    // The raw index the typing time has reached; textLength when typing is over.
    [[nodiscard]] int typedCount() const;
    [[nodiscard]] int textLength() const { return static_cast<int>(mDialogLines.size()); }
    [[nodiscard]] bool isTyping() const { return typedCount() != textLength(); }
    void finishTyping();

    [[nodiscard]] bool isMirrored() const { return mMirrored; }
    [[nodiscard]] bool isAbove() const { return mAbove; }
    [[nodiscard]] Kit::Point anchor() const { return mAnchor; }
    [[nodiscard]] float elapsed() const { return mElapsed; }

    // Greedy word-wrapping at blanks and line breaks within `limit` pixels, colour codes
    // measured as nothing; at most `heightLimit` pixels of lines.
    [[nodiscard]] static TextMeasure measureText(Kit::Font& font, const std::string& text, int limit,
                                                 int heightLimit);
    // The bubble's size: the text (and buttons) measured in the line width, plus the insets.
    [[nodiscard]] static Kit::Point bubbleSize(Kit::Font* font, const std::string& text, int lineWidth,
                                               const Kit::Insets& insets, Kit::Point buttons);
    // Where the text is drawn inside a bubble of that size: from the left inset (+ 2) and the
    // top inset, wrapping at the width the bubble was measured with, so the drawn lines are the
    // measured ones (a narrower wrap would add a line under the bubble's buttons).
    [[nodiscard]] static Kit::Rect textArea(Kit::Point bubble, int lineWidth, const Kit::Insets& insets);
    // The bubble's top-left for its size and the anchor.
    [[nodiscard]] static Kit::Point bubblePosition(int width, int height, Kit::Point anchor, int xOffset,
                                                   bool above);
    // The arrow's top-left for a bubble rectangle.
    [[nodiscard]] static Kit::Point arrowPosition(Kit::Point anchor, const Kit::Rect& bubble, bool above);
    // Bytes of text without its colour codes.
    [[nodiscard]] static int visibleLength(const std::string& text);

private:
    void growToText();

    Kit::Widget* mOwner;
    bool mFirstDraw = true;
    bool mMirrored;
    bool mAbove;
    float mElapsed = 0;
    float mCharDelay;
    Kit::Rect mPopRect;
    int mXOffset;
    Kit::TimeInterval mAppear;
    Kit::Point mAnchor;
    Kit::Point mLineSize;
    ReadyForButtonsHandler* mHandler;
    bool mHasButtons;
    int mTypingCounter = 0;
    boost::intrusive_ptr<Kit::Image> mFrameImage;
};

// The bubble's pointer; it fades in over the anim time.
class DialogArrowWidget : public Kit::Widget {
public:
    DialogArrowWidget(Kit::Widget* owner, float animTime);

    // Placed for a bubble; the picture is the bottom arrow above the speaker, else the top one.
    void place(Kit::Point anchor, const Kit::Rect& bubble, bool mirrored, bool above);
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseDown(int x, int y, int clickCount) override { MouseDown(x, y, 0, clickCount); }

    [[nodiscard]] Kit::Image* image() const;

    bool mMirrored = false;
    bool mAbove = false;
    Kit::Widget* mOwner;
    Kit::TimeInterval mFade;
    bool mAlwaysOpaque = false;
    float mElapsed = 0;
};
