#pragma once

// graphic::CompositeEffector: a set of effectors run on one graphic as one effector, a small
// scripted animation described in data. Its own window only decides when it is finished: the
// children are updated on every call whatever the composite's state, and when the composite
// finishes its graphic drops it with all its children. Clones start after a random delay
// drawn from the framework's generator.

#include "effects/effector.h"

#include <vector>

class XmlNode;

namespace graphic {

class CompositeEffector : public Effector {
public:
    // Window (0, 10, not forever), no children, no delay.
    CompositeEffector() : Effector(0, 10, false) {}

    // Also aims every child at the target.
    void setTarget(Graphic* target) override;
    // mElapsed += dt; the window rule for the composite itself; then every child's update
    // with dt, in list order.
    void update(float dt) override;
    // A composite with the same window and delay range and a clone of every child, reset (the
    // composite and its children at time 0 and active), its window moved later by a delay
    // d = RandFloat(max − min) + min of the framework's Mersenne Twister. Held once.
    [[nodiscard]] EffectorPtr clone() const override;

    // An anchor effector goes to the front of the list (so its start anchor is set before the
    // others apply their first values), any other to the back; then
    // end = start + max(0, the largest end among the children).
    void addChild(EffectorPtr child);
    // Replaces the children and the delay range by the chain described by the element: delay
    // minimum "timeout", maximum minimum + "timeoutrand", and one child per "Effect" element
    // in document order, chosen by its "name" (an unknown or missing name adds nothing).
    void buildChain(const XmlNode& node);

    std::vector<EffectorPtr> mEffectors;
    // mStart is the minimum delay, mEnd the maximum (seconds).
    Range mStartDelay;

private:
    void recomputeEnd();
};

} // namespace graphic
