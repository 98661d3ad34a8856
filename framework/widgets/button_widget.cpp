/*
 * Draws a push button and reports mouse activity to its listener by id. The mouse handlers call
 * the Widget version first, then mark the button dirty when its look may have changed and notify
 * the listener. Update moves the hover fade mOverAlpha one step per tick, and Draw turns that
 * value and the down, over and disabled flags into either image looks or a bevel. The flags
 * mIsDown and mIsOver are read here but never set.
 */
#include "framework/widgets/button_widget.h"

#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace Kit {

// The six rows follow the order of the colour roles, from COLOR_LABEL to COLOR_BKG. Label and
// highlight both start black, so hovering a button without a hover look asks for no repaint until
// one of them is changed.
ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener) {
    mHasAlpha = true;
    static constexpr int kColors[][3] = {
        {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
    };
    SetColors(kColors, 6);
}

// A cell with a width wins over the passed image and is cut from mButtonImage, so a look that has
// both shows the cell.
void ButtonWidget::DrawButtonImage(Graphics* g, const boost::intrusive_ptr<Image>& image, const Rect& cell,
                                   int x, int y) {
    if (cell.mWidth != 0)
        g->DrawImage(mButtonImage.get(), x, y, cell);
    else
        g->DrawImage(image.get(), x, y);
}

bool ButtonWidget::IsButtonDown() {
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::ReleaseImages() {
    mButtonImage.reset();
    mOverImage.reset();
    mDownImage.reset();
    mDisabledImage.reset();
}

// A font is made only when there is a label to draw. mInverted flips the pressed state, so an
// inverted button looks pressed at rest and released while held. A button with just a hover or
// disabled image still gets the bevel, since only the normal and pressed images are tested.
void ButtonWidget::Draw(Graphics* g) {
    if (mBtnNoDraw) return;
    if (mFont == nullptr && !mLabel.empty()) EnsureFont();
    const bool pressed = (mIsDown && mIsOver && !mDisabled) != mInverted;
    const Point label = LabelPosition();
    if (mButtonImage != nullptr || mDownImage != nullptr)
        DrawImageLooks(g, pressed, label);
    else
        DrawBevel(g, pressed, label);
}

void ButtonWidget::DrawImageLooks(Graphics* g, bool pressed, const Point& label) {
    if (pressed) {
        // The pressed look, or the hover or normal look shifted by a pixel.
        if (HaveButtonImage(mDownImage, mDownRect))
            DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
        else if (HaveButtonImage(mOverImage, mOverRect))
            DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
        else if (HaveButtonImage(mButtonImage, mNormalRect))
            DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
        DrawLabel(g, label.mX + 1, label.mY + 1, GetColor(COLOR_LABEL_HILITE));
        return;
    }
    // The order sets the priority: disabled look, running fade, plain hover, normal. A disabled
    // button without its own look falls through to the others.
    if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
        DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0 && HaveButtonImage(mOverImage, mOverRect)) {
        // Cross-fade: the normal look under the hover look at the fade's strength.
        if (HaveButtonImage(mButtonImage, mNormalRect) && mOverAlpha < 1)
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
        g->SetColorizeImages(true);
        // The fade becomes the alpha of a white tint: 0.5 gives 127, 1 gives 255. Colorizing is
        // switched off again afterwards so that later images are not tinted.
        g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        g->SetColorizeImages(false);
    } else if ((mIsOver || mIsDown) && HaveButtonImage(mOverImage, mOverRect)) {
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
    } else if (HaveButtonImage(mButtonImage, mNormalRect)) {
        DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
    }
    DrawLabel(g, label.mX, label.mY, GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
}

void ButtonWidget::DrawBevel(Graphics* g, bool pressed, const Point& label) {
    if (!mFrameNoDraw) {
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(0, 0, mWidth, mHeight);
        // Released: light top-left, dark bottom-right with a middle inner edge; pressed: the
        // light and dark edges swap and the middle edge moves inside the top-left.
        const Color& topLeft = GetColor(pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
        const Color& bottomRight = GetColor(pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
        g->SetColor(topLeft);
        g->FillRect(0, 0, mWidth - 1, 1);
        g->FillRect(0, 0, 1, mHeight - 1);
        g->SetColor(bottomRight);
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
        if (pressed) {
            g->FillRect(1, 1, mWidth - 3, 1);
            g->FillRect(1, 1, 1, mHeight - 3);
        } else {
            g->FillRect(1, mHeight - 2, mWidth - 2, 1);
            g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
        }
    }
    const Color& color = GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
    if (pressed)
        DrawLabel(g, label.mX + 1, label.mY + 1, color);
    else
        DrawLabel(g, label.mX, label.mY, color);
}

void ButtonWidget::SetDisabled(bool disabled) {
    Widget::SetDisabled(disabled);
    if (HaveButtonImage(mDisabledImage, mDisabledRect)) MarkDirty();
}

void ButtonWidget::MouseEnter() {
    Widget::MouseEnter();
    // Without fade-in, a value left from an unfinished fade-out would hold the hover look at
    // partial strength, because Update would not raise it. At 0, Draw takes the plain hover branch
    // instead.
    if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0) mOverAlpha = 0;
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
        !(GetColor(COLOR_LABEL) == GetColor(COLOR_LABEL_HILITE)))
        MarkDirty();
    if (mButtonListener != nullptr) mButtonListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave() {
    Widget::MouseLeave();
    if (mOverAlphaSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mOverAlphaSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // a button without fade-in still fades out from full
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
        !(GetColor(COLOR_LABEL) == GetColor(COLOR_LABEL_HILITE)))
        MarkDirty();
    if (mButtonListener != nullptr) mButtonListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y) {
    Widget::MouseMove(x, y);
    if (mButtonListener != nullptr) mButtonListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseDown(x, y, buttonIndex, clickCount);
    if (mButtonListener != nullptr) mButtonListener->ButtonPress(mId, clickCount);
    SetAppCursor(CURSOR_PRESSED);
    MarkDirty();
}

void ButtonWidget::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseUp(x, y, buttonIndex, clickCount);
    SetAppCursor(CURSOR_POINTER);
    // Released over the button, in an active window.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus && mButtonListener != nullptr)
        mButtonListener->ButtonDepress(mId);
    MarkDirty();
}

void ButtonWidget::Update() {
    Widget::Update();
    if (mIsDown && mIsOver && mButtonListener != nullptr) mButtonListener->ButtonDownTick(mId);
    // With a fade-out speed of 0.25 the hover look goes 1, 0.75, 0.5, 0.25, 0 over four ticks, and
    // max and min keep the value within 0 to 1. While the button is held with the cursor outside,
    // neither branch runs and the fade waits.
    if (!mIsDown && !mIsOver && mOverAlpha > 0) {
        mOverAlpha = mOverAlphaSpeed > 0 ? std::max(0.0, mOverAlpha - mOverAlphaSpeed) : 0;
        MarkDirty();
    } else if (mIsOver && mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
        mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
        MarkDirty();
    }
}

} // namespace Kit
