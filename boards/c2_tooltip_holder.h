#pragma once

// tb::C2ToolTipHolder: the game's tooltip holder. It shows a requested bubble after a delay,
// replaces a shown bubble at once, hides after a short delay, and sizes bubbles by their text
// measured in the tooltip font. Its owner calls updateTips every tick.

#include "boards/tooltip_holder.h"

#include <string>

namespace Kit {
class WidgetContainer;
}

namespace tb {

class C2ToolTipHolder : public ToolTipHolderTemplate<TbToolTipFrameDialog, TbTipArrowWidget> {
public:
    // Bubbles go into the parent, or into the application's widget manager without one.
    explicit C2ToolTipHolder(Kit::WidgetContainer* parent = nullptr);

    // hideSoon.
    void hideUnpinnedTips() override { hideSoon(); }
    // Only when enabled and not suppressed: with no tooltip shown a pending show is
    // cancelled, otherwise they go after the hide delay; the pending request is cleared.
    virtual void hideSoon();
    // No show pending; the tooltips go after `seconds`, or now for 0.
    virtual void scheduleHide(float seconds);
    // A hide in progress is done now; the pending request shows after `seconds`.
    virtual void scheduleShow(float seconds);
    // The unpinned tooltips go now; nothing pending.
    virtual void hideNow();
    // Asks for a bubble of the text at the anchor (see the delays above); the same text at the
    // same anchor as the pending request changes nothing.
    virtual void requestTip(const std::string& text, const Kit::Point& anchor, int maxWidth,
                            const std::string& side);
    // requestTip with a third of the screen as the widest text.
    virtual void requestTipDefaultWidth(const std::string& text, const Kit::Point& anchor,
                                        const std::string& side);

    // Runs the countdowns by dt seconds (only when enabled).
    void updateTips(float dt);
    [[nodiscard]] bool hasTips() const { return !mTips.empty(); }

    struct PendingRequest {
        std::string text;
        std::string arrowSide;
        int anchorX = -1;
        int anchorY = -1;
        int width = 0;
        int height = 0;
    };

    Kit::WidgetContainer* mParent;
    float mShowCountdown = -1;
    float mHideCountdown = -1;
    float mShowDelay = 1.0f;
    float mHideDelay = 0.3f;
    PendingRequest mPending;
    bool mEnabled = true;
    bool mSuppressed = false;

private:
    void showPending();
};

} // namespace tb
