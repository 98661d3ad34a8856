/*
 * Paints the button in one of three ways. Without an image the base class draws it, with an empty
 * mNormalRect the whole image fills the box, and otherwise a cell is picked by state, disabled
 * before pressed before hovered. The label follows on top.
 */
#include "framework/widgets/dialog_button.h"

#include "render/graphics/graphics.h"

namespace Kit {

DialogButton::DialogButton(int id, Image* componentImage, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage) {
    mDoFinger = true;
    // Label, hovered label, then the four colours of the bevelled look without an image.
    static constexpr int kColors[][3] = {
        {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
    };
    SetColors(kColors, 6);
}

void DialogButton::Draw(Graphics* g) {
    if (mBtnNoDraw) return;
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    // A button without a label needs no font, so none is requested for it.
    if (mFont == nullptr && !mLabel.empty()) EnsureFont();
    const bool pressed = IsButtonDown();
    const Rect box(0, 0, mWidth, mHeight);
    if (mNormalRect.mWidth != 0) {
        // Cells of the image; pressed, only the label moves.
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBox(box, mDisabledRect, mComponentImage);
        } else if (pressed) {
            g->DrawImageBox(box, mDownRect, mComponentImage);
        } else if (mOverAlpha > 0) {
            // Cross-fade: at mOverAlpha 0.25 the normal cell is drawn first and the hover cell
            // over it with alpha 63; at 1 the hover cell is drawn alone.
            if (mOverAlpha < 1) g->DrawImageBox(box, mNormalRect, mComponentImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
            g->DrawImageBox(box, mOverRect, mComponentImage);
            g->SetColorizeImages(false);
        } else if (mIsOver) {
            g->DrawImageBox(box, mOverRect, mComponentImage);
        } else {
            g->DrawImageBox(box, mNormalRect, mComponentImage);
        }
        if (pressed) g->Translate(mTranslateX, mTranslateY);
    } else {
        // The whole image; pressed, the whole button moves.
        if (pressed) g->Translate(mTranslateX, mTranslateY);
        g->DrawImageBox(box, mComponentImage);
    }
    DrawCenteredLabel(g);
    // The offset is taken back because g belongs to the caller.
    if (pressed) g->Translate(-mTranslateX, -mTranslateY);
}

} // namespace Kit
