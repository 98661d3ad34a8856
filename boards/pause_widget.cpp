/*
 * Fades a black overlay in slowly and out five times faster, one step per update, with mShown
 * deciding whether anything is drawn.
 */
#include "boards/pause_widget.h"

#include "game/xml_document.h"
#include "render/graphics/graphics.h"

#include <algorithm>

PauseWidget::PauseWidget(LevelButtonsHandler* owner) : mOwner(owner) {
    mHasTransparencies = true;
    const XmlDocument doc(kFilePath);
    // Without the file or its "Pause" the alphas stay 0, so a shown overlay remains clear.
    if (!doc.isLoaded() || !doc.hasChild("Pause")) return;
    mOtherAlpha = doc.child("Other").getInt("alpha");
    mPauseAlpha = doc.child("Pause").getInt("alpha");
    mTargetAlpha = mOtherAlpha;
}

void PauseWidget::Update() {
    Kit::Widget::Update();
    if (!mShown) return;
    if (!mFadingOut) {
        if (mOverlayAlpha < mTargetAlpha)
            mOverlayAlpha = std::min(mOverlayAlpha + 1, std::min(mTargetAlpha, 255));
    } else {
        // From 128, 25 updates leave 3 and the 26th is held at 0, which hides the overlay.
        mOverlayAlpha = std::max(mOverlayAlpha - 5, 0);
        if (mOverlayAlpha < 1) {
            mShown = false;
            mFadingOut = false;
            Resize(0, 0, 0, 0);
        }
    }
    MarkDirty();
}

void PauseWidget::Draw(Kit::Graphics* g) {
    if (!mShown) return;
    g->SetColor(Kit::Color(0, 0, 0, mOverlayAlpha));
    g->FillRect(0, 0, mWidth, mHeight);
}
