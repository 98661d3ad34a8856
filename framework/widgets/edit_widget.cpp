/*
 * Keeps one text, mString, with a cursor and a selection anchor, and changes it from two sides.
 * Keys and characters go through ProcessKey, which edits, applies the limits, scrolls and then
 * asks the listener, rolling the edit back on a veto. The mouse only moves cursor and anchor, with
 * GetCharAt turning pixels into a position. Scrolling and drawing measure the display string, so a
 * password mask changes what is seen but not what is stored or reported.
 */
#include "framework/widgets/edit_widget.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/text.h"
#include "platform/window_messages.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cwctype>

namespace Kit {

namespace {

constexpr int kCursorText = 3;

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener) {
    static const int kColors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColors(kColors, 5);
}

EditWidget::~EditWidget() {
    delete mFont;
    for (auto& entry : mWidthCheckList)
        delete entry.first;
}

// Creates the fallback font on first need, from ProcessKey or Draw. Until then mFont may be null,
// and WidthTo and GetCharAt answer 0.
void EditWidget::EnsureFont() {
    if (mFont == nullptr) mFont = new SysFont(gAppBase, "Arial Unicode MS");
}

std::string EditWidget::GetText() const {
    return platform::WideToUtf8(mString);
}

void EditWidget::SetText(const std::string& utf8Text, bool leftPosToZero) {
    SetText(platform::Utf8ToWide(utf8Text), leftPosToZero);
}

// With the anchor at 0 and the cursor at the end, the next typed character replaces the whole
// text. For an empty text both are 0, which HasSelection treats as no selection.
void EditWidget::SetText(const std::wstring& text, bool leftPosToZero) {
    mString = text;
    mCursorPos = static_cast<int>(mString.size());
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        ScrollToCursor(true);
    MarkDirty();
}

void EditWidget::SetFont(Font* font, Font* widthCheckFont) {
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    for (auto& entry : mWidthCheckList)
        delete entry.first;
    mWidthCheckList.clear();
    // From here on the pixel limit is measured with this font and no longer with mFont; see
    // EnforceLimits.
    if (widthCheckFont != nullptr) mWidthCheckList.emplace_back(widthCheckFont->Duplicate(), -1);
}

const std::wstring& EditWidget::GetDisplayString() {
    if (mPasswordChar == 0) return mString;
    if (mPasswordDisplayString.size() != mString.size())
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

void EditWidget::MarkDirty() {
    // A translucent background repaints what lies behind.
    if (GetColor(COLOR_BKG).mAlpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyFull();
}

bool EditWidget::IsPartOfWord(wchar_t ch) {
    return std::iswalnum(static_cast<std::wint_t>(ch)) != 0 || ch == L'_';
}

// Without a manager no modifier counts as held, so every key then acts as a plain one.
bool EditWidget::KeyFlag(int key) const {
    return mWidgetManager != nullptr && mWidgetManager->IsKeyDown(key);
}

// The clamp keeps substr in range when a position lies past the end, as mLeftPos can after the
// text became shorter.
int EditWidget::WidthTo(int position) {
    const std::wstring& shown = GetDisplayString();
    position = std::clamp(position, 0, static_cast<int>(shown.size()));
    return mFont != nullptr ? mFont->StringWidth(shown.substr(0, static_cast<std::size_t>(position))) : 0;
}

// Needs a real selection: callers test HasSelection first, since an anchor of -1 would become a
// huge index. With "abcdef", cursor 5 and anchor 2, replacing by "X" gives "abXf" and cursor 2;
// the caller then moves the cursor past the inserted text.
void EditWidget::ReplaceSelection(const std::wstring& with) {
    const int left = std::min(mCursorPos, mHilitePos);
    const int right = std::max(mCursorPos, mHilitePos);
    mString.replace(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left), with);
    mCursorPos = left;
    mHilitePos = -1;
}

// Exactly one argument carries the input, the other is 0. That keeps a typed full stop (character
// 46) apart from the Delete key (key code 46). The state from before the edit is saved first,
// because it serves both the listener's veto and the undo step.
void EditWidget::ProcessKey(int key, char ch) {
    if (key == platform::VK_SHIFT || key == platform::VK_CONTROL) return;
    // The character checks below call mFont without testing it.
    EnsureFont();
    const bool shift = KeyFlag(platform::VK_SHIFT);
    const bool control = KeyFlag(platform::VK_CONTROL);
    bool clearSelection = !shift;
    // Shift fixes the anchor before the cursor moves. If the key moves nothing, anchor and cursor
    // stay equal and the anchor is dropped again after the switch.
    if (shift && mHilitePos == -1) mHilitePos = mCursorPos;
    const std::wstring oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    bool undoStep = false;
    const int length = static_cast<int>(mString.size());

    switch (ch) {
    case 3: // Ctrl+C: the clipboard is not touched
        if (HasSelection()) clearSelection = false;
        break;
    case 24: // Ctrl+X: deletes the selection without copying it
        if (HasSelection()) {
            ReplaceSelection(std::wstring());
            undoStep = true;
        }
        break;
    case 22: { // Ctrl+V: the clipboard's first line
        const std::string clip = gAppBase != nullptr ? gAppBase->ReadClipboardText() : std::string();
        if (!clip.empty()) {
            const std::wstring wide = platform::Cp1252ToWide(clip);
            std::wstring kept;
            for (wchar_t c : wide) {
                if (c == L'\r' || c == L'\n') break;
                // Characters that have no width in the font or that the listener refuses are
                // dropped singly; the rest is still pasted.
                if (mFont->CharWidth(c) != 0 &&
                    (mEditListener == nullptr || mEditListener->CharAllowed(mId, c)))
                    kept += c;
            }
            if (HasSelection())
                ReplaceSelection(kept);
            else
                mString.insert(static_cast<std::size_t>(std::clamp(mCursorPos, 0, length)), kept);
            mCursorPos += static_cast<int>(kept.size());
            undoStep = true;
        }
        break;
    }
    case 26: // Ctrl+Z: swaps in the undo state; a second one swaps back
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        mLastModifyIdx = -1;
        clearSelection = false;
        break;
    default:
        switch (key) {
        case 8: // Backspace
            if (length == 0) break;
            if (!HasSelection()) {
                if (mCursorPos > 0 && mCursorPos <= length)
                    mString.erase(static_cast<std::size_t>(mCursorPos - 1), 1);
                // At position 0 nothing is erased and this gives -1, which the clamp after the
                // switch turns back into 0.
                --mCursorPos;
                mHilitePos = -1;
                // A run of backspaces shares one undo state. At cursor 5 the character at index 4
                // goes and mLastModifyIdx becomes 3; the next backspace starts at 4, which is 3 +
                // 1, so no new state is taken.
                if (oldCursor != mLastModifyIdx + 1) undoStep = true;
                mLastModifyIdx = oldCursor - 2;
            } else {
                ReplaceSelection(std::wstring());
                undoStep = true;
            }
            break;
        case 46: // Delete
            if (length == 0) break;
            if (!HasSelection()) {
                if (mCursorPos >= 0 && mCursorPos < length)
                    mString.erase(static_cast<std::size_t>(mCursorPos), 1);
                // Delete leaves the cursor where it is, so repeated deletes hit the same index and
                // keep the undo state of the first.
                if (mCursorPos != mLastModifyIdx) undoStep = true;
                mLastModifyIdx = mCursorPos;
            } else {
                ReplaceSelection(std::wstring());
                undoStep = true;
            }
            break;
        case 13:
            if (mEditListener != nullptr) mEditListener->TextEntered(mId, mString);
            break;
        case 35:
            mCursorPos = length;
            break;
        case 36:
            mCursorPos = 0;
            break;
        case 37: // Left
            if (control) {
                const std::wstring& shown = GetDisplayString();
                // Skips separators, then the word before them: in "foo bar" the cursor goes from 7
                // to 4, then to 0. The display string is scanned, so a masked text does not reveal
                // where its words begin.
                while (mCursorPos > 0 && mCursorPos <= length &&
                       !IsPartOfWord(shown[static_cast<std::size_t>(mCursorPos - 1)]))
                    --mCursorPos;
                while (mCursorPos > 0 && mCursorPos <= length &&
                       IsPartOfWord(shown[static_cast<std::size_t>(mCursorPos - 1)]))
                    --mCursorPos;
            } else if (shift || mHilitePos == -1) {
                --mCursorPos;
            } else {
                // Without shift, a selection collapses to its left end instead of moving one
                // further; Right does the same with the right end.
                mCursorPos = std::min(mCursorPos, mHilitePos);
            }
            break;
        case 39: { // Right
            if (control) {
                const std::wstring& shown = GetDisplayString();
                // Both loops look one character ahead and stop just before the next word; the
                // increment below then steps onto it. In "foo bar" from 0 they reach 2, then 3,
                // and the increment gives 4.
                while (mCursorPos >= 0 && mCursorPos < length - 1 &&
                       IsPartOfWord(shown[static_cast<std::size_t>(mCursorPos + 1)]))
                    ++mCursorPos;
                while (mCursorPos >= 0 && mCursorPos < length - 1 &&
                       !IsPartOfWord(shown[static_cast<std::size_t>(mCursorPos + 1)]))
                    ++mCursorPos;
            }
            if (shift || mHilitePos == -1)
                ++mCursorPos;
            else
                mCursorPos = std::max(mCursorPos, mHilitePos);
            break;
        }
        default: {
            // Calls from KeyDown carry character 0 and control characters lie below 32. Both give
            // w = 0, so nothing is inserted and the selection survives.
            const auto byte = static_cast<unsigned char>(ch);
            const wchar_t w = (byte >= 32 || (byte & 0x80) != 0) ? platform::Cp1252ToWide(byte) : 0;
            if (w != 0 && mFont->StringWidth(std::wstring(1, w)) > 0 &&
                (mEditListener == nullptr || mEditListener->CharAllowed(mId, w))) {
                if (HasSelection()) {
                    ReplaceSelection(std::wstring(1, w));
                    undoStep = true;
                } else {
                    mCursorPos = std::clamp(mCursorPos, 0, length);
                    mString.insert(static_cast<std::size_t>(mCursorPos), 1, w);
                    // While typing, each insertion follows the last one: after inserting at 5 the
                    // cursor is 6, which is 5 + 1, so the run stays one undo step.
                    if (mCursorPos != mLastModifyIdx + 1) undoStep = true;
                    mLastModifyIdx = mCursorPos;
                }
                ++mCursorPos;
                // With shift held for a capital, the anchor was set at the old cursor; left there,
                // it would select the character just typed.
                mHilitePos = -1;
                // Scrolling by single characters first keeps the view from jumping by ten while
                // typing at the right edge.
                ScrollToCursor(false);
            } else {
                clearSelection = false;
            }
            break;
        }
        }
        break;
    }

    // The limits come before the listener, which therefore judges the text as it would be kept.
    // They can also shorten it below the cursor, hence the clamp that follows.
    EnforceLimits();
    mCursorPos = std::clamp(mCursorPos, 0, static_cast<int>(mString.size()));
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    ScrollToCursor(true);
    if (clearSelection || mHilitePos == mCursorPos) mHilitePos = -1;
    // A veto restores text, cursor and anchor and takes no undo snapshot.
    if (mEditListener != nullptr && !mEditListener->TextAllowed(mId, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (undoStep) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    MarkDirty();
}

// With a check list, each font cuts in turn, so the text ends up fitting all of them; an entry
// without a limit of its own falls back to mMaxPixels. mFont counts only when the list is empty.
void EditWidget::EnforceLimits() {
    // Limits cut the text from its end, wherever the cursor is.
    if (mMaxChars != -1 && static_cast<int>(mString.size()) > mMaxChars)
        mString.resize(static_cast<std::size_t>(std::max(mMaxChars, 0)));
    const auto cut = [this](Font* font, int limit) {
        if (font == nullptr || limit <= 0) return;
        while (!mString.empty() && font->StringWidth(mString) > limit)
            mString.pop_back();
    };
    if (!mWidthCheckList.empty()) {
        for (auto& [font, limit] : mWidthCheckList)
            cut(font, limit > 0 ? limit : mMaxPixels);
    } else if (mMaxPixels > 0) {
        cut(mFont, mMaxPixels);
    }
}

// Needs mCursorPos >= 0: mLeftPos stops at 0, so the first loop would not end for a negative
// cursor. With a big jump, cursor 12 and mLeftPos 30, the view goes to 20 and then 10.
void EditWidget::ScrollToCursor(bool bigJump) {
    const int step = bigJump ? 10 : 1;
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(mLeftPos - step, 0);
        MarkDirty();
    }
    if (mFont == nullptr) return;
    const int length = static_cast<int>(GetDisplayString().size());
    // The 8 pixels are the two margins of 4 that Draw leaves. In a field 100 wide, the view moves
    // until the cursor is less than 92 pixels from the first visible character.
    while (mWidth >= 9 && WidthTo(mCursorPos) - WidthTo(mLeftPos) >= mWidth - 8) {
        // In a field narrower than the last character the scroll cannot advance any further:
        // stop there rather than loop.
        const int next = std::min(mLeftPos + step, length - 1);
        if (next <= mLeftPos) break;
        mLeftPos = next;
        MarkDirty();
    }
}

// Finds the character boundary nearest to x, comparing with the middle of each visible character;
// the last one passed wins. With characters 10 wide and no scrolling, x = 9 gives 0, x = 10 gives
// 1 and x = 20 gives 2.
int EditWidget::GetCharAt(int x, int y) {
    int position = 0;
    const std::wstring& shown = GetDisplayString();
    if (mFont == nullptr) return position;
    const auto left = static_cast<std::size_t>(std::clamp(mLeftPos, 0, static_cast<int>(shown.size())));
    for (std::size_t i = left; i < shown.size(); ++i) {
        const int w1 = mFont->StringWidth(shown.substr(left, i - left));
        const int w2 = mFont->StringWidth(shown.substr(left, i + 1 - left));
        if (x >= (w1 + w2) / 2 + 5) position = static_cast<int>(i) + 1;
    }
    return position;
}

// Puts the anchor at the word's start and the cursor behind its last character. In "foo bar" with
// the cursor at 5, the anchor becomes 4 and the cursor 7. At the end of the text nothing changes.
void EditWidget::SelectWord() {
    const std::wstring& shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    if (mCursorPos < 0 || mCursorPos >= length) return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(shown[static_cast<std::size_t>(mHilitePos - 1)]))
        --mHilitePos;
    while (mCursorPos < length - 1 && IsPartOfWord(shown[static_cast<std::size_t>(mCursorPos + 1)]))
        ++mCursorPos;
    if (mCursorPos < length) ++mCursorPos;
}

void EditWidget::GotFocus() {
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus() {
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::Update() {
    Widget::Update();
    if (!mHasFocus) return;
    // With the delay of 40, mShowingCursor flips on every 41st update; GotFocus and cursor
    // movement restart the count.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

// Only this path asks KeyAllowed; characters are checked one by one through CharAllowed in
// ProcessKey.
void EditWidget::KeyDown(int key) {
    // Letter keys A to Y arrive as characters; Z reaches ProcessKey and changes nothing.
    if ((key < 65 || key > 89) && (mEditListener == nullptr || mEditListener->KeyAllowed(mId, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(char ch) {
    ProcessKey(0, ch);
}

void EditWidget::MouseEnter() {
    Widget::MouseEnter();
    SetAppCursor(kCursorText);
}

void EditWidget::MouseLeave() {
    Widget::MouseLeave();
    SetAppCursor(CURSOR_POINTER);
}

void EditWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseDown(x, y, buttonIndex, clickCount);
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (clickCount > 1) {
        mHadDoubleClick = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y) {
    Widget::MouseDrag(x, y);
    // The press left the cursor at its own position and cleared the anchor, so the first drag step
    // takes that position as the fixed end.
    if (mHilitePos == -1) mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseUp(x, y, buttonIndex, clickCount);
    if (mHilitePos == mCursorPos) mHilitePos = -1;
    // Drag events between press and release may have moved the cursor, so the word is selected
    // afresh from the release position.
    if (mHadDoubleClick) {
        mHilitePos = -1;
        mCursorPos = GetCharAt(x, y);
        mHadDoubleClick = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::Draw(Graphics* g) {
    EnsureFont();
    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    const std::wstring& shown = GetDisplayString();
    const std::wstring visible =
        shown.substr(static_cast<std::size_t>(std::clamp(mLeftPos, 0, static_cast<int>(shown.size()))));
    const int top = (mHeight - mFont->GetHeight()) / 2;
    const int baseline = top + mFont->GetAscent();
    {
        // The clip is set on a copy, so the outline at the end can still reach the field's edges
        // through g.
        Graphics text(*g);
        text.SetFont(mFont);
        text.ClipRect(4, 0, mWidth - 8, mHeight);
        text.SetColor(GetColor(COLOR_TEXT));
        text.DrawString(visible, 4, baseline);
    }
    {
        // The selection (or the two-pixel caret) is the text drawn again, clipped to it.
        Graphics hilite(*g);
        hilite.SetFont(mFont);
        const int origin = WidthTo(mLeftPos);
        int cursorX = WidthTo(mCursorPos) - origin;
        if (!mShowingCursor) cursorX += 2;
        int otherX = mHilitePos != -1 ? WidthTo(mHilitePos) - origin : cursorX + 2;
        const int limit = std::max(mWidth - 8, 0);
        cursorX = std::clamp(cursorX, 0, limit);
        otherX = std::clamp(otherX, 0, limit);
        const int left = std::min(cursorX, otherX);
        hilite.ClipRect(left + 4, top, std::max(cursorX, otherX) - left, mFont->GetHeight());
        // Without focus, and without the override, the same text is redrawn in its normal colour,
        // so a selection stays stored but is not visible.
        if (mHasFocus || mDrawSelOverride) {
            hilite.SetColor(GetColor(COLOR_HILITE));
            hilite.FillRect(0, 0, mWidth, mHeight);
            hilite.SetColor(GetColor(COLOR_HILITE_TEXT));
        } else {
            hilite.SetColor(GetColor(COLOR_TEXT));
        }
        hilite.DrawString(visible, 4, baseline);
    }
    g->SetColor(GetColor(COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Kit
