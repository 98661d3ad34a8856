#pragma once

// Kit::EditWidget: the single-line text field. A wide text with a caret, a selection,
// horizontal scrolling, an optional password mask, limits in characters and in pixels, one
// undo state, paste of the clipboard's first line and word selection by double click. It
// reports to a Kit::EditListener, which may veto keys, characters and whole texts.

#include "framework/widgets/widget.h"

#include <string>
#include <utility>
#include <vector>

namespace Kit {

class Font;

class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void TextEntered(int id, const std::wstring& text) {}
    virtual bool KeyAllowed(int id, int key) { return true; }
    virtual bool CharAllowed(int id, wchar_t ch) { return true; }
    // False undoes the edit that produced the text.
    virtual bool TextAllowed(int id, const std::wstring& text) { return true; }
};

class EditWidget : public Widget {
public:
    // Colour roles.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
    };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    // Key code, or 0 with a typed Windows-1252 character.
    virtual void ProcessKey(int key, char ch);
    virtual void SelectWord();
    // Keeps a duplicate of the font; a check font (or none) replaces the width-check list.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // Selects the whole new text (cursor at its end, anchor 0); limits, listener and undo are
    // not consulted.
    virtual void SetText(const std::string& utf8Text, bool leftPosToZero = true);
    virtual void SetText(const std::wstring& text, bool leftPosToZero = true);
    [[nodiscard]] virtual bool IsPartOfWord(wchar_t ch);
    [[nodiscard]] virtual int GetCharAt(int x, int y);
    virtual void ScrollToCursor(bool bigJump);
    // UTF-8.
    [[nodiscard]] std::string GetText() const;

    using Widget::MarkDirty;
    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    [[nodiscard]] bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char ch) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // What is shown: the text, or the password character once per character.
    [[nodiscard]] const std::wstring& GetDisplayString();

    int mId;
    std::wstring mString;
    std::wstring mPasswordDisplayString;
    Font* mFont = nullptr; // owned
    // Further fonts the pixel limit is enforced with; a limit of -1 or 0 means mMaxPixels.
    std::vector<std::pair<Font*, int>> mWidthCheckList; // fonts owned
    EditListener* mEditListener;
    bool mShowingCursor = false;
    bool mDrawSelOverride = false;
    bool mHadDoubleClick = false;
    int mCursorPos = 0;
    int mHilitePos = -1; // the selection's other end; -1 = no selection
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0;    // first visible character
    int mMaxChars = -1;  // -1 = no limit
    int mMaxPixels = -1; // -1 or 0 = no limit
    wchar_t mPasswordChar = 0;
    std::wstring mUndoString;
    int mUndoCursor = 0;
    int mUndoHilitePos = 0;
    int mLastModifyIdx = 0;

private:
    void EnsureFont();
    [[nodiscard]] bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }
    // Replaces the selection with the text; the cursor ends at its left end and the selection
    // is gone.
    void ReplaceSelection(const std::wstring& with);
    [[nodiscard]] bool KeyFlag(int key) const;
    // Width of the display text up to a position.
    [[nodiscard]] int WidthTo(int position);
    void EnforceLimits();
};

} // namespace Kit
