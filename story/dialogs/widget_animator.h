#pragma once

// WidgetAnimator: a small state word that drives widget transitions by flags. The current flags
// sit in the low byte and the target flags in the third byte; setting a flag changes only the
// target, and each update hands both to `transition`, which starts or ends whatever the changed
// flags stand for and answers the flags now current. The dialog player's flag 0x20 is its
// voice-volume panel.

class WidgetAnimator {
public:
    virtual ~WidgetAnimator() = default;
    // Sets or clears bit << 16 in the state word (the target).
    virtual void setFlag(int bit, bool on) {
        if (on)
            mAnimatorState |= bit << 16;
        else
            mAnimatorState &= ~(bit << 16);
    }
    // Answers the flags that are current after the transition.
    [[nodiscard]] virtual int transition(int current, int target) = 0;
    // Calls transition when current and target differ and stores the current flags it answers.
    virtual void update() {
        const int current = currentFlags();
        const int target = targetFlags();
        if (current == target) return;
        mAnimatorState = (mAnimatorState & ~0xFF) | (transition(current, target) & 0xFF);
    }

    [[nodiscard]] int currentFlags() const { return mAnimatorState & 0xFF; }
    [[nodiscard]] int targetFlags() const { return (mAnimatorState >> 16) & 0xFF; }

    int mAnimatorState = 0;
};
