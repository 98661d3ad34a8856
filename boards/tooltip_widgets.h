#pragma once

// The two widgets of a tooltip bubble: the arrow that points at a spot and the frame that types
// its text beside it. The base classes place themselves by the tutorial's rules; the select-item
// and the game's subclasses replace only their placement.
//
// Placement words set (mirrored, vertical) alike in arrow and frame: "top" (true, true),
// "bottom" (false, true), "left" (false, false), "right" (true, false); any other word leaves
// both as they were. With "top" the arrow points up and the frame lies below the anchor.

#include "base/geometry.h"
#include "base/time_interval.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace Kit {
class Font;
}

// Positions and sizes handed to the placements come from data; they are held to ±2^24 first,
// so that the placement arithmetic cannot overflow.
[[nodiscard]] int tooltipCoordinate(int value);

// One axis of a bound a tooltip keeps to: the positions from lo to hi.
struct TooltipSpan {
    int lo = 0;
    int hi = 0;
};

// Where a box of that size wanted at `at` starts once kept inside the span: raised to the span's
// start, then lowered until it ends at the span's end at the latest, so the end wins when the box
// is larger than the span. Every tooltip placement keeps its boxes in their bounds through it.
[[nodiscard]] int keepInside(int at, int size, TooltipSpan span);
[[nodiscard]] TooltipSpan columnsOf(const Kit::Rect& bound);
[[nodiscard]] TooltipSpan rowsOf(const Kit::Rect& bound);

// The bounds tooltips keep to, each named here once. Placements are laid out on the logical
// screen (boards::screenWidth × boards::screenHeight, the game's 1024 × 768).
namespace tooltip_bounds {

// The screen's columns and rows.
[[nodiscard]] TooltipSpan screenColumns();
[[nodiscard]] TooltipSpan screenRows();
// The play area's rows from the given top: an arrow beside its spot stays above the in-game
// interface panel, which starts at y 579.
[[nodiscard]] TooltipSpan playAreaRows(int top);
// The top of the bound of a holder given none, and of the laboratory's arrows.
inline constexpr int kTop = 21;
// The columns an arrow's left edge keeps to when it points up or down.
inline constexpr TooltipSpan kUpArrowColumns{30, 750};
inline constexpr TooltipSpan kDownArrowColumns{15, 740};

} // namespace tooltip_bounds

// Applies a placement word; false (nothing changed) for a word outside the four.
bool applyPlacementWord(const std::string& word, bool& mirrored, bool& vertical);
// The placement word of the flags.
[[nodiscard]] const char* placementWord(bool mirrored, bool vertical);

// from + (to − from) × t for x, y, width and height, each truncated toward zero.
[[nodiscard]] Kit::Rect interpolateRect(const Kit::Rect& from, const Kit::Rect& to, float t);

// The text of a frame without its colour codes: every "^" and the seven characters after it
// removed.
[[nodiscard]] std::size_t plainTextLength(const std::string& text);

class ToolTipArrowWidget : public Kit::Widget {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    // Fades in over [0, animTime]; a new arrow is oriented as "left".
    ToolTipArrowWidget(float animTime, ImagePtr arrowImage, ImagePtr arrowImageV, const Kit::Rect& bounds);

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    // Stores the anchor, applies the word, takes the vertical image when vertical (else the
    // horizontal one), sizes itself to it and moves to its placement; the fade starts again.
    virtual void place(int anchorX, int anchorY, const std::string& side, Kit::Widget* owner);
    virtual void setAlwaysOpaque(bool on) { mAlwaysOpaque = on; }

    ImagePtr mArrowImage;
    ImagePtr mArrowImageV;
    bool mMirrored = false;
    bool mVertical = false;
    Kit::Widget* mOwner = nullptr; // receives the mouse-downs, not owned
    Kit::TimeInterval mFade;
    bool mAlwaysOpaque = false;
    float mElapsed = 0;
    int mAnchorX = 0;
    int mAnchorY = 0;
    Kit::Rect mBounds;

protected:
    // The top-left for an image of iw × ih at the anchor, by the current orientation.
    [[nodiscard]] virtual Kit::Point placement(int anchorX, int anchorY, int iw, int ih) const;
};

class ToolTipFrameDialog : public Kit::Dialog {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    // A buttonless dialog (id 0) with the text as its lines, in the font table's "tutorial"
    // font and colour. With the continue line, its text "TUTORIAL_CLICK_TO_CONTINUE" is written
    // in the "tutorial_small" font under the text. owner, when given, receives the mouse-downs.
    ToolTipFrameDialog(ImagePtr frameImage, ImagePtr buttonImage, const std::string& text, float animTime,
                       const Kit::Insets& margins, const Kit::Point& continueOffset, float charDelay,
                       bool withContinueLine, Kit::Widget* owner);
    ~ToolTipFrameDialog() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using Dialog::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    // Size (w, h) placed at the anchor for the side.
    virtual void placeAround(int width, int height, int anchorX, int anchorY, const std::string& side);
    // Size (w, h) placed next to a previous frame (x, y, w, h), then shifted by the offset.
    virtual void placeAfter(int width, int height, int prevX, int prevY, int prevW, int prevH, int offsetX,
                            int offsetY, int anchorX, int anchorY, const std::string& side);

    // Raw index of the first visible character not typed yet (colour codes before it
    // skipped), or the raw length when everything is typed.
    [[nodiscard]] std::size_t visibleTextEnd() const;
    [[nodiscard]] bool isTyped() const { return visibleTextEnd() == mDialogLines.size(); }
    // Visible characters typed by now: (elapsed − fade-in) / character delay within
    // [0, plain length]. A delay of 0 or less types everything once the fade-in has ended.
    [[nodiscard]] std::size_t visibleCharacters() const;
    // Jumps to the end of the typing: elapsed = (raw length + 1) × character delay + fade-in, so
    // the text counts as typed whatever the float rounding.
    void completeTyping();
    [[nodiscard]] int continueFontHeight() const;
    // The first-draw sizing done now, measured without a screen, when it has not been done yet:
    // a holder calls it once the frame is in its parent, so that no draw ever sees the frame
    // before its final size (a draw that resizes is already clipped to the old rectangle).
    void layOutNow();

    Kit::Widget* mOwner = nullptr;
    bool mNeedsLayout = true;
    bool mMirrored = false;
    bool mVertical = false;
    float mElapsed = 0;
    float mCharDelay = 0;
    Kit::Rect mStartRect;
    Kit::TimeInterval mFade;
    bool mAlwaysVisible = false;
    int mAnchorX = 0;
    int mAnchorY = 0;
    std::unique_ptr<Kit::Font> mContinueFont;
    std::string mContinueText;
    Kit::Color mContinueColor;
    int mContinueOffsetX = 0;
    int mContinueOffsetY = 0;
    Kit::Rect mBounds;
    bool mShowContinue = false;

protected:
    // The top-left of a w × h frame at the anchor, by the current orientation.
    [[nodiscard]] virtual Kit::Point placement(int width, int height, int anchorX, int anchorY) const;
    // The first draw's sizing: the frame grows to its text (upward unless placed "top").
    void layOut(Kit::Graphics* g);

    // The images stay alive as long as the frame, which the application may delete after
    // its holder.
    ImagePtr mFrameImage;
    ImagePtr mButtonImage;
};

// The select-item bubble of the task panel.
class SelectItemToolTipArrowWidget : public ToolTipArrowWidget {
public:
    using ToolTipArrowWidget::ToolTipArrowWidget;

protected:
    [[nodiscard]] Kit::Point placement(int anchorX, int anchorY, int iw, int ih) const override;
};

class SelectItemToolTipFrameDialog : public ToolTipFrameDialog {
public:
    using ToolTipFrameDialog::ToolTipFrameDialog;
    void setAlwaysVisible(bool on) { mAlwaysVisible = on; }

protected:
    [[nodiscard]] Kit::Point placement(int width, int height, int anchorX, int anchorY) const override;
};

namespace tb {

// The game's own tooltips.
class TbTipArrowWidget : public ToolTipArrowWidget {
public:
    using ToolTipArrowWidget::ToolTipArrowWidget;

protected:
    [[nodiscard]] Kit::Point placement(int anchorX, int anchorY, int iw, int ih) const override;
};

class TbToolTipFrameDialog : public ToolTipFrameDialog {
public:
    using ToolTipFrameDialog::ToolTipFrameDialog;

protected:
    [[nodiscard]] Kit::Point placement(int width, int height, int anchorX, int anchorY) const override;
};

} // namespace tb
