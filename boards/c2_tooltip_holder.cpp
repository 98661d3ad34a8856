/*
 * Decides when a bubble appears and goes, by means of two countdowns in which a negative value
 * means idle. Requests fill mPending and start the show countdown; updateTips runs both countdowns
 * down and shows the pending bubble or hides the current ones when one expires.
 */
#include "boards/c2_tooltip_holder.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace tb {

C2ToolTipHolder::C2ToolTipHolder(Kit::WidgetContainer* parent)
    : mParent(parent != nullptr ? parent
                                : (Kit::gAppBase != nullptr ? Kit::gAppBase->GetWidgetManager() : nullptr)) {
    mBounds = Kit::Rect(0, 80, boards::screenWidth(), boards::screenHeight() - 80);
}

void C2ToolTipHolder::hideSoon() {
    if (!mEnabled || mSuppressed) return;
    if (mTips.empty())
        mShowCountdown = -1;
    else
        scheduleHide(mHideDelay);
    mPending = PendingRequest();
}

void C2ToolTipHolder::scheduleHide(float seconds) {
    mShowCountdown = -1;
    if (seconds != 0)
        mHideCountdown = seconds;
    else
        hideNow();
}

void C2ToolTipHolder::scheduleShow(float seconds) {
    // hideNow also clears mPending, which is why requestTip fills the request only after this
    // call.
    if (mHideCountdown >= 0) hideNow();
    mShowCountdown = seconds;
}

void C2ToolTipHolder::hideNow() {
    hideAllTips(false);
    mShowCountdown = -1;
    mHideCountdown = -1;
    mPending = PendingRequest();
}

void C2ToolTipHolder::requestTip(const std::string& text, const Kit::Point& anchor, int maxWidth,
                                 const std::string& side) {
    if (!mEnabled || mSuppressed) return;
    // showPending leaves mPending filled, so repeated requests stay ignored while the bubble is
    // up, until a hide clears it.
    if (anchor.mX == mPending.anchorX && anchor.mY == mPending.anchorY && text == mPending.text) return;
    float delay = 0;
    if (mTips.empty()) {
        // With no bubble and no hide running the wait is mShowDelay, 1 second by default. If a
        // bubble is up, the delay stays 0 and the new one replaces it within this call.
        delay = mHideCountdown > 0 ? 0.0f : mShowDelay;
    } else {
        hideNow();
    }
    scheduleShow(delay);

    int width = 0;
    int height = 0;
    if (Kit::ImageFont* font = boards::tooltipFont(); font != nullptr) {
        Kit::Graphics g;
        g.SetFont(font);
        int widest = 0;
        height = g.GetWordWrappedHeight(maxWidth > 0 ? maxWidth : 1, text, -1, &widest);
        width = widest;
    }
    mPending.text = text;
    mPending.arrowSide = side;
    mPending.anchorX = anchor.mX;
    mPending.anchorY = anchor.mY;
    mPending.width = width + 100;
    mPending.height = height + 50;
    if (mShowCountdown == 0) {
        showPending();
        mShowCountdown = -1;
    }
}

void C2ToolTipHolder::requestTipDefaultWidth(const std::string& text, const Kit::Point& anchor,
                                             const std::string& side) {
    requestTip(text, anchor, boards::screenWidth() / 3, side);
}

void C2ToolTipHolder::updateTips(float dt) {
    if (!mEnabled) return;
    // The hide runs first, and its hideNow resets the show countdown too, so an expiring hide also
    // cancels a waiting show.
    if (mHideCountdown >= 0) {
        mHideCountdown -= dt;
        if (mHideCountdown < 0) hideNow();
    }
    if (mShowCountdown >= 0) {
        mShowCountdown -= dt;
        if (mShowCountdown <= 0) {
            showPending();
            mShowCountdown = -1;
        }
    }
}

void C2ToolTipHolder::showPending() {
    showTip(mPending.width, mPending.height, mPending.anchorX, mPending.anchorY, mPending.arrowSide,
            mPending.text, mParent, false, nullptr, 0);
}

} // namespace tb
