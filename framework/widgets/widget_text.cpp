// The text side of the stock widgets: the widget's text helpers, button and link labels, and
// the dialog's header, lines and footer with their fonts.

#include "framework/widgets/widget.h"

#include "base/string_utils.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/hyperlink_widget.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>

namespace Kit {

namespace {

// The face the stock widgets ask for; every system font is the same image font.
constexpr const char* kStockFace = "Arial Unicode MS";

// Hands ownership to the caller: EnsureFont and EnsureFonts put the result in a slot that the
// widget's destructor deletes.
Font* NewStockFont() {
    return new SysFont(gAppBase, kStockFace);
}

// Owned font slots keep a duplicate of what they are given.
void ReplaceFont(Font*& slot, Font* font) {
    delete slot;
    // A null font leaves the slot empty, so the next EnsureFont or EnsureFonts fills it with the
    // stock font. Since the slot holds a duplicate, the caller still owns the font it passed in.
    slot = font != nullptr ? font->Duplicate() : nullptr;
}

// Turns colour tags on for one call and restores the switch afterwards.
class ColorTagsOn {
public:
    // The old value is saved rather than assumed false, so a caller that already had the switch on
    // keeps it on afterwards.
    explicit ColorTagsOn(Graphics* g) : mGraphics(g), mWas(g->mWriteColoredString) {
        g->mWriteColoredString = true;
    }
    // Runs after the return expression of the helper has been evaluated, so the whole write sees
    // the switch on.
    ~ColorTagsOn() { mGraphics->mWriteColoredString = mWas; }
    ColorTagsOn(const ColorTagsOn&) = delete;
    ColorTagsOn& operator=(const ColorTagsOn&) = delete;

private:
    Graphics* mGraphics;
    bool mWas;
};

} // namespace

// --- widget -------------------------------------------------------------------------------------

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::wstring& line, const Color& color,
                               const Color& shadowColor, const Point& shadowOffset) {
    // y is the baseline, not the top of the line. Without a font nothing is drawn and the
    // rectangle is empty.
    Font* font = g->GetFont();
    if (font == nullptr) return Rect();
    const int width = font->StringWidth(line);
    const int x = (mWidth - width) / 2;
    // The shadow goes first so that the text covers it where they overlap.
    g->SetColor(shadowColor);
    g->DrawString(line, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(color);
    g->DrawString(line, x, y);
    // The rectangle covers text and shadow together: a negative offset moves its corner, either
    // sign widens it. With x 100, y 50, width 100, ascent 20, height 25 and shadow offset (-2, 3)
    // it is (98, 30, 102, 28).
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - font->GetAscent(),
                width + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& line, const Color& color,
                               const Color& shadowColor, const Point& shadowOffset) {
    return WriteCenteredLine(g, y, utf8ToWide(line), color, shadowColor, shadowOffset);
}

// Draws in whatever colour g already has. A line wider than the widget gets a negative x and
// sticks out on both sides.
Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::wstring& line) {
    Font* font = g->GetFont();
    if (font == nullptr) return Rect();
    const int width = font->StringWidth(line);
    const int x = (mWidth - width) / 2;
    g->DrawString(line, x, y);
    return Rect(x, y - font->GetAscent(), width, font->GetHeight());
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& line) {
    return WriteCenteredLine(g, y, utf8ToWide(line));
}

int Widget::WriteString(Graphics* g, const std::wstring& string, int x, int y, int width, int justification,
                        bool drawString, int offset, int length) {
    ColorTagsOn tags(g);
    return g->WriteString(string, x, y, width, justification, drawString, offset, length, -1);
}

int Widget::WriteString(Graphics* g, const std::string& string, int x, int y, int width, int justification,
                        bool drawString, int offset, int length) {
    ColorTagsOn tags(g);
    return g->WriteString(string, x, y, width, justification, drawString, offset, length);
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::wstring& line, int lineSpacing,
                             int justification) {
    ColorTagsOn tags(g);
    return g->WriteWordWrapped(rect, line, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& line, int lineSpacing,
                             int justification) {
    ColorTagsOn tags(g);
    return g->WriteWordWrapped(rect, line, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::wstring& line, int lineSpacing) {
    return g->GetWordWrappedHeight(width, line, lineSpacing);
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::string& line, int lineSpacing) {
    return g->GetWordWrappedHeight(width, line, lineSpacing, nullptr);
}

// --- button -------------------------------------------------------------------------------------

ButtonWidget::~ButtonWidget() {
    delete mFont;
}

void ButtonWidget::SetFont(Font* font) {
    ReplaceFont(mFont, font);
}

void ButtonWidget::EnsureFont() {
    if (mFont == nullptr) mFont = NewStockFont();
}

// Without a font the width counts as 0.
int ButtonWidget::LabelWidth() {
    return mFont != nullptr ? mFont->StringWidth(mLabel) : 0;
}

// Gives the label's left end and its baseline, as DrawLabel takes them. A justification other than
// centre or right leaves x at 0. In a widget 120 wide a label of 50 starts at 35 when centred and
// at 70 when right-justified.
Point ButtonWidget::LabelPosition() {
    int x = 0;
    int y = 0;
    if (mFont != nullptr) {
        if (mLabelJustify == BUTTON_LABEL_CENTER)
            x = (mWidth - LabelWidth()) / 2;
        else if (mLabelJustify == BUTTON_LABEL_RIGHT)
            x = mWidth - LabelWidth();
        // Centres the font's full height, then goes down to the baseline: widget height 40, font
        // height 20 and ascent 15 give 10 + 15 = 25.
        y = (mHeight - mFont->GetHeight()) / 2 + mFont->GetAscent();
    }
    return Point(x + mTextOffsetX, y + mTextOffsetY);
}

// Leaves its font and colour set on g.
void ButtonWidget::DrawLabel(Graphics* g, int x, int y, const Color& color) {
    if (mFont == nullptr || mLabel.empty()) return;
    g->SetFont(mFont);
    g->SetColor(color);
    g->DrawString(mLabel, x, y);
}

void HyperlinkWidget::Draw(Graphics* g) {
    // The ascent is read below whatever the label is, so the font must exist by then.
    EnsureFont(); // even for an empty label
    const int width = LabelWidth();
    const int x = (mWidth - width) / 2;
    // Centres the ascent alone and lifts it a pixel: ascent 16 in a height of 30 puts the baseline
    // at 22.
    const int y = (mFont->GetAscent() + mHeight) / 2 - 1;
    g->SetFont(mFont);
    g->SetColor(mIsOver ? mOverColor : mColor);
    g->DrawString(mLabel, x, y);
    // One row a pixel high per pass, counted from the baseline: baseline 22, offset 3 and size 2
    // fill rows 25 and 26. A size of 0 draws none.
    for (int i = 0; i < mUnderlineSize; ++i)
        g->FillRect(x, y + mUnderlineOffset + i, width, 1);
}

void DialogButton::DrawCenteredLabel(Graphics* g) {
    // Unlike the hyperlink, no stock font is made here; without a font the label is not drawn.
    if (mFont == nullptr) return;
    // For example, ascent 18, height 40, ascent padding 2 and no label offset give (18 + 40 - 3 -
    // 2 - 1) / 2 = 26 as the baseline.
    const int ascent = mFont->GetAscent();
    const int x = (mWidth - LabelWidth()) / 2 + mLabelOffsetX;
    // Centred on the capitals: a sixth of the ascent is taken as the room above them.
    const int y = mLabelOffsetY + (ascent + mHeight - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
    DrawLabel(g, x, y, GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
}

// --- dialog -------------------------------------------------------------------------------------

Dialog::~Dialog() {
    delete mHeaderFont;
    delete mLinesFont;
}

// Each button duplicates the font, so one font can serve both. The dialog keeps no copy itself.
void Dialog::SetButtonFont(Font* font) {
    if (mYesButton) mYesButton->SetFont(font);
    if (mNoButton) mNoButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font) {
    ReplaceFont(mHeaderFont, font);
}

void Dialog::SetLinesFont(Font* font) {
    ReplaceFont(mLinesFont, font);
}

// Both DrawText and GetPreferredHeight call this first, as either may be the first to need the
// fonts.
void Dialog::EnsureFonts() {
    if (mHeaderFont == nullptr) mHeaderFont = NewStockFont();
    if (mLinesFont == nullptr) mLinesFont = NewStockFont();
}

void Dialog::DrawText(Graphics* g) {
    EnsureFonts();
    // y runs down the panel as the top of the next block; ascents are added only where a baseline
    // is wanted.
    int y = mBackgroundInsets.mTop + mContentInsets.mTop;
    if (!mDialogHeader.empty()) {
        // Takes out the blank room above the glyphs, as GetPreferredHeight does. With insets
        // totalling 30, padding 4, ascent 24, height 30 and a space of 10, the header's baseline
        // is 50 and the lines start at 66.
        y -= mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        WriteCenteredLine(g, y + mHeaderFont->GetAscent(), mDialogHeader);
        y += mHeaderFont->GetHeight() + mSpaceAfterHeader;
    }
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    // The rectangle gives only position and width; the height that comes back places the footer.
    const int height = WriteWordWrapped(g, Rect(PanelLeft() + 2, y, TextWidth(), 0), mDialogLines,
                                        mLinesFont->GetLineSpacing() + mLineSpacingOffset, mTextAlign);
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_FOOTER));
        WriteCenteredLine(g, y + height + mHeaderFont->GetLineSpacing() + 8, mDialogFooter);
    }
}

// Adds up the blocks that DrawText stacks, plus the button row, so a change to the spacing in one
// needs a look at the other.
int Dialog::GetPreferredHeight(int width) {
    EnsureFonts();
    int height =
        mContentInsets.mTop + mContentInsets.mBottom + mBackgroundInsets.mTop + mBackgroundInsets.mBottom;
    // True once some block has been counted, so that gaps are added between blocks and not before
    // the first.
    bool above = false;
    if (!mDialogHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        above = true;
    }
    if (!mDialogLines.empty()) {
        if (above) height += mSpaceAfterHeader;
        // A Graphics with no image is enough here, as it only measures.
        Graphics measure;
        measure.SetFont(mLinesFont);
        // With width 400, content insets of 20 and background insets of 30 on each side, the text
        // gets 400 - 40 - 60 - 4 = 296.
        const int textWidth = width - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
                              mBackgroundInsets.mRight - 4;
        height += GetWordWrappedHeight(&measure, textWidth, mDialogLines,
                                       mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        above = true;
    }
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (above) height += 8;
        height += mHeaderFont->GetLineSpacing();
        above = true;
    }
    // A button height of 40 adds 56 below other content, or 48 when the buttons stand alone. Only
    // the yes button is looked at, so the row counts once even with two buttons.
    if (mYesButton) {
        if (above) height += 8;
        height += mButtonHeight + 8;
    }
    return height;
}

} // namespace Kit
