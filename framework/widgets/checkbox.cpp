/*
 * Keeps a checked flag, draws it and reports changes to a listener. A mouse press and SetChecked
 * both store the new state first, then call the listener, then mark the widget dirty, so a
 * listener that asks IsChecked gets the new value.
 */
#include "framework/widgets/checkbox.h"

#include "render/graphics/graphics.h"

namespace Kit {

Checkbox::Checkbox(Image* uncheckedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage) {
    mDoFinger = true;
}

// The listener is told even when the value stays the same; pass false for tellListener to set the
// state silently.
void Checkbox::SetChecked(bool checked, bool tellListener) {
    mChecked = checked;
    if (tellListener && mListener != nullptr) mListener->CheckboxToggled(mId, mChecked);
    MarkDirty();
}

// A width in mCheckedRect selects the sheet, even if a checked image is set too. In the plain box,
// a 20 by 20 widget has a one-pixel outline, a fill over 1 to 18 and a cross between those
// corners.
void Checkbox::Draw(Graphics* g) {
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mBkgColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 2, 1, 1, mHeight - 2);
        }
    }
    // One image without cells: nothing until the owner sets the other image or the cells.
}

void Checkbox::ShowFinger(bool on) {
    Widget::ShowFinger(on);
    SetAppCursor(on ? CURSOR_HAND : CURSOR_POINTER);
}

void Checkbox::MouseEnter() {
    Widget::MouseEnter();
    SetAppCursor(CURSOR_HAND);
}

void Checkbox::MouseLeave() {
    Widget::MouseLeave();
    SetAppCursor(CURSOR_POINTER);
}

void Checkbox::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseDown(x, y, buttonIndex, clickCount);
    SetAppCursor(CURSOR_PRESSED);
    // The toggle happens on the press, not the release, and does not go through SetChecked, so an
    // override of that method is not called here.
    mChecked = !mChecked;
    if (mListener != nullptr) mListener->CheckboxToggled(mId, mChecked);
    MarkDirty();
}

void Checkbox::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseUp(x, y, buttonIndex, clickCount);
    SetAppCursor(CURSOR_HAND);
    MarkDirty();
}

} // namespace Kit
