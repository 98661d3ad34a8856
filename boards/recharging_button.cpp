/*
 * Counts a recharge in seconds and enables its button when the time is full. updateRecharge adds
 * frame time while currentInterfaceBoardPlayable allows it; the other methods that change the
 * timer set it directly. The length in force is the override while above 0, otherwise the base
 * time, and completing, finishing or resetting drops the override.
 */
#include "boards/recharging_button.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"

namespace boards {

bool currentInterfaceBoardPlayable() {
    BaseApp* app = gameApp();
    // dynamic_cast turns null, or a board of another kind, into null, so a missing link ends in
    // false and the recharge waits.
    auto* board = app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
    InGameInterface* interface = board != nullptr ? board->inGameInterface() : nullptr;
    BaseBoard* interfaceBoard = interface != nullptr ? interface->interfaceBoard() : nullptr;
    return interfaceBoard != nullptr && interfaceBoard->isPlayable();
}

} // namespace boards

void BaseRechargingButton::setElapsed(float elapsed) {
    mElapsed = elapsed;
    if (elapsed < mRechargeTime) {
        mReady = false;
        onProgress();
    } else {
        // Finishing first lets onProgress see the full, ready state.
        finishRecharge();
        onProgress();
    }
}

void BaseRechargingButton::restart(float time, float elapsed) {
    if (time != 0) {
        mOverrideTime = -1;
        mRechargeTime = time;
        mElapsed = elapsed;
    }
    // The ready flag and the disabled state are left alone here; RechargeSkipButton::restart
    // adjusts them itself.
    onProgress();
}

void BaseRechargingButton::restartWithRemaining(float remaining) {
    const float left = mRechargeTime - mElapsed;
    // With a base time of 10, 4 elapsed and 3 remaining, left is 6, shown is 4 / 6 × 3 = 2 and the
    // override is 5. 2 of 5 is the same 40% as 4 of 10, with 3 s to go.
    const float shown = left > 0 ? mElapsed / left * remaining : 0.0f;
    mOverrideTime = remaining + shown;
    setElapsed(shown);
}

void BaseRechargingButton::finishRecharge() {
    mOverrideTime = -1;
    mElapsed = mRechargeTime;
    mReady = true;
    setButtonDisabled(false);
}

void BaseRechargingButton::resetRecharge() {
    mElapsed = 0;
    mOverrideTime = -1;
    if (mRechargeTime > 0) {
        setButtonDisabled(true);
        mReady = false;
    } else {
        setButtonDisabled(false);
        mReady = true;
    }
}

// Frame time (fraction × 0.01 s), so the recharge follows the game clock and stands still
// while updates do not run or the board is paused, locked or finishing.
void BaseRechargingButton::updateRecharge(float dt) {
    const float total = getEffectiveRechargeTime();
    if (!mActive) return;
    if (!boards::currentInterfaceBoardPlayable()) return;
    // A ready button stops here, so onRecharged does not run again on later updates.
    if (!(total > mElapsed) || mReady) return;
    mElapsed += dt;
    if (total <= mElapsed) {
        // The state is settled before onRecharged, which makes the manager re-check the mouse: the
        // button has to be enabled by then.
        setButtonDisabled(false);
        mOverrideTime = -1;
        mReady = true;
        onRecharged();
    } else {
        onProgress();
    }
}

Vec2f BaseRechargingButton::getBottomCentre() {
    if (mWidget == nullptr) return Vec2f(0, 0);
    const Kit::Point at = mWidget->GetAbsPos();
    return Vec2f(static_cast<float>(at.mX + static_cast<int>(static_cast<float>(mWidget->mWidth) * 0.5f)),
                 static_cast<float>(at.mY + mWidget->mHeight));
}

float BaseRechargingButton::getEffectiveRechargeTime() const {
    return mOverrideTime > 0 ? mOverrideTime : mRechargeTime;
}

void BaseRechargingButton::onRecharged() {
    if (mWidget != nullptr && mWidget->mWidgetManager != nullptr) mWidget->mWidgetManager->RehupMouse();
}

float BaseRechargingButton::progressFraction() const {
    const float total = getEffectiveRechargeTime();
    return total > 0 ? mElapsed / total : 1.0f;
}
