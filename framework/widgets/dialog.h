#pragma once

// Kit::Dialog: the framework's message box, a draggable panel with a header line, word-wrapped
// text, a footer line and up to two buttons (yes/no, ok/cancel, or one button labelled with
// the footer). It reports its buttons to a Kit::DialogListener, normally the application,
// which keeps dialogs by id, shows them, makes them modal and closes them.
//
// The buttons are not children of the dialog: they join the manager next to it, in front.

#include "base/geometry.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"

#include <climits>
#include <memory>
#include <string>

namespace Kit {

class DialogButton;
class DialogListener;
class Font;

class Dialog : public Widget, public ButtonListener {
public:
    // Button modes.
    enum { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    // Button ids.
    enum { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001, ID_FOOTER = 1000 };
    // Colour roles.
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
        NUM_COLORS = 7,
    };
    // The result before any button was released.
    static constexpr int kNoResult = INT_MAX;

    // The component image (the panel's nine-patch) and the button image belong to the caller;
    // either may be null.
    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
           const std::string& header, const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    void SetColor(int index, const Color& color) override;
    using Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void MouseDrag(int x, int y) override;

    virtual void SetButtonFont(Font* font);
    // The dialog keeps duplicates of the fonts.
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    [[nodiscard]] virtual int GetPreferredHeight(int width);
    [[nodiscard]] virtual bool IsModal() { return mIsModal; }
    // Runs the application's message steps until a button is released, the dialog leaves the
    // manager or the application stops; the result (kNoResult when none was released).
    virtual int WaitForResult(bool autoKill = true);

    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    // The process-wide stock colours that every new dialog starts with.
    [[nodiscard]] static Color StockColor(int index);

    DialogListener* mDialogListener;
    Image* mComponentImage;
    std::unique_ptr<DialogButton> mYesButton;
    std::unique_ptr<DialogButton> mNoButton;
    std::string mDialogHeader;
    std::string mDialogFooter;
    std::string mDialogLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr; // owned
    Font* mLinesFont = nullptr;  // owned
    int mTextAlign = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    Insets mBackgroundInsets;
    Insets mContentInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;
    int mDragMouseY = 0;
    int mId;
    bool mIsModal;
    int mResult = kNoResult;
    int mButtonHorzSpacing = 8;
    int mButtonSidePadding = 0;

private:
    // Both fonts exist before anything is measured or drawn.
    void EnsureFonts();
    // Header, lines and footer (everything of Draw but the panel).
    void DrawText(Graphics* g);
    [[nodiscard]] int PanelLeft() const { return mBackgroundInsets.mLeft + mContentInsets.mLeft; }
    // Width of the text between the insets.
    [[nodiscard]] int TextWidth() const;
};

} // namespace Kit
