// The edit field: typing and the undo runs, selection and word moves, the clipboard keys,
// limits, the password mask, listener vetoes and scrolling.

#include "framework/widgets/edit_widget.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/fixed_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Kit::EditWidget;

// Key codes in the same numbering as the bare numbers the tests press, such as 36 for Home;
// WithKey and Control hold one of these down around another key.
constexpr int kShift = 16;
constexpr int kControl = 17;

// Vetoes at three levels: a key code, a single character, or the whole resulting text. By default
// no key is refused (-1 matches no code), '#' is refused as a character, and a text containing '!'
// is refused as a whole.
class RecordingEditListener : public Kit::EditListener {
public:
    void TextEntered(int id, const std::wstring& text) override { entered.push_back(text); }
    bool KeyAllowed(int id, int key) override { return key != refusedKey; }
    bool CharAllowed(int id, wchar_t ch) override { return ch != refusedChar; }
    bool TextAllowed(int id, const std::wstring& text) override {
        return text.find(L"!") == std::wstring::npos;
    }

    std::vector<std::wstring> entered;
    int refusedKey = -1;
    wchar_t refusedChar = L'#';
};

// Fixed metrics, and every text it is asked to draw.
class RecordingFont final : public Kit::Font {
public:
    // The list belongs to the test and must outlive the font and its duplicates, which append to
    // the same list.
    explicit RecordingFont(std::vector<std::wstring>* drawn) : mDrawn(drawn) {
        mAscent = 10;
        mHeight = 14;
    }
    std::int32_t StringWidth(const std::wstring& text) override {
        return static_cast<std::int32_t>(6 * text.size());
    }
    void DrawString(Kit::Graphics*, int, int, const std::wstring& text, const Kit::Color&,
                    const Kit::Rect&) override {
        mDrawn->push_back(text);
    }
    Font* Duplicate() override { return new RecordingFont(*this); }

private:
    std::vector<std::wstring>* mDrawn;
};

// Drives a focused field through the manager, so keys and clicks take the route of real input.
// Tests then read the field's text, cursor and selection directly.
class EditWidgetTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        app = std::make_unique<Kit::KitAppBase>();
        // Window and logical areas are equal, so the mouse coordinates in the tests are also
        // screen positions of the field.
        manager.SetScaledArea(0, 0, 800, 600, 0, 0, 800, 600);
        edit = std::make_unique<EditWidget>(9, &listener);
        edit->SetFont(&font);
        edit->Resize(10, 10, 200, 20);
        manager.AddWidget(edit.get());
        // Key events sent to the manager reach the field through the focus, so Type and Press
        // depend on this.
        manager.SetFocus(edit.get());
    }
    void TearDown() override {
        // The manager was given a raw pointer, so it lets go of the field before the field is
        // destroyed; the base fixture, set up first, is torn down last.
        manager.RemoveAllWidgets();
        edit.reset();
        app.reset();
        HeadlessAppTest::TearDown();
    }

    // Sends characters without key codes, the opposite of Press, which sends a key code without a
    // character.
    void Type(const std::string& text) {
        for (char c : text)
            manager.KeyChar(c);
    }
    void Press(int key) {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    void WithKey(int modifier, int key) {
        manager.KeyDown(modifier);
        Press(key);
        manager.KeyUp(modifier);
    }
    // Ctrl + a letter arrives as its key code and its control character.
    void Control(char letter) {
        manager.KeyDown(kControl);
        manager.KeyDown(letter);
        // Maps a capital letter to its control character: 'V' gives 22 and 'Z' gives 26. A
        // lower-case letter would give a wrong code.
        manager.KeyChar(static_cast<char>(letter - 'A' + 1));
        manager.KeyUp(letter);
        manager.KeyUp(kControl);
    }
    std::string Text() const { return edit->GetText(); }

    std::unique_ptr<Kit::KitAppBase> app;
    Kit::WidgetManager manager{nullptr};
    kit_test::FixedFont font;
    RecordingEditListener listener;
    std::unique_ptr<EditWidget> edit;
};

// Undo swaps the current text with the saved one, so repeating it works as redo.
TEST_F(EditWidgetTest, TypingThenUndoEmptiesAndASecondUndoRestores) {
    Type("abc");
    EXPECT_EQ(Text(), "abc");
    Control('Z');
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(edit->mCursorPos, 0);
    Control('Z');
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(edit->mCursorPos, 3);
}

// Undo returns to the state before the run began, which was empty. Were the backspaces a run of
// their own, it would bring back "abc".
TEST_F(EditWidgetTest, TypingAndAdjacentBackspacesAreOneUndoRun) {
    Type("abc");
    for (int i = 0; i < 3; ++i)
        Press(8);
    EXPECT_EQ(Text(), "");
    Control('Z');
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(edit->mCursorPos, 0);
}

TEST_F(EditWidgetTest, DeleteAndBackspaceEditAroundTheCursor) {
    Type("abcd");
    Press(36); // Home
    Press(46); // Delete
    EXPECT_EQ(Text(), "bcd");
    Press(35); // End
    Press(8);
    EXPECT_EQ(Text(), "bc");
    Press(36);
    Press(8); // nothing before position 0
    EXPECT_EQ(Text(), "bc");
    EXPECT_EQ(edit->mCursorPos, 0);
}

TEST_F(EditWidgetTest, SetTextSelectsEverythingSoTheNextCharacterReplacesIt) {
    edit->SetText(std::string("hello"));
    EXPECT_EQ(edit->mCursorPos, 5);
    EXPECT_EQ(edit->mHilitePos, 0);
    Type("x");
    EXPECT_EQ(Text(), "x");
    Control('Z');
    EXPECT_EQ(Text(), "hello");
}

// mHilitePos is the fixed end of the selection and -1 means none. With 2 to 3 selected, a plain
// Left drops the selection and stays at 2 instead of moving on to 1.
TEST_F(EditWidgetTest, ShiftLeftSelectsAndLeftCollapses) {
    Type("abc");
    WithKey(kShift, 37);
    EXPECT_EQ(edit->mHilitePos, 3);
    EXPECT_EQ(edit->mCursorPos, 2);
    Press(37);
    EXPECT_EQ(edit->mCursorPos, 2);
    EXPECT_EQ(edit->mHilitePos, -1);
}

TEST_F(EditWidgetTest, ControlArrowsMoveByWords) {
    edit->SetText(std::string("abc def"));
    struct Step {
        int key;
        int from;
        int to;
    };
    // Key 39 moves right and 37 left. Words start at 0 and 4, so going right from 0 also skips the
    // space, and going right from 4 stops at the text's end, 7.
    const Step steps[] = {{39, 0, 4}, {37, 7, 4}, {37, 4, 0}, {39, 4, 7}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " from " + std::to_string(step.from));
        edit->mCursorPos = step.from;
        // SetText left everything selected; clearing that makes each step start from a bare
        // cursor.
        edit->mHilitePos = -1;
        WithKey(kControl, step.key);
        EXPECT_EQ(edit->mCursorPos, step.to);
    }
}

TEST_F(EditWidgetTest, PasteTakesTheFirstLineAndKeepsToTheLimit) {
    windows().SetClipboardText("one\r\ntwo");
    Control('V');
    EXPECT_EQ(Text(), "one");
    EXPECT_EQ(edit->mCursorPos, 3);

    edit->SetText(std::string());
    edit->mMaxChars = 5;
    windows().SetClipboardText("abcdefgh");
    Control('V');
    EXPECT_EQ(Text(), "abcde");
    EXPECT_EQ(edit->mCursorPos, 5);
}

// SetText selects "old", so the paste replaces it. The listener drops '#' while the rest goes in,
// and one undo reverts the whole paste.
TEST_F(EditWidgetTest, PasteReplacesTheSelectionAndDropsRefusedCharacters) {
    edit->SetText(std::string("old"));
    windows().SetClipboardText("n#ew");
    Control('V');
    EXPECT_EQ(Text(), "new");
    Control('Z');
    EXPECT_EQ(Text(), "old");
}

TEST_F(EditWidgetTest, CutDeletesWithoutCopyingAndCopyDoesNothing) {
    // A marker text: if cut or copy wrote to the clipboard, "keep" would be gone at the end.
    windows().SetClipboardText("keep");
    edit->SetText(std::string("hello"));
    Control('C');
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(edit->mHilitePos, 0); // the selection stays
    Control('X');
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(windows().GetClipboardText(), "keep");
    Control('Z');
    EXPECT_EQ(Text(), "hello");
}

TEST_F(EditWidgetTest, LetterKeyCodesArriveOnlyAsCharacters) {
    Press('A');
    Press('Z');
    EXPECT_EQ(Text(), "");
    listener.refusedKey = 36;
    Type("ab");
    Press(36); // Home refused by the listener
    EXPECT_EQ(edit->mCursorPos, 2);
}

TEST_F(EditWidgetTest, ListenerVetoesCharactersAndTextsAndHearsEnter) {
    Type("a#b");
    EXPECT_EQ(Text(), "ab");
    Type("!"); // TextAllowed refuses: rolled back
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(edit->mCursorPos, 2);
    Press(13);
    EXPECT_EQ(listener.entered, (std::vector<std::wstring>{L"ab"}));
}

TEST_F(EditWidgetTest, PixelLimitsCutFromTheEnd) {
    // Three characters take 18 pixels and fit; a fourth would make 24.
    edit->mMaxPixels = 20; // three characters of 6 pixels
    Type("abcdef");
    EXPECT_EQ(Text(), "abc");

    // At 10 pixels a character, two fill the limit of 20 exactly and are accepted. The display
    // font alone would have let three through.
    kit_test::FixedFont wide(10);
    edit->SetFont(&font, &wide); // the check font enforces the limit
    edit->SetText(std::string());
    Type("abcdef");
    EXPECT_EQ(Text(), "ab");
}

TEST_F(EditWidgetTest, PasswordMaskShowsOnlyTheMaskAndSelectsSingleCharacters) {
    edit->mPasswordChar = L'*';
    Type("secret");
    EXPECT_EQ(edit->GetDisplayString(), L"******");
    EXPECT_EQ(Text(), "secret");
    // A double click on the third character selects that one masked character.
    manager.MouseDown(10 + 4 + 2 * 6 + 3, 15, 1);
    manager.MouseUp(10 + 4 + 2 * 6 + 3, 15, 1);
    manager.MouseDown(10 + 4 + 2 * 6 + 3, 15, 2);
    manager.MouseUp(10 + 4 + 2 * 6 + 3, 15, 2);
    // Either end of the selection may hold the cursor, so only the distance counts. Selecting by
    // word would have given 6.
    EXPECT_EQ(std::abs(edit->mCursorPos - edit->mHilitePos), 1);
}

TEST_F(EditWidgetTest, DrawingShowsTheScrolledDisplayTextOnly) {
    std::vector<std::wstring> drawn;
    RecordingFont recording(&drawn);
    edit->SetFont(&recording);
    edit->mPasswordChar = L'*';
    Type("secret");
    Kit::MemoryImage target;
    target.Create(200, 20);
    Kit::Graphics g(&target);
    edit->Draw(&g);
    // The text pass and the caret pass, both masked.
    EXPECT_EQ(drawn, (std::vector<std::wstring>{L"******", L"******"}));

    drawn.clear();
    edit->mPasswordChar = 0;
    // Scrolling is set by hand: skipping two characters of the now unmasked "secret" leaves
    // "cret".
    edit->mLeftPos = 2;
    edit->Draw(&g);
    EXPECT_EQ(drawn, (std::vector<std::wstring>{L"cret", L"cret"}));
}

TEST_F(EditWidgetTest, DoubleClickSelectsAWord) {
    edit->SetText(std::string("abc def"));
    // Field left 10, text inset 4 and five characters of 6 give x 44, inside "def", which spans 4
    // to 7.
    manager.MouseDown(10 + 4 + 5 * 6, 15, 2);
    manager.MouseUp(10 + 4 + 5 * 6, 15, 2);
    EXPECT_EQ(edit->mHilitePos, 4);
    EXPECT_EQ(edit->mCursorPos, 7);
}

TEST_F(EditWidgetTest, ClickingAtTheLeftOfAScrolledFieldScrollsBackToTheStart) {
    edit->Resize(10, 10, 40, 20);
    // Sixteen characters need 96 pixels in a field 40 wide, so typing scrolls it.
    Type("abcdefghijklmnop");
    ASSERT_GT(edit->mLeftPos, 0);
    manager.MouseDown(11, 15, 1);
    manager.MouseUp(11, 15, 1);
    EXPECT_EQ(edit->mCursorPos, 0);
    EXPECT_EQ(edit->mLeftPos, 0);
}

TEST_F(EditWidgetTest, AFieldNarrowerThanOneCharacterStopsScrolling) {
    // One character is wider than the whole field, so no scroll position can make it fit and the
    // scrolling has to stop by itself, here with the last character leftmost.
    kit_test::FixedFont huge(50);
    edit->SetFont(&huge);
    edit->Resize(10, 10, 20, 20);
    Type("abc"); // must return
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(edit->mLeftPos, 2);
}

TEST_F(EditWidgetTest, CaretBlinksWhileFocused) {
    EXPECT_TRUE(edit->mShowingCursor);
    // Calls the field directly, without the manager; 41 updates are enough to reach the hidden
    // half of the blink.
    for (int i = 0; i < 41; ++i)
        edit->Update();
    EXPECT_FALSE(edit->mShowingCursor);
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit->mShowingCursor);
}

} // namespace
