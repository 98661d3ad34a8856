/*
 * Measures, places and draws a speech bubble and its arrow, and runs the bubble's clock. The
 * static functions hold the geometry; layout uses them before the bubble joins the screen, and the
 * first Draw measures once more. Update adds a tick to mElapsed, and this one clock decides the
 * rest: before mAppear.mEnd the frame grows without text, then the handler places the buttons, and
 * typedCount tells from the time since then whether the line still counts as typing. Presses go to
 * the owner when there is one. The arrow keeps its own clock, which place restarts.
 */
#include "story/dialogs/dialog_frame_diag.h"

#include "base/logic_tick.h"
#include "base/mersenne_twister.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kScreenWidth = 1024;

// Truncates: progress 0.5 gives 127 and progress 1 gives 255.
int alphaOf(float progress) {
    return static_cast<int>(progress * 255.0f);
}

// A caret starts a code when at least eight bytes remain from it on; the bytes after it are not
// looked at. At index 2 the text must have ten bytes or more, which also keeps the callers' steps
// of eight within the text.
bool isColourCode(const std::string& text, std::size_t i) {
    return text[i] == '^' && i + 8 <= text.size();
}

std::string withoutColourCodes(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        if (isColourCode(text, i)) {
            i += 8;
            continue;
        }
        plain += text[i++];
    }
    return plain;
}

Kit::Image* charDialogImage(CharDialogImages::Index index) {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->charDialogImages.get(index) : nullptr;
}

Kit::Rect interpolate(const Kit::Rect& from, const Kit::Rect& to, float t) {
    // Each value is mixed on its own and truncated to whole pixels: 200 to 400 at t 0.5 gives 300.
    auto mix = [t](int a, int b) {
        return static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * t);
    };
    return Kit::Rect(mix(from.mX, to.mX), mix(from.mY, to.mY), mix(from.mWidth, to.mWidth),
                     mix(from.mHeight, to.mHeight));
}

} // namespace

// --- DialogFrameDiag -------------------------------------------------------------------------------

DialogFrameDiag::DialogFrameDiag(const std::string& text, int xOffset, float animTime, Kit::Widget* owner,
                                 bool mirrored, bool above, float charDelay, ReadyForButtonsHandler* handler,
                                 bool hasButtons, Kit::Point lineSize, Kit::Point anchor,
                                 const Kit::Insets& insets)
    : Dialog(charDialogImage(above ? CharDialogImages::Frame : CharDialogImages::FrameFlipped), nullptr, 0,
             true, "", text, "", BUTTONS_NONE),
      mOwner(owner), mMirrored(mirrored), mAbove(above), mCharDelay(charDelay), mXOffset(xOffset),
      mAppear(0, animTime), mAnchor(anchor), mLineSize(lineSize), mHandler(handler), mHasButtons(hasButtons),
      mFrameImage(charDialogImage(above ? CharDialogImages::Frame : CharDialogImages::FrameFlipped)) {
    if (BaseApp* app = boards::gameApp(); app != nullptr && app->fontTable) {
        const FontRecord& dialog = app->fontTable->get(Fonts::Dialog);
        if (dialog.font) {
            SetHeaderFont(dialog.font.get());
            SetLinesFont(dialog.font.get());
            SetButtonFont(dialog.font.get());
        }
        SetColor(COLOR_HEADER, dialog.color);
        SetColor(COLOR_LINES, dialog.color);
    }
    mContentInsets = insets;
    // Left-aligned: the measuring puts the buttons beside the last line when it leaves room at
    // its right end, which a centred line would cover.
    mTextAlign = -1;
    mResult = -1;
    // The pop-up starts from two thirds of the frame picture's size, so a 300 × 150 picture starts
    // at 200 × 100; Draw works out the position.
    if (mFrameImage)
        mPopRect = Kit::Rect(0, 0, mFrameImage->GetWidth() * 2 / 3, mFrameImage->GetHeight() * 2 / 3);
    mHasAlpha = true;
    mHasTransparencies = true;
}

DialogFrameDiag::~DialogFrameDiag() = default;

// Wraps every paragraph between line breaks on its own and collects one width per line, from which
// the other measures follow. With a limit of 100, words 60, 30 and 50 wide and blanks 5 wide, the
// first two join to 95; the third would make 150, so the widths are 95 and 50.
DialogFrameDiag::TextMeasure DialogFrameDiag::measureText(Kit::Font& font, const std::string& text, int limit,
                                                          int heightLimit) {
    const int spacing = font.GetLineSpacing();
    std::vector<int> widths;
    const std::string plain = withoutColourCodes(text);
    std::size_t start = 0;
    // The comparison lets start equal the size: an empty text gives one line, and a text ending in
    // a line break gives an empty last one.
    while (start <= plain.size()) {
        const std::size_t end = std::min(plain.find('\n', start), plain.size());
        // Greedy: words join the line while it fits; a single word wider than the limit stands alone.
        std::string line;
        std::size_t i = start;
        while (i < end) {
            std::size_t next = plain.find(' ', i);
            if (next == std::string::npos || next > end) next = end;
            const std::string word = plain.substr(i, next - i);
            const std::string joined = line.empty() ? word : line + " " + word;
            if (!line.empty() && font.StringWidth(joined) > limit) {
                widths.push_back(font.StringWidth(line));
                line = word;
            } else {
                line = joined;
            }
            // Steps over one blank. A second blank in a row makes an empty word, so it still adds
            // its width within a line, while blanks at a paragraph's start vanish.
            i = next + 1;
        }
        widths.push_back(font.StringWidth(line));
        if (end >= plain.size()) break;
        start = end + 1;
    }
    TextMeasure measure;
    for (const int width : widths)
        measure.widest = std::max(measure.widest, width);
    measure.lastWidth = widths.empty() ? 0 : widths.back();
    // Only the height is cut at heightLimit; lineWidths and lastWidth still cover every line.
    measure.height = std::min(static_cast<int>(widths.size()) * spacing, heightLimit);
    measure.lineWidths = std::move(widths);
    return measure;
}

Kit::Rect DialogFrameDiag::textArea(Kit::Point bubble, int lineWidth, const Kit::Insets& insets) {
    return Kit::Rect(insets.mLeft + 2, insets.mTop, lineWidth - (insets.mLeft + insets.mRight + 4),
                     bubble.mY - insets.mTop);
}

Kit::Point DialogFrameDiag::bubbleSize(Kit::Font* font, const std::string& text, int lineWidth,
                                       const Kit::Insets& insets, Kit::Point buttons) {
    // Must stay the width that textArea gives, or the drawn text would wrap at other places than
    // the measured one.
    const int limit = lineWidth - (insets.mLeft + insets.mRight + 4);
    TextMeasure measure;
    // Without a font the text measures 0 × 0, and the size comes from the buttons and the insets.
    if (font != nullptr) measure = measureText(*font, text, limit, 500);
    int width = measure.widest;
    int height = measure.height;
    if (buttons.mX > 0 || buttons.mY > 0) {
        // With a limit of 506 and buttons 80 × 40, a text 300 wide takes them beside it: 390 wide.
        // A text 450 wide would need 540, so its last line decides: 400 wide needs 490, more than
        // 450, and the height grows by 40; 300 wide needs 390, and the box stays as it is.
        if (buttons.mX + measure.widest + 10 <= limit) {
            // Beside the text.
            width = buttons.mX + measure.widest + 10;
            height = std::max(measure.height, buttons.mY);
        } else if (buttons.mX + measure.lastWidth + 10 > measure.widest) {
            // Below it.
            height = measure.height + buttons.mY;
        }
        // Else beside the last line, within the text's own box.
    }
    return Kit::Point(width + insets.mLeft + insets.mRight, height + insets.mTop + insets.mBottom);
}

// For a 400 × 150 bubble above the anchor (350, 250), the x offset 400 is cut to 280, which gives
// x = 350 - 400 + 60 + 280 = 290 and y = 250 - 150 - 76 = 24. The right edge is applied after the
// left one, so a bubble wider than the screen starts left of 0. The bottom edge is not checked.
Kit::Point DialogFrameDiag::bubblePosition(int width, int height, Kit::Point anchor, int xOffset,
                                           bool above) {
    xOffset = std::min(xOffset, width - 120);
    int x = anchor.mX - width + 60 + xOffset;
    x = std::max(x, 0);
    x = std::min(x, kScreenWidth - width);
    int y = above ? anchor.mY - height - 76 : anchor.mY + 71;
    y = std::max(y, 0);
    return Kit::Point(x, y);
}

// For the anchor (350, 250) and a bubble from y 24 with height 150, both values are 157. A bubble
// 200 high is stopped at y 0, and its lower edge then pushes the arrow down to 183, so that the
// two stay joined.
Kit::Point DialogFrameDiag::arrowPosition(Kit::Point anchor, const Kit::Rect& bubble, bool above) {
    const int x = std::clamp(anchor.mX - 30, 15, 964);
    const int y = above ? std::max(anchor.mY - 93, bubble.mY + bubble.mHeight - 17) : anchor.mY - 9;
    return Kit::Point(x, y);
}

int DialogFrameDiag::visibleLength(const std::string& text) {
    return static_cast<int>(withoutColourCodes(text).size());
}

// Must run while mHandler is still set, since the button size comes from it. The x offset is cut
// as bubblePosition cuts it, so the member holds the value that was used.
void DialogFrameDiag::layout() {
    const Kit::Point buttons =
        mHandler != nullptr && mHasButtons ? mHandler->buttonsSize() : Kit::Point(0, 0);
    const Kit::Point size = bubbleSize(mLinesFont, mDialogLines, mLineSize.mX, mContentInsets, buttons);
    const Kit::Point at = bubblePosition(size.mX, size.mY, mAnchor, mXOffset, mAbove);
    mXOffset = std::min(mXOffset, size.mX - 120);
    Resize(at.mX, at.mY, size.mX, size.mY);
}

// The first draw measures again; a bubble above its speaker keeps its bottom edge.
void DialogFrameDiag::growToText() {
    mFirstDraw = false;
    const Kit::Point buttons =
        mHandler != nullptr && mHasButtons ? mHandler->buttonsSize() : Kit::Point(0, 0);
    const Kit::Point size = bubbleSize(mLinesFont, mDialogLines, mLineSize.mX, mContentInsets, buttons);
    // The bubble only grows, and only in height. Above the speaker, y 24 and height 150 become y 4
    // for a height of 170.
    if (size.mY <= mHeight) return;
    int y = mY;
    if (mAbove) y = std::max(mY + mHeight - size.mY, 0);
    Resize(mX, y, mWidth, size.mY);
}

// With a delay of 0.25 and a pop-up ending at 0.5, the time 1.5 gives 4 visible bytes. In
// "^ff0000^Hello" these end at raw index 12, while the length is 13, so the line is still typing.
// Once all visible bytes are counted the loop runs to the end, past any closing code, and the
// result equals textLength. A delay of 0 finishes the line with the pop-up.
int DialogFrameDiag::typedCount() const {
    const int visible = visibleLength(mDialogLines);
    int count = visible;
    if (mCharDelay > 0) {
        const double typed =
            std::floor(static_cast<double>(mElapsed - mAppear.mEnd) / static_cast<double>(mCharDelay));
        // Cut to the visible length before the cast, so that a long time with a tiny delay does
        // not overflow the int.
        count = typed > 0 ? static_cast<int>(std::min(typed, static_cast<double>(visible))) : 0;
    } else if (mElapsed < mAppear.mEnd) {
        count = 0;
    }
    // The raw index of the count-th visible byte, colour codes stepped over whole.
    const std::string& raw = mDialogLines;
    int seen = 0;
    std::size_t i = 0;
    while (i < raw.size()) {
        if (isColourCode(raw, i)) {
            i += 8;
            continue;
        }
        if (seen == count) return static_cast<int>(i);
        ++seen;
        ++i;
    }
    return static_cast<int>(raw.size());
}

void DialogFrameDiag::finishTyping() {
    // Moves the clock past the pop-up as well, by the delay of every raw byte, colour codes
    // included. The buttons still owed are therefore placed here, not at the next Update.
    mElapsed = static_cast<float>(textLength()) * mCharDelay + mAppear.mEnd;
    if (ReadyForButtonsHandler* handler = mHandler) {
        mHandler = nullptr;
        handler->placeButtons();
    }
}

void DialogFrameDiag::Update() {
    Dialog::Update();
    MarkDirty();
    mElapsed += Kit::kTickSeconds;
    if (mElapsed < mAppear.mEnd) return;
    if (ReadyForButtonsHandler* handler = mHandler) {
        // Cleared before the call, so the handler is asked once even if the call leads back into
        // this bubble.
        mHandler = nullptr;
        handler->placeButtons();
    }
    if (!isTyping()) return;
    // The typing sound ticks every 3 to 8 updates.
    const int due = 3 + Kit::Rand(6);
    if (mTypingCounter++ >= due) {
        boards::playSound("char_type");
        mTypingCounter = 0;
    }
}

void DialogFrameDiag::MouseMove(int x, int y) {
    if (mOwner != nullptr) mOwner->MouseMove(x, y);
}

// The press takes one way only: a PressListener gets it first, any other owner gets it as a plain
// MouseDown, and only a bubble without an owner ends its typing by itself.
void DialogFrameDiag::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Dialog::MouseDown(x, y, buttonIndex, clickCount);
    if (auto* listener = dynamic_cast<PressListener*>(mOwner)) {
        listener->BubblePressed(x, y, buttonIndex, clickCount);
        return;
    }
    if (mOwner != nullptr) {
        mOwner->MouseDown(x, y, buttonIndex, clickCount);
        return;
    }
    if (isTyping()) finishTyping();
}

void DialogFrameDiag::Draw(Kit::Graphics* g) {
    g->PushState();
    // Must come before the box is taken, because it may change mHeight.
    if (mFirstDraw) growToText();
    const float progress = mAppear.progress(mElapsed);
    const bool appearing = mElapsed < mAppear.mEnd;
    const Kit::Rect box(0, 0, mWidth, mHeight);
    Kit::Rect rect = box;
    if (appearing) {
        rect = interpolate(mPopRect, box, progress);
        // Centred on the anchor, then moved inside the bubble.
        rect.mX = mAnchor.mX - mX - rect.mWidth / 2;
        rect.mY = mAnchor.mY - mY - rect.mHeight / 2;
        // The anchor is in the parent's coordinates, so the bubble's position was subtracted. A
        // 200 × 100 frame for the anchor (350, 250) in a 400 × 150 bubble at (290, 24) comes out
        // at (-40, 176) and is moved to (0, 50).
        rect.mX = std::max(std::min(rect.mX, box.mWidth - rect.mWidth), 0);
        rect.mY = std::max(std::min(rect.mY, box.mHeight - rect.mHeight), 0);
    }
    if (mComponentImage != nullptr) {
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alphaOf(progress)));
        g->DrawImageBox(rect, mComponentImage);
        g->SetColorizeImages(false);
    }
    if (!appearing && mLinesFont != nullptr) {
        g->SetFont(mLinesFont);
        Kit::Color color = GetColor(COLOR_LINES);
        color.mAlpha = alphaOf(progress);
        g->SetColor(color);
        const Kit::Rect textRect = textArea(Kit::Point(mWidth, mHeight), mLineSize.mX, mContentInsets);
        WriteWordWrapped(g, textRect, mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset,
                         mTextAlign);
    }
    g->PopState();
}

// --- DialogArrowWidget -----------------------------------------------------------------------------

DialogArrowWidget::DialogArrowWidget(Kit::Widget* owner, float animTime) : mOwner(owner), mFade(0, animTime) {
    mHasAlpha = true;
    mHasTransparencies = true;
}

Kit::Image* DialogArrowWidget::image() const {
    return charDialogImage(mAbove ? CharDialogImages::ArrowBottom : CharDialogImages::ArrowTop);
}

void DialogArrowWidget::place(Kit::Point anchor, const Kit::Rect& bubble, bool mirrored, bool above) {
    mMirrored = mirrored;
    mAbove = above;
    // Restarts the fade, since the same arrow may be placed again for a later bubble.
    mElapsed = 0;
    const Kit::Point at = DialogFrameDiag::arrowPosition(anchor, bubble, above);
    Kit::Image* picture = image();
    // Without a picture the widget has no size, and Draw returns at once.
    Resize(at.mX, at.mY, picture ? picture->GetWidth() : 0, picture ? picture->GetHeight() : 0);
}

void DialogArrowWidget::Update() {
    Widget::Update();
    mElapsed += Kit::kTickSeconds;
    MarkDirty();
}

void DialogArrowWidget::Draw(Kit::Graphics* g) {
    Kit::Image* picture = image();
    if (picture == nullptr) return;
    g->PushState();
    if (mAlwaysOpaque || mFade.contains(mElapsed)) {
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alphaOf(mFade.progress(mElapsed))));
    }
    if (mMirrored)
        g->DrawImageMirror(picture, 0, 0);
    else
        g->DrawImage(picture, 0, 0);
    g->PopState();
}

void DialogArrowWidget::MouseMove(int x, int y) {
    if (mOwner != nullptr) mOwner->MouseMove(x, y);
}

void DialogArrowWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    if (mOwner != nullptr) mOwner->MouseDown(x, y, buttonIndex, clickCount);
}
