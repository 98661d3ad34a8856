/*
 * Builds a panel with up to two buttons, lets the user drag it and collects the answer. The
 * buttons are separate widgets in the same manager, so the dialog adds, removes, orders and places
 * them alongside itself. A button release comes back through ButtonDepress, which stores the
 * result and tells the dialog listener. WaitForResult keeps the application stepping until that
 * result appears.
 */
#include "framework/widgets/dialog.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/dialog_listener.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <array>

namespace Kit {

namespace {

// How far the panel may be pulled past an edge of the screen, and how close to its own edge
// the grab point may be.
constexpr int kDragMargin = 8;

// One table for the whole process: a dialog made without a button image turns its button
// label colours black, and every dialog made afterwards starts from the changed table.
std::array<Color, Dialog::NUM_COLORS>& StockColors() {
    static std::array<Color, Dialog::NUM_COLORS> colors = {
        Color(255, 255, 255), Color(255, 255, 0), Color(255, 255, 255), Color(255, 255, 255),
        Color(255, 255, 255), Color(80, 80, 80),  Color(255, 255, 255),
    };
    return colors;
}

} // namespace

// An index outside the table, including a negative one, throws std::out_of_range.
Color Dialog::StockColor(int index) {
    return StockColors().at(static_cast<std::size_t>(index));
}

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
               const std::string& header, const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(gAppBase), mComponentImage(componentImage), mDialogHeader(header),
      mDialogFooter(footer), mDialogLines(lines), mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24), mId(id),
      mIsModal(isModal) {
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;

    // The dialog passes itself as the button's listener, which is how presses reach ButtonPress
    // and ButtonDepress below.
    auto makeButton = [&](int buttonId, const std::string& label) {
        auto button = std::make_unique<DialogButton>(buttonId, buttonComponentImage, this);
        button->mLabel = label;
        return button;
    };
    switch (buttonMode) {
    case BUTTONS_YES_NO:
        mYesButton = makeButton(ID_YES, "YES");
        mNoButton = makeButton(ID_NO, "NO");
        break;
    case BUTTONS_OK_CANCEL:
        mYesButton = makeButton(ID_OK, "OK");
        mNoButton = makeButton(ID_CANCEL, "CANCEL");
        break;
    // The footer text becomes the label of a single button, which Resize stretches over the whole
    // inner width. In the default case there is no button at all, which is why the other methods
    // test both pointers.
    case BUTTONS_FOOTER:
        mYesButton = makeButton(ID_FOOTER, footer);
        break;
    default:
        break;
    }

    auto& stock = StockColors();
    if (buttonComponentImage == nullptr) {
        stock[COLOR_BUTTON_TEXT] = Color::Black;
        stock[COLOR_BUTTON_TEXT_HILITE] = Color::Black;
    }
    // Through SetColor, so the button label colours reach the buttons.
    mColors.clear();
    // This has to run after the buttons exist and after the stock table was adjusted, or the
    // buttons would miss their label colours.
    for (int i = 0; i < NUM_COLORS; ++i)
        SetColor(i, stock[static_cast<std::size_t>(i)]);
}

void Dialog::SetColor(int index, const Color& color) {
    Widget::SetColor(index, color);
    const int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                            : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                                : -1;
    if (buttonIndex < 0) return;
    if (mYesButton) mYesButton->SetColor(buttonIndex, color);
    if (mNoButton) mNoButton->SetColor(buttonIndex, color);
}

void Dialog::AddedToManager(WidgetManager* manager) {
    Widget::AddedToManager(manager);
    if (mYesButton) manager->AddWidget(mYesButton.get());
    if (mNoButton) manager->AddWidget(mNoButton.get());
}

// Takes the buttons out together with the panel, so they do not stay in the manager without their
// dialog.
void Dialog::RemovedFromManager(WidgetManager* manager) {
    Widget::RemovedFromManager(manager);
    if (mYesButton) manager->RemoveWidget(mYesButton.get());
    if (mNoButton) manager->RemoveWidget(mNoButton.get());
}

// When the panel changes its place in the order, the buttons are put in front of it again;
// otherwise it could cover them.
void Dialog::OrderInManagerChanged() {
    if (mWidgetManager == nullptr) return;
    if (mYesButton) mWidgetManager->PutInFront(mYesButton.get(), this);
    if (mNoButton) mWidgetManager->PutInFront(mNoButton.get(), this);
}

void Dialog::Draw(Graphics* g) {
    if (mComponentImage != nullptr) {
        g->DrawImageBox(Rect(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                             mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                             mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom),
                        mComponentImage);
    } else {
        // A plain panel with an outline and a shadow to the right and below.
        g->SetColor(GetColor(COLOR_OUTLINE, StockColor(COLOR_OUTLINE)));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColor(COLOR_BKG, StockColor(COLOR_BKG)));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->SetColor(Color(0, 0, 0, 128));
        // The two shadow strips meet without overlapping, so the half-transparent black is not
        // applied twice. For a 200 by 100 dialog the right strip covers rows 24 to 87 and the
        // bottom strip starts at row 88.
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }
    DrawText(g);
}

int Dialog::TextWidth() const {
    return mWidth - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
           mBackgroundInsets.mRight - 4;
}

void Dialog::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    if (!mYesButton) return;
    // In the manager's coordinates: the buttons are the dialog's neighbours, not its children.
    const int innerWidth = mWidth - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
                           mBackgroundInsets.mRight;
    // Despite its name this is the top edge of the buttons, one button height above the bottom
    // insets.
    const int bottom = mY + mHeight - mContentInsets.mBottom - mBackgroundInsets.mBottom - mButtonHeight;
    if (mNoButton) {
        // With an inner width of 300, side padding 10 and spacing 8, each button is (300 - 20 - 8)
        // / 2 = 136 wide and the second starts 144 to the right of the first. An odd pixel is
        // dropped by the division.
        const int buttonWidth = (innerWidth - 2 * mButtonSidePadding - mButtonHorzSpacing) / 2;
        const int yesX = mX + PanelLeft() + mButtonSidePadding;
        mYesButton->Resize(yesX, bottom, buttonWidth, mButtonHeight);
        mNoButton->Resize(yesX + buttonWidth + mButtonHorzSpacing, bottom, buttonWidth, mButtonHeight);
    } else {
        mYesButton->Resize(mX + PanelLeft(), bottom, innerWidth, mButtonHeight);
    }
}

void Dialog::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    // Any single click grabs the panel; double clicks do not.
    if (clickCount != 1) return;
    SetAppCursor(CURSOR_DRAGGING);
    mDragging = true;
    // The grab point is kept in the dialog's own coordinates, which MouseDrag relies on.
    mDragMouseX = x;
    mDragMouseY = y;
}

void Dialog::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    if (!mDragging) return;
    SetAppCursor(CURSOR_POINTER);
    mDragging = false;
}

void Dialog::MouseDrag(int x, int y) {
    if (!mDragging || mWidgetManager == nullptr) return;
    const int screenWidth = mWidgetManager->mWidth;
    const int screenHeight = mWidgetManager->mHeight;
    // The panel moves by the distance between the cursor and the grab point. A panel 300 wide on a
    // screen 800 wide can go from -8 to 508.
    int newX = mX + x - mDragMouseX;
    if (newX < -kDragMargin)
        newX = -kDragMargin;
    else if (newX + mWidth > screenWidth + kDragMargin)
        newX = screenWidth - mWidth + kDragMargin;
    int newY = mY + y - mDragMouseY;
    if (newY < -kDragMargin)
        newY = -kDragMargin;
    else if (newY + mHeight > screenHeight + kDragMargin)
        newY = screenHeight - mHeight + kDragMargin;

    // The grab point follows the clamped position and stays inside the panel.
    mDragMouseX = x + mX - newX;
    // Old position plus cursor minus new position gives the cursor's place in the moved panel.
    // Without clamping that is the old grab point; if a panel at 0 grabbed at 50 is pulled to
    // cursor 30, it stops at -8 and the grab point becomes 38.
    mDragMouseY = y + mY - newY;
    if (mDragMouseX < kDragMargin)
        mDragMouseX = kDragMargin;
    else if (mDragMouseX > mWidth - kDragMargin - 1)
        mDragMouseX = mWidth - kDragMargin - 1;
    if (mDragMouseY < kDragMargin)
        mDragMouseY = kDragMargin;
    else if (mDragMouseY > mHeight - kDragMargin - 1)
        mDragMouseY = mHeight - kDragMargin - 1;
    // The move comes last because the grab point sums need mX and mY from before it.
    Move(newX, newY);
}

void Dialog::ButtonPress(int id) {
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id) {
    if (id != ID_YES && id != ID_NO) return;
    // Stored before the listener is called, so the listener can already read it, and nothing of
    // the dialog is touched after that call.
    mResult = id;
    if (mDialogListener != nullptr) mDialogListener->DialogButtonDepress(mId, id);
}

// Returns the current result at once when there is no application. Otherwise the loop also ends
// when the application step returns false or the dialog has left its manager, and the result may
// then still be kNoResult. The dialog object must outlive each step, since its members are read
// right after it.
int Dialog::WaitForResult(bool autoKill) {
    if (gAppBase == nullptr) return mResult;
    bool updated = false;
    while (gAppBase->UpdateAppStep(updated) && mWidgetManager != nullptr && mResult == kNoResult) {
    }
    // Read before the kill: killing sets an unset result to 0.
    const int result = mResult;
    if (autoKill) gAppBase->KillDialog(mId);
    return result;
}

} // namespace Kit
