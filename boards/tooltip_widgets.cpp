/*
 * Shows a tooltip bubble as an arrow and a text frame, each placed around an anchor point and
 * faded in by its own clock. place() and placeAround() store the anchor, turn a side word into two
 * orientation flags and ask the virtual placement() for the top-left, so subclasses change the
 * offsets and bounds without touching the rest. Update() moves mElapsed on by one tick, and both
 * the fade and the typing are worked out from it. The frame is sized to its text once, by
 * layOutNow() or else by the first Draw(), so it has to be placed and given its parent before
 * that.
 */
#include "boards/tooltip_widgets.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/geometry_utils.h"
#include "game/interface_resources.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// The bottom of the play area on the logical screen: the in-game interface panel lies below.
constexpr int kPlayAreaBottom = 579;

// The cast truncates: 0.5 gives 127 and 1.0 gives 255.
int alphaOf(float progress) {
    return static_cast<int>(progress * 255.0f);
}

// Null while there is no game application or no font table; the frame's constructor then leaves
// fonts and colours as its base class set them.
const FontRecord* tableRecord(Fonts::Role role) {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->fontTable) return nullptr;
    return &app->fontTable->get(role);
}

} // namespace

int keepInside(int at, int size, TooltipSpan span) {
    // In 64 bits, held to the int range: bounds may come from data.
    const long long end = static_cast<long long>(span.hi) - size;
    // The order of max and min decides who wins. In a span of 0 to 1024, a box of 200 wanted at
    // 1000 starts at 824; one of 1100 starts at -76, because the end is applied last.
    const long long kept =
        std::min(std::max(static_cast<long long>(at), static_cast<long long>(span.lo)), end);
    return static_cast<int>(std::clamp<long long>(kept, INT_MIN, INT_MAX));
}

// hi is the edge just past the rectangle: x 10 and width 100 give 10 to 110, so a box of 30 starts
// at 80 at the latest.
TooltipSpan columnsOf(const Kit::Rect& bound) {
    return {bound.mX, bound.mX + bound.mWidth};
}

TooltipSpan rowsOf(const Kit::Rect& bound) {
    return {bound.mY, bound.mY + bound.mHeight};
}

namespace tooltip_bounds {

TooltipSpan screenColumns() {
    return {0, boards::screenWidth()};
}

TooltipSpan screenRows() {
    return {0, boards::screenHeight()};
}

// Only the top varies by caller. With top 21, an image 60 high may start anywhere from 21 to 519.
TooltipSpan playAreaRows(int top) {
    return {top, kPlayAreaBottom};
}

} // namespace tooltip_bounds

// The limit is 16777216. The longest sum in the placements adds three such values and a small
// constant, which stays far below the int maximum.
int tooltipCoordinate(int value) {
    constexpr int kLimit = 1 << 24;
    return std::clamp(value, -kLimit, kLimit);
}

bool applyPlacementWord(const std::string& word, bool& mirrored, bool& vertical) {
    if (word == "top") {
        mirrored = true;
        vertical = true;
    } else if (word == "bottom") {
        mirrored = false;
        vertical = true;
    } else if (word == "left") {
        mirrored = false;
        vertical = false;
    } else if (word == "right") {
        mirrored = true;
        vertical = false;
    } else {
        // Neither flag has been written here. The place methods ignore the result, so an unknown
        // word keeps the orientation of the previous call.
        return false;
    }
    return true;
}

// The inverse of applyPlacementWord(): the four flag pairs map to four different words, so a word
// survives the round trip.
const char* placementWord(bool mirrored, bool vertical) {
    if (vertical) return mirrored ? "top" : "bottom";
    return mirrored ? "right" : "left";
}

Kit::Rect interpolateRect(const Kit::Rect& from, const Kit::Rect& to, float t) {
    auto mix = [t](int a, int b) {
        // Works in float and drops the fraction: from 100 to 201 at t 0.5 gives 150.5, hence 150.
        return static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * t);
    };
    return Kit::Rect(mix(from.mX, to.mX), mix(from.mY, to.mY), mix(from.mWidth, to.mWidth),
                     mix(from.mHeight, to.mHeight));
}

// Counts bytes, not glyphs, so a multi-byte character counts more than once. "^FF0000^Hi" gives 2.
// visibleTextEnd() has to skip codes in the same way, or the typed count and the raw index drift
// apart.
std::size_t plainTextLength(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '^') {
            // May step past the end when a code is cut short; the loop condition then simply ends
            // the count.
            i += 8;
            continue;
        }
        ++count;
        ++i;
    }
    return count;
}

// --- ToolTipArrowWidget ------------------------------------------------------------------------------

ToolTipArrowWidget::ToolTipArrowWidget(float animTime, ImagePtr arrowImage, ImagePtr arrowImageV,
                                       const Kit::Rect& bounds)
    : mArrowImage(std::move(arrowImage)), mArrowImageV(std::move(arrowImageV)), mFade(0, animTime),
      mBounds(bounds) {
    mHasAlpha = true;
    mHasTransparencies = true;
}

void ToolTipArrowWidget::place(int anchorX, int anchorY, const std::string& side, Kit::Widget* owner) {
    anchorX = tooltipCoordinate(anchorX);
    anchorY = tooltipCoordinate(anchorY);
    mAnchorX = anchorX;
    mAnchorY = anchorY;
    // Must come before the image choice and placement(), which both read the flags.
    applyPlacementWord(side, mMirrored, mVertical);
    Kit::Image* image = mVertical ? mArrowImageV.get() : mArrowImage.get();
    // Without an image the arrow becomes 0 × 0 but still keeps its anchor and owner; Draw() then
    // returns at once.
    const int iw = image != nullptr ? image->GetWidth() : 0;
    const int ih = image != nullptr ? image->GetHeight() : 0;
    const Kit::Point at = placement(anchorX, anchorY, iw, ih);
    Resize(at.mX, at.mY, iw, ih);
    mElapsed = 0;
    mOwner = owner;
}

Kit::Point ToolTipArrowWidget::placement(int anchorX, int anchorY, int iw, int ih) const {
    using namespace tooltip_bounds;
    if (mVertical) {
        // The column spans limit the left edge itself, hence the size of 0. An anchor at x 20
        // wants -8 and is moved to 30.
        if (mMirrored) return Kit::Point(keepInside(anchorX - 28, 0, kUpArrowColumns), anchorY - 11);
        return Kit::Point(keepInside(anchorX - 7, 0, kDownArrowColumns), anchorY - 54);
    }
    // Beside the spot only the row is held in bounds: for an image 60 high, an anchor at y 600
    // wants 547 and gets 519. The column follows the anchor freely.
    const int y = keepInside(anchorY - ih + 7, ih, playAreaRows(mBounds.mY));
    return Kit::Point(mMirrored ? anchorX - 5 : anchorX - 57, y);
}

void ToolTipArrowWidget::Update() {
    Widget::Update();
    // Time advances by a fixed step per call, so the fade runs with the update rate and not with
    // the drawing.
    mElapsed += Kit::kTickSeconds;
    MarkDirty();
}

void ToolTipArrowWidget::Draw(Kit::Graphics* g) {
    Kit::Image* image = mVertical ? mArrowImageV.get() : mArrowImage.get();
    if (image == nullptr) return;
    g->PushState();
    // Outside the fade interval the image is drawn without colouring, unless mAlwaysOpaque keeps
    // this branch in use.
    if (mAlwaysOpaque || mFade.contains(mElapsed)) {
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alphaOf(mFade.progress(mElapsed))));
    }
    // One image serves two directions: the vertical one is turned by half a circle about its
    // centre for "top", the horizontal one is mirrored for "right".
    if (!mMirrored)
        g->DrawImage(image, 0, 0);
    else if (mVertical)
        g->DrawImageRotated(image, 0, 0, std::numbers::pi, image->GetWidth() / 2, image->GetHeight() / 2);
    else
        g->DrawImageMirror(image, 0, 0);
    g->PopState();
}

// The coordinates go on as received, and the base class is not called; without an owner the click
// is dropped.
void ToolTipArrowWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    if (mOwner != nullptr) mOwner->MouseDown(x, y, buttonIndex, clickCount);
}

// --- ToolTipFrameDialog ------------------------------------------------------------------------------

ToolTipFrameDialog::ToolTipFrameDialog(ImagePtr frameImage, ImagePtr buttonImage, const std::string& text,
                                       float animTime, const Kit::Insets& margins,
                                       const Kit::Point& continueOffset, float charDelay,
                                       bool withContinueLine, Kit::Widget* owner)
    : Dialog(frameImage.get(), buttonImage.get(), 0, true, "", text, "", BUTTONS_NONE), mOwner(owner),
      mCharDelay(charDelay), mFade(0, animTime), mContinueOffsetX(continueOffset.mX),
      mContinueOffsetY(continueOffset.mY), mShowContinue(withContinueLine),
      mFrameImage(std::move(frameImage)), mButtonImage(std::move(buttonImage)) {
    // A record may come without a font. Its colours are still taken, and layOut() and Draw() leave
    // the text out when mLinesFont is null.
    if (const FontRecord* tutorial = tableRecord(Fonts::Tutorial); tutorial != nullptr) {
        if (tutorial->font) {
            SetHeaderFont(tutorial->font.get());
            SetLinesFont(tutorial->font.get());
            SetButtonFont(tutorial->font.get());
        }
        SetColor(COLOR_HEADER, tutorial->color);
        SetColor(COLOR_LINES, tutorial->color);
    }
    mContentInsets = margins;
    mSpaceAfterHeader = 30;
    mResult = -1;
    // Reads the member because the parameter has been moved from. The division comes first, so a
    // width of 200 gives 66 × 2 = 132. Draw() grows the frame from this size.
    if (mFrameImage)
        mStartRect = Kit::Rect(0, 0, mFrameImage->GetWidth() / 3 * 2, mFrameImage->GetHeight() / 3 * 2);
    if (mShowContinue) {
        if (const FontRecord* small = tableRecord(Fonts::TutorialSmall); small != nullptr) {
            // The frame owns this copy, so it does not depend on the table's font afterwards.
            if (small->font) mContinueFont.reset(small->font->Duplicate());
            mContinueColor = small->color;
        }
        mContinueText = boards::textFor("TUTORIAL_CLICK_TO_CONTINUE");
        // Keeps the starting box wide enough for the continue line: a text 180 wide raises a start
        // width of 132 to 220.
        if (mContinueFont)
            mStartRect.mWidth = std::max(mStartRect.mWidth, mContinueFont->StringWidth(mContinueText) + 40);
    }
}

// Defined here and not in the header, which only forward-declares Kit::Font: deleting through the
// unique_ptr needs the complete type.
ToolTipFrameDialog::~ToolTipFrameDialog() = default;

int ToolTipFrameDialog::continueFontHeight() const {
    return mContinueFont ? mContinueFont->GetHeight() : 0;
}

// Unlike the arrow's place(), this leaves mElapsed alone, so moving a frame does not restart its
// fade or typing. mNeedsLayout is not set again either: after the layout, the height given here
// stands.
void ToolTipFrameDialog::placeAround(int width, int height, int anchorX, int anchorY,
                                     const std::string& side) {
    width = tooltipCoordinate(width);
    height = tooltipCoordinate(height);
    anchorX = tooltipCoordinate(anchorX);
    anchorY = tooltipCoordinate(anchorY);
    mAnchorX = anchorX;
    mAnchorY = anchorY;
    applyPlacementWord(side, mMirrored, mVertical);
    const Kit::Point at = placement(width, height, anchorX, anchorY);
    Resize(at.mX, at.mY, width, height);
}

Kit::Point ToolTipFrameDialog::placement(int width, int height, int anchorX, int anchorY) const {
    using namespace tooltip_bounds;
    if (mVertical) {
        // On a screen 1024 wide, a frame of 300 at anchor x 1000 wants 760 and gets 724. The row
        // is not limited here; layOut() limits it for frames that grow upward.
        const int x = keepInside(anchorX - width + 60, width, screenColumns());
        return Kit::Point(x, mMirrored ? anchorY + 36 : anchorY - height - 37);
    }
    // The lower limit is the screen's bottom and not the play area's, so a frame may reach over
    // the interface panel where an arrow may not.
    const int y = keepInside(anchorY - height + 33, height, {mBounds.mY, screenRows().hi});
    return Kit::Point(mMirrored ? anchorX + 41 : anchorX - width - 40, y);
}

void ToolTipFrameDialog::placeAfter(int width, int height, int prevX, int prevY, int prevW, int prevH,
                                    int offsetX, int offsetY, int anchorX, int anchorY,
                                    const std::string& side) {
    // All ten values are limited before any arithmetic, as up to three of them are summed below.
    for (int* value :
         {&width, &height, &prevX, &prevY, &prevW, &prevH, &offsetX, &offsetY, &anchorX, &anchorY})
        *value = tooltipCoordinate(*value);
    mAnchorX = anchorX;
    mAnchorY = anchorY;
    applyPlacementWord(side, mMirrored, mVertical);
    int x = prevX;
    int y = prevY;
    // Frames in a chain overlap by 48: after a frame at y 300 with height 200, "top" gives 452 and
    // "bottom" gives 148. Stepping back uses the previous frame's size, not this one's. Neither
    // placement() nor keepInside() is involved, so the result is not held to any bound.
    if (mVertical)
        y = mMirrored ? prevY + prevH - 48 : prevY - prevH + 48;
    else
        x = mMirrored ? prevX + prevW - 48 : prevX + 48 - prevW;
    Resize(x + offsetX, y + offsetY, width, height);
}

std::size_t ToolTipFrameDialog::visibleCharacters() const {
    const std::size_t plain = plainTextLength(mDialogLines);
    // Negative during the fade-in, which gives a count of 0 below.
    const float typing = mElapsed - mFade.mEnd;
    // Tested first, since the division below needs a delay above zero.
    if (mCharDelay <= 0) return typing >= 0 ? plain : 0;
    const double n = std::floor(static_cast<double>(typing) / static_cast<double>(mCharDelay));
    if (!(n > 0)) return 0;
    // Compared as doubles before the cast, because converting a value too large for size_t is
    // undefined. With a delay of 0.05, 0.26 seconds of typing give 5 characters.
    return n >= static_cast<double>(plain) ? plain : static_cast<std::size_t>(n);
}

std::size_t ToolTipFrameDialog::visibleTextEnd() const {
    const std::size_t n = visibleCharacters();
    const std::string& raw = mDialogLines;
    std::size_t seen = 0;
    std::size_t i = 0;
    while (i < raw.size()) {
        // Codes are skipped before the count is tested, so a code just ahead of the next character
        // lies within the typed part: "ab^FF0000^cd" with two characters typed gives index 10.
        if (raw[i] == '^') {
            i += 8;
            continue;
        }
        if (seen == n) return i;
        ++seen;
        ++i;
    }
    // Returns the length and not i, which a cut-off code can push past the end; isTyped() compares
    // for equality.
    return raw.size();
}

// The raw length includes colour codes and so is never below the plain length; visibleCharacters()
// caps the surplus. Any rest of the fade-in is skipped as well.
void ToolTipFrameDialog::completeTyping() {
    // One character's delay beyond the end: (length × delay) / delay may round below the length
    // in float, which left the text one character short of typed after a completing click.
    mElapsed = static_cast<float>(mDialogLines.size() + 1) * mCharDelay + mFade.mEnd;
}

void ToolTipFrameDialog::Update() {
    Dialog::Update();
    mElapsed += Kit::kTickSeconds;
    MarkDirty();
}

void ToolTipFrameDialog::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Dialog::MouseDown(x, y, buttonIndex, clickCount);
    // An owner takes over the whole decision: the frame does not complete its own typing then.
    // Without one, a click during typing shows the full text.
    if (mOwner != nullptr) {
        mOwner->MouseDown(x, y, buttonIndex, clickCount);
        return;
    }
    if (!isTyped()) completeTyping();
}

void ToolTipFrameDialog::layOut(Kit::Graphics* g) {
    // Layout must run once only: a second pass would start from the grown height and add the
    // continue line again.
    mNeedsLayout = false;
    int textHeight = 0;
    if (mLinesFont != nullptr) {
        g->SetFont(mLinesFont);
        const int lineSpacing = mLinesFont->GetLineSpacing() + mLineSpacingOffset;
        // Must match the width of the text rectangle in Draw(); otherwise the text wraps
        // differently from what was measured here.
        const int width = mWidth - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
                          mBackgroundInsets.mRight - 4;
        textHeight = g->GetWordWrappedHeight(std::max(width, 1), mDialogLines, lineSpacing);
    }
    // The frame never shrinks: the height it was placed with is the minimum.
    int newHeight = std::max(mHeight, textHeight + mContentInsets.mTop + mContentInsets.mBottom);
    int y = mY;
    // Keeps the bottom edge, which faces the anchor, in place: y 300 and height 100 growing to 160
    // give y 240. A "top" frame hangs below its anchor, so it keeps its y and grows downward.
    if (!(mVertical && mMirrored)) {
        const int grown = mY + mHeight - newHeight;
        y = mParent != nullptr ? keepInside(grown, newHeight, {0, mParent->mHeight}) : std::max(grown, 0);
    }
    // Added after y is settled, so the continue line extends the frame downward whatever the side.
    if (mShowContinue) newHeight += continueFontHeight();
    Resize(mX, y, mWidth, newHeight);
}

void ToolTipFrameDialog::layOutNow() {
    if (!mNeedsLayout) return;
    Kit::Graphics measure;
    layOut(&measure);
}

void ToolTipFrameDialog::Draw(Kit::Graphics* g) {
    g->PushState();
    // Has to precede the box below, which is built from the final size.
    if (mNeedsLayout) layOut(g);

    const Kit::Rect box(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                        mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                        mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom);
    const float progress = mFade.progress(mElapsed);
    const bool growing = mAlwaysVisible || mFade.contains(mElapsed);
    Kit::Rect rect = box;
    if (growing) {
        const Kit::Rect start(box.mX + box.mWidth - mStartRect.mWidth,
                              box.mY + box.mHeight - mStartRect.mHeight, mStartRect.mWidth,
                              mStartRect.mHeight);
        // Only the width and height of this result survive, as the next step sets the position
        // anew. A width going from 132 to 300 is 216 at half progress.
        rect = interpolateRect(start, box, progress);
        // Centred on the anchor, then moved inside the box.
        rect = fitRectInside(box, Kit::Rect(mAnchorX - mX - rect.mWidth / 2, mAnchorY - mY - rect.mHeight / 2,
                                            rect.mWidth, rect.mHeight));
    }
    if (mComponentImage != nullptr) {
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alphaOf(progress)));
        g->DrawImageBox(rect, mComponentImage);
        g->SetColorizeImages(false);
    }
    // No text appears until the frame has finished growing. This early exit needs its own
    // PopState() to balance the push above.
    if (growing || mElapsed < mFade.mEnd) {
        g->PopState();
        return;
    }
    if (mLinesFont != nullptr) {
        g->SetFont(mLinesFont);
        Kit::Color color = GetColor(COLOR_LINES);
        color.mAlpha = alphaOf(progress);
        g->SetColor(color);
        // Starts 2 in from the left and is 4 narrower than the inner width, leaving 2 free on each
        // side.
        const Kit::Rect textRect(mBackgroundInsets.mLeft + mContentInsets.mLeft + 2,
                                 mBackgroundInsets.mTop + mContentInsets.mTop,
                                 mWidth - mContentInsets.mRight - mContentInsets.mLeft -
                                     mBackgroundInsets.mLeft - mBackgroundInsets.mRight - 4,
                                 mHeight);
        WriteWordWrapped(g, textRect, mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset,
                         mTextAlign);
    }
    if (mShowContinue && mContinueFont) {
        g->SetFont(mContinueFont.get());
        g->SetColor(mContinueColor);
        const int width = mContinueFont->StringWidth(mContinueText);
        // Centred, then shifted by the offset: in a frame 400 wide, a text of 180 with offset 0
        // starts at x 110.
        g->DrawString(mContinueText, mWidth / 2 + mContinueOffsetX - width / 2,
                      mHeight + mContinueOffsetY - mContinueFont->GetHeight());
    }
    g->PopState();
}

// --- select-item and game placements -------------------------------------------------------------

Kit::Point SelectItemToolTipArrowWidget::placement(int anchorX, int anchorY, int iw, int ih) const {
    // Up and down keep the base rules. Beside the spot, the image's right edge lies on the anchor
    // and its middle is level with it: a 60 × 40 image at (500, 300) goes to (440, 280), whichever
    // side was named.
    if (mVertical) return ToolTipArrowWidget::placement(anchorX, anchorY, iw, ih);
    return Kit::Point(anchorX - iw,
                      keepInside(anchorY - ih / 2, ih, tooltip_bounds::playAreaRows(mBounds.mY)));
}

Kit::Point SelectItemToolTipFrameDialog::placement(int width, int height, int anchorX, int anchorY) const {
    using namespace tooltip_bounds;
    if (mVertical) {
        const int x = keepInside(anchorX - width + 60, width, screenColumns());
        return Kit::Point(x, mMirrored ? anchorY + 36 : anchorY - (height + 37));
    }
    // Same scheme as the base frame with other distances: 30 instead of 33 for the row, and gaps
    // of 69 and 32 instead of 41 and 40.
    const int y = keepInside(anchorY - height + 30, height, {mBounds.mY, screenRows().hi});
    return Kit::Point(mMirrored ? anchorX + 69 : anchorX - (width + 32), y);
}

namespace tb {

Kit::Point TbTipArrowWidget::placement(int anchorX, int anchorY, int iw, int ih) const {
    if (mVertical) return ToolTipArrowWidget::placement(anchorX, anchorY, iw, ih);
    // As in the base class, except that the highest allowed row lies 10 below the top of mBounds.
    const int y = keepInside(anchorY - ih + 7, ih, tooltip_bounds::playAreaRows(mBounds.mY + 10));
    return Kit::Point(mMirrored ? anchorX - 5 : anchorX - 57, y);
}

// Both axes are held to mBounds instead of the screen. The constructor does not fill mBounds, so
// it has to be set before placeAround(). With x 100 and width 600, a frame of 300 starts between
// 100 and 400.
Kit::Point TbToolTipFrameDialog::placement(int width, int height, int anchorX, int anchorY) const {
    if (mVertical) {
        const int x = keepInside(anchorX - width + 60, width, columnsOf(mBounds));
        return Kit::Point(x, mMirrored ? anchorY + 34 : anchorY - (height + 37));
    }
    const int y = keepInside(anchorY - height + 35, height, rowsOf(mBounds));
    return Kit::Point(mMirrored ? anchorX + 60 : anchorX - (width + 40), y);
}

} // namespace tb
