/*
 * Drives an effect through its time window and supplies the progress from which a value can be
 * computed. update advances the clock, and process decides which of the hooks onStart, apply and
 * onFinish run; derived classes fill those in.
 */
#include "effects/effector.h"

#include "game/xml_node.h"

namespace graphic {

void Effector::update(float dt) {
    mElapsed += dt;
    process();
}

void Effector::process() {
    if (!mActive) return;
    if (!mTimeRange.mForever) {
        const bool inside = mTimeRange.mStart <= mElapsed && mElapsed < mTimeRange.mEnd;
        if (!inside) {
            if (mElapsed < mTimeRange.mEnd) return; // still before the window
            // At or past the end: write the end value exactly, then finish.
            mElapsed = mTimeRange.mEnd;
            // With the time pulled back from, say, 2.03 to an end of 2, linearProgress gives
            // exactly 1 here.
            apply();
            mActive = false;
            mStarted = false;
            onFinish();
            return;
        }
    }
    if (!mStarted) {
        mStarted = true;
        onStart();
    }
    apply();
}

Effector::Range Effector::rangeFromXml(const XmlNode& node) {
    return Range{node.getFloat("start"), node.getFloat("end"), false};
}

float Effector::linearProgress() const {
    const float span = mTimeRange.mEnd - mTimeRange.mStart;
    // The comparison guards the division, so a window of zero length counts as complete instead of
    // dividing by 0.
    return mTimeRange.mEnd > mTimeRange.mStart ? (mElapsed - mTimeRange.mStart) / span : 1.0f;
}

float EffectorWithTimeModifier::progress() const {
    const float p = linearProgress();
    return mModifier ? mModifier->apply(p) : p;
}

FloatPair readScalePair(const XmlNode& node, const std::string& name) {
    const std::string xName = name + "_x";
    const std::string yName = name + "_y";
    if (node.hasAttribute(xName) || node.hasAttribute(yName))
        return FloatPair{node.getFloat(xName), node.getFloat(yName)};
    const float both = node.getFloat(name);
    return FloatPair{both, both};
}

} // namespace graphic
