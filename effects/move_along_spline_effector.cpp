/*
 * Turns elapsed time or speed into an arc length on the spline and places the target there. Both
 * update and process end in step, which does nothing once the effector is inactive, leaves the
 * timed form to the base's process and apply, and advances the speed form itself. mArcCur holds
 * the current arc length in both forms.
 */
#include "effects/move_along_spline_effector.h"

#include "effects/effectors.h"
#include "effects/graphic.h"

#include <cmath>

namespace graphic {

namespace {

float clampArcStart(float arc) {
    return arc < 0 ? 0.0f : arc;
}
// Only a negative end stands for the whole spline; an end of 0 is kept as 0.
float clampArcEnd(float arc, const im::NaturalCubicSpline& spline) {
    return arc < 0 ? spline.getLength() : arc;
}

} // namespace

MoveAlongSplineEffector::MoveAlongSplineEffector(float start, float end, bool forever,
                                                 modifiers::ModifierPtr modifier,
                                                 const im::NaturalCubicSpline& spline, float arcStart,
                                                 float arcEnd)
    : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), mSpline(spline),
      mArcStart(clampArcStart(arcStart)), mArcEnd(clampArcEnd(arcEnd, spline)), mArcCur(mArcStart) {}

MoveAlongSplineEffector::MoveAlongSplineEffector(const im::NaturalCubicSpline& spline, float arcStart,
                                                 float arcEnd, float speed, modifiers::ModifierPtr modifier)
    : EffectorWithTimeModifier(0, 0, false, std::move(modifier)), mSpline(spline),
      mArcStart(clampArcStart(arcStart)), mArcEnd(clampArcEnd(arcEnd, spline)), mArcCur(mArcStart),
      mArcSpeed(speed) {}

void MoveAlongSplineEffector::update(float dt) {
    mElapsed += dt;
    step(dt);
}

void MoveAlongSplineEffector::process() {
    step(0);
}

void MoveAlongSplineEffector::step(float dt) {
    if (!mActive) return;
    if (std::fabs(mArcSpeed) < kMinSpeed) {
        Effector::process();
        return;
    }
    mArcCur += dt * mArcSpeed;
    // Overshoot is cut off: from 95 at speed 100, a dt of 0.1 gives 105, and with the end at 100
    // the target lands on exactly 100.
    if (mArcCur >= mArcEnd) {
        mArcCur = mArcEnd;
        placeAtWholePixel(mArcEnd);
        // The flags are cleared before onFinish, so the callback sees an effector that has already
        // ended.
        mActive = false;
        mStarted = false;
        onFinish();
        return;
    }
    placeAtWholePixel(mArcCur);
}

void MoveAlongSplineEffector::placeAtWholePixel(float arc) {
    // Without a target only the placing is skipped; the arc length still advances and the effector
    // still finishes.
    if (mTarget == nullptr) return;
    const Kit::Point at = mSpline.pointAt(arc);
    mTarget->setCenter(static_cast<float>(at.mX), static_cast<float>(at.mY));
}

void MoveAlongSplineEffector::apply() {
    const float s = lerp(mArcStart, mArcEnd, progress());
    mArcCur = s;
    if (mTarget == nullptr) return;
    const im::NaturalCubicSpline::PointD at = mSpline.pointAtF(s);
    if (mMode == 1)
        mTarget->setCenter(static_cast<float>(at.first), static_cast<float>(at.second));
    else if (mMode == 2)
        mTarget->setOffset(static_cast<float>(at.first), static_cast<float>(at.second));
}

} // namespace graphic
