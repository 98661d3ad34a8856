#pragma once

// tb::TbMessageShower: the game's message shower. A message about an object appears as a
// tooltip bubble pointing at it (after the holder's delay); a message with nothing to point at
// appears in the small-hint band. Every new request first clears what is shown, so asking for
// the message already on screen takes it away. A timed message goes when its time is up.
// Bubbles take no clicks: they pass through to the scene.
//
// The small-hint container of the in-game interface makes one when it loads its "SmallHints"
// element; the scene interface uses it as its message shower.

#include "boards/c2_tooltip_holder.h"
#include "boards/small_hint_shower.h"

#include <string>

struct SmallHintRequest;
class XmlNode;

namespace tb {

class TbMessageShower : public TbSmallHintShower, public C2ToolTipHolder {
public:
    TbMessageShower();
    ~TbMessageShower() override;

    // --- the small-hint part -----------------------------------------------------------------
    // target = object; a null object also makes the holder hide soon.
    void setTarget(ispy::Object* object) override;
    // The band exists and is not hidden.
    [[nodiscard]] bool isShowingHint() const override;
    // A timed request for the default hang time: a bubble for an object, a small hint without.
    void showMessage(ispy::Object* object, const std::string& text) override;
    using SmallHintShower::showMessage;
    // The pointer left the object: when it is the target and no timed message runs, no target
    // and the band goes away.
    void objectGone(ispy::Object* object) override;
    // The band, the holder's countdowns, then the timed message's countdown.
    void update(float dt) override;
    // Nothing shown, nothing pending, no target, no timed message.
    void reset() override;
    // The band's element; its "tooltip" child, when there is one, is the holder's look; the
    // default hang time becomes the loaded "hangTime".
    void load(const XmlNode& element) override;
    // The band starts going away, the bubbles go now, no timed message, no target.
    void hideMessage() override;
    // Shows the request (see the .cpp for the steps).
    virtual void showRequest(const SmallHintRequest& request);

    // --- the holder part ---------------------------------------------------------------------
    // A hide-now through the holder is a full reset.
    void hideNow() override;
    // The newest bubble's frame and arrow take no mouse hits and never want the focus.
    void onTipShown() override;

    // Seconds left of a timed message; −1 or below: none runs.
    float mMessageCountdown = 0;
    // The hang time of messages without a time of their own (seconds).
    float mDefaultHangTime = 7.0f;
};

} // namespace tb
