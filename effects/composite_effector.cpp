/*
 * Builds chains of effectors from XML, runs them against one graphic and makes reset copies of
 * them. buildChain hands each Effect element to effectorFromXml, and addChild places the result
 * and refreshes the end time. The composite and its children each keep their own elapsed time and
 * are fed the same dt, so a child's window is measured on the child's own clock. buildChain only
 * stores the delay range; clone is what draws a delay from it.
 */
#include "effects/composite_effector.h"

#include "base/mersenne_twister.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/natural_cubic_spline.h"
#include "effects/particle_effector.h"
#include "game/xml_node.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace graphic {

namespace {

// Degrees to radians as value × 3.1415927 / 180, in that order (single precision).
float toRadians(float degrees) {
    return degrees * 3.1415927f / 180.0f;
}

// Spline points come from data: truncated toward zero, held to the int range (a value that is
// not a number reads 0) so the conversion is always defined.
int truncateToInt(float value) {
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so a value that passes this test cannot overflow
    // an int upward; 3e9 becomes INT_MAX.
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

im::NaturalCubicSpline splineFromPoints(const XmlNode& effect) {
    im::NaturalCubicSpline spline;
    for (XmlNode point = effect.child("Point"); point.isValid(); point.next())
        spline.addPoint(truncateToInt(point.getFloat("x")), truncateToInt(point.getFloat("y")), true, true);
    return spline;
}

// One "Effect" element; none for a name that is not one of the chain's entries.
EffectorPtr effectorFromXml(const XmlNode& effect) {
    const std::string name = effect.getString("name");
    const Effector::Range window = Effector::rangeFromXml(effect);
    const float start = window.mStart;
    const float end = window.mEnd;
    if (name == "animation")
        return EffectorPtr(
            new AnimationEffector(start, end, false, effect.getFloat("fps"), effect.getInt("start_frame")));
    if (name == "move")
        return EffectorPtr(new RelativeMoveEffector(start, end, false, modifierFromXml(effect),
                                                    toVec2f(readScalePair(effect, "src")),
                                                    toVec2f(readScalePair(effect, "dst"))));
    if (name == "move_abs")
        return EffectorPtr(new MoveEffector(start, end, false, toVec2f(readScalePair(effect, "src")),
                                            toVec2f(readScalePair(effect, "dst")), modifierFromXml(effect)));
    if (name == "scale") {
        const FloatPair from = readScalePair(effect, "src");
        const FloatPair to = readScalePair(effect, "dst");
        return EffectorPtr(new ScaleAdvEffector(start, end, false, from.first, to.first, false, from.second,
                                                to.second, false, modifierFromXml(effect)));
    }
    if (name == "rotate")
        return EffectorPtr(new RotateEffector(start, end, false, toRadians(effect.getFloat("src")),
                                              toRadians(effect.getFloat("dst")), false));
    if (name == "anchor")
        return EffectorPtr(new AnchorEffector(start, end, false, toVec2f(readScalePair(effect, "src")),
                                              toVec2f(readScalePair(effect, "dst"))));
    if (name == "alpha")
        return EffectorPtr(new AlphaEffectorEx(start, end, false, static_cast<float>(effect.getInt("src")),
                                               static_cast<float>(effect.getInt("dst")), 0));
    if (name == "move_spline")
        return EffectorPtr(new MoveAlongSplineEffector(start, end, false, modifierFromXml(effect),
                                                       splineFromPoints(effect), -1, -1));
    if (name == "particle")
        return EffectorPtr(new ParticleEffector(start, end, false, effect.getString("start_action"),
                                                effect.getString("end_action")));
    // An empty handle, which addChild ignores, so an unknown name is skipped silently and the rest
    // of the chain still loads.
    return {};
}

} // namespace

// Reaches only the children present now; addChild does not pass the target on, so aim the
// composite after its chain is complete.
void CompositeEffector::setTarget(Graphic* target) {
    Effector::setTarget(target);
    for (const EffectorPtr& child : mEffectors)
        child->setTarget(target);
}

void CompositeEffector::update(float dt) {
    mElapsed += dt;
    // The composite's own finish comes first, yet the children still get this dt. When a child and
    // the composite both end at 4 s, the child can still write its end value in the same step.
    process();
    // Indexed: a child may not change the list, but the handles are not held across calls.
    for (std::size_t i = 0; i < mEffectors.size(); ++i)
        mEffectors[i]->update(dt);
}

void CompositeEffector::recomputeEnd() {
    float latest = 0;
    for (const EffectorPtr& child : mEffectors)
        latest = std::max(latest, child->mTimeRange.mEnd);
    mTimeRange.mEnd = mTimeRange.mStart + latest;
}

void CompositeEffector::addChild(EffectorPtr child) {
    if (!child) return;
    // Anchors added as A then B end up as B, A, since each goes in front.
    if (dynamic_cast<AnchorEffector*>(child.get()) != nullptr)
        mEffectors.insert(mEffectors.begin(), std::move(child));
    else
        mEffectors.push_back(std::move(child));
    recomputeEnd();
}

EffectorPtr CompositeEffector::clone() const {
    boost::intrusive_ptr<CompositeEffector> copy(new CompositeEffector());
    copy->mTarget = mTarget;
    copy->mTimeRange = mTimeRange;
    // Matters for a composite without children: the copy's end becomes its start, where the copied
    // end would otherwise stay because addChild never runs.
    copy->recomputeEnd();
    for (const EffectorPtr& child : mEffectors)
        copy->addChild(child->clone());
    copy->mStartDelay = mStartDelay;

    copy->mElapsed = 0;
    copy->mActive = true;
    copy->mStarted = false;
    for (const EffectorPtr& child : copy->mEffectors) {
        child->mElapsed = 0;
        child->mActive = true;
    }
    // With timeout 2 and timeoutrand 3 the range is 2 to 5; a draw of 1.5 gives 3.5 and turns a
    // window of 0 to 4 into 3.5 to 7.5. Cloning a clone adds a further delay to the start already
    // moved.
    const float delay = Kit::RandFloat(mStartDelay.mEnd - mStartDelay.mStart) + mStartDelay.mStart;
    copy->mTimeRange.mStart += delay;
    copy->mTimeRange.mEnd += delay;
    return copy;
}

void CompositeEffector::buildChain(const XmlNode& node) {
    // Clearing leaves the window alone: the end is recomputed only when a child is added, so an
    // element without usable effects keeps the previous end.
    mEffectors.clear();
    mStartDelay.mStart = node.getFloat("timeout");
    mStartDelay.mEnd = mStartDelay.mStart + node.getFloat("timeoutrand");
    for (XmlNode effect = node.child("Effect"); effect.isValid(); effect.next())
        addChild(effectorFromXml(effect));
}

} // namespace graphic
