#pragma once

// BaseRechargingButton: the recharge timer mixed into the in-game interface's hint and skip
// buttons. It counts frame time while the current board is playable, keeps the button
// disabled while it recharges and enables it once the time is full. Times are in seconds.

#include "game/vectors.h"

namespace Kit {
class Widget;
}

class BaseRechargingButton {
public:
    // The widget the timer belongs to (its position, size and manager).
    explicit BaseRechargingButton(Kit::Widget* widget) : mWidget(widget) {}
    BaseRechargingButton(const BaseRechargingButton&) = delete;
    BaseRechargingButton& operator=(const BaseRechargingButton&) = delete;
    virtual ~BaseRechargingButton() = default;

    [[nodiscard]] virtual float getElapsed() const { return mElapsed; }
    // Below the base time (the override is not consulted): not ready; otherwise the recharge
    // is finished. Either way the progress is shown.
    virtual void setElapsed(float elapsed);
    // A time of 0 keeps the times as they are and only shows the progress; otherwise the
    // override goes and the base time and elapsed time are the given ones.
    virtual void restart(float time, float elapsed);
    virtual void setRechargeTime(float time) { mRechargeTime = time; }
    [[nodiscard]] virtual float getRechargeTime() const { return mRechargeTime; }
    [[nodiscard]] virtual bool isReady() const { return mReady; }
    // Leaves exactly `remaining` seconds to run while keeping the shown fraction: with e the
    // elapsed and T the base time, g = e / (T − e) × remaining, the override becomes
    // remaining + g and the elapsed g. When T − e is 0 or less (a base time of 0, a full
    // recharge) g is 0, so the call never divides by zero.
    virtual void restartWithRemaining(float remaining);
    // Override off, elapsed = base time, ready, enabled.
    virtual void finishRecharge();
    // Elapsed 0, override off; a base time above 0 disables and un-readies, else ready and
    // enabled.
    virtual void resetRecharge();
    // Adds frame time (see recharging_button.cpp for the conditions).
    virtual void updateRecharge(float dt);
    virtual void setButtonDisabled(bool disabled) = 0;
    // The middle of the button's bottom edge on the screen.
    [[nodiscard]] virtual Vec2f getBottomCentre();
    // The override while above 0, else the base time.
    [[nodiscard]] virtual float getEffectiveRechargeTime() const;
    // The manager re-checks the widget under the mouse, so a button that became enabled
    // under a resting cursor gets its hover at once.
    virtual void onRecharged();
    virtual void onProgress() {}

    // elapsed / effective time; a non-positive effective time counts as full (1), so no
    // caller divides by zero.
    [[nodiscard]] float progressFraction() const;

    float mRechargeTime = 0;
    float mElapsed = 0;
    float mOverrideTime = -1;
    bool mReady = false;
    bool mActive = true; // false freezes the recharge

protected:
    Kit::Widget* mWidget;
};

namespace boards {

// The recharge's gate: the application's current board carries an in-game interface and that
// interface's board reports playable (not paused, interaction allowed, no level-finished
// effect).
[[nodiscard]] bool currentInterfaceBoardPlayable();

} // namespace boards
