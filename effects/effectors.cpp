/*
 * Turns an effector's elapsed time into a value and writes it into the target. The apply methods
 * blend a start and an end value, some by linear progress and others by progress(), which a time
 * modifier can bend, and pass the result to the target's setters. Anchor, animation and sound
 * effectors act from the start or finish hooks instead. Blinking and wandering carry state from
 * one call to the next, so their result also depends on earlier steps.
 */
#include "effects/effectors.h"

#include "effects/graphic.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "platform/crt_random.h"

#include <algorithm>

namespace graphic {

void AlphaEffector::apply() {
    if (mTarget != nullptr)
        mTarget->setAlpha(static_cast<int>(lerp(mAlpha.mStart, mAlpha.mEnd, linearProgress())));
}

void AlphaEffectorEx::apply() {
    if (mTarget != nullptr)
        mTarget->setAlpha(static_cast<int>(lerp(mAlpha.mStart, mAlpha.mEnd, linearProgress())));
}

void BlinkEffector::process() {
    if (!mActive) return;
    if (!mTimeRange.mForever) {
        if (mElapsed < mTimeRange.mStart) return;
        if (mElapsed >= mTimeRange.mEnd) {
            // One swing is over: turn round and go on from the time past its end.
            mDirection = !mDirection;
            // One window is taken off per call, and the remainder carries over so the rhythm does
            // not drift: with end 0.5, an elapsed 0.51 leaves 0.01. An elapsed 1.2 leaves 0.7, and
            // the next call turns again.
            mElapsed -= mTimeRange.mEnd;
            apply();
            return;
        }
    }
    // Turning round takes the time back below the window's end, so this flag is what keeps onStart
    // from running again on every swing.
    if (!mStarted) {
        mStarted = true;
        onStart();
    }
    apply();
}

void BlinkEffector::apply() {
    if (mTarget == nullptr) return;
    // A step longer than a whole swing leaves the elapsed time past the window: the swing
    // shows its end rather than an alpha outside 0..255.
    float p = std::clamp(linearProgress(), 0.0f, 1.0f);
    if (mModifier) p = mModifier->apply(p);
    // Progress restarts near 0 after a turn, so the mirrored share starts near 1 and the alpha
    // does not jump. From 0 to 255 at p 0.25, the forward swing gives 63 and the backward one 191.
    const float share = mDirection ? p : 1.0f - p;
    mTarget->setAlpha(static_cast<int>(mAlpha.mStart + (mAlpha.mEnd - mAlpha.mStart) * share));
}

void ScaleEffector::apply() {
    if (mTarget != nullptr) mTarget->setScale(lerp(mScale.mStart, mScale.mEnd, linearProgress()));
}

void ScaleAdvEffector::apply() {
    if (mTarget == nullptr) return;
    const float q = progress();
    mTarget->setXScale(lerp(mXScale.mStart, mXScale.mEnd, q));
    mTarget->setYScale(lerp(mYScale.mStart, mYScale.mEnd, q));
}

void RotateEffector::apply() {
    if (mTarget != nullptr) mTarget->setRotation(lerp(mRotate.mStart, mRotate.mEnd, linearProgress()));
}

void RelativeRotateEffector::setTarget(Graphic* target) {
    Effector::setTarget(target);
    if (target != nullptr) mCenterPos = target->getAbsoluteCenter();
}

void RelativeRotateEffector::apply() {
    if (mTarget != nullptr) mTarget->setRotation(lerp(mRotate.mStart, mRotate.mEnd, linearProgress()));
}

void MoveEffector::apply() {
    if (mTarget == nullptr) return;
    const Vec2f at = lerp(mStart, mEnd, progress());
    mTarget->setCenter(at.x, at.y);
}

void RelativeMoveEffector::setTarget(Graphic* target) {
    MoveEffector::setTarget(target);
    if (target == nullptr) return;
    // Offset + centre − getOffset: the plain centre unless a graphic reports another offset.
    const Vec2f offset = target->getOffset();
    const Vec2f center(target->mOffset.x + target->mCenter.x - offset.x,
                       target->mOffset.y + target->mCenter.y - offset.y);
    // Both ends are rebuilt from the relative values at each attachment, so attaching again does
    // not add up offsets. A centre of (100, 50) with relative start (-20, 0) and relative end (0,
    // 0) moves from (80, 50) to (100, 50).
    mStart = Vec2f(center.x + mRelativeStart.x, center.y + mRelativeStart.y);
    mEnd = Vec2f(center.x + mRelativeEnd.x, center.y + mRelativeEnd.y);
}

void OffsetEffector::apply() {
    if (mTarget == nullptr) return;
    const Vec2f at = lerp(mStart, mEnd, progress());
    mTarget->setOffset(at.x, at.y);
}

void AnchorEffector::onStart() {
    if (mTarget != nullptr) mTarget->mAnchor = mStart;
}

void AnchorEffector::onFinish() {
    if (mTarget != nullptr) mTarget->mAnchor = mEnd;
}

ColorizeEffector::ColorizeEffector(float start, float end, bool forever, const Kit::Color& from,
                                   const Kit::Color& to, modifiers::ModifierPtr modifier)
    : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), mRed{static_cast<float>(from.mRed),
                                                                               static_cast<float>(to.mRed),
                                                                               false},
      mGreen{static_cast<float>(from.mGreen), static_cast<float>(to.mGreen), false},
      mBlue{static_cast<float>(from.mBlue), static_cast<float>(to.mBlue), false},
      mAlpha{static_cast<float>(from.mAlpha), static_cast<float>(to.mAlpha), false} {}

void ColorizeEffector::apply() {
    if (mTarget == nullptr) return;
    const float q = progress();
    const auto channel = [q](const ValueRange& range) {
        return static_cast<int>(lerp(range.mStart, range.mEnd, q));
    };
    mTarget->setColor(Kit::Color(channel(mRed), channel(mGreen), channel(mBlue), channel(mAlpha)));
}

void AnimationEffector::onStart() {
    if (mTarget == nullptr) return;
    mTarget->setFps(mFPS);
    mTarget->play();
    // Set last, so the animation begins at mStartFrame whatever frame play leaves current.
    mTarget->setFrame(mStartFrame);
}

void SoundEffector::onStart() {
    // The cast gives null both for no application and for one that is not a BaseApp, so one test
    // covers both.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(mSound);
}

// The test is written as "above 0" so that a speed that is not a number also falls back to the
// default.
FloatEffector::FloatEffector(float start, float end, bool forever, Kit::Rect rect, float speed)
    : Effector(start, end, forever), mRect(rect), mSpeed(speed > 0 ? speed : kDefaultSpeed) {
    mRect.mWidth = std::max(mRect.mWidth, 1);
    mRect.mHeight = std::max(mRect.mHeight, 1);
}

void FloatEffector::apply() {
    // The constructor keeps these in range; fields written later are read the same way.
    const int width = std::max(mRect.mWidth, 1);
    const int height = std::max(mRect.mHeight, 1);
    const float speed = mSpeed > 0 ? mSpeed : kDefaultSpeed;
    const auto legTime = [&] {
        return Vec2f(mTargetPos.x - mOldPos.x, mTargetPos.y - mOldPos.y).length() / speed;
    };

    float travel = legTime();
    // A leg from (0, 0) to (30, 40) is 50 long and takes 2 s at speed 25. Time spent beyond the
    // arrival is dropped, as the new leg starts at the current elapsed time.
    if (travel <= mElapsed - mLastTime) {
        // Arrived: the next leg starts here, towards a new point of the rectangle.
        mLastTime = mElapsed;
        mOldPos = mTargetPos;
        // Two separate statements fix the order of the draws, x before y. A width of 100 at mX 20
        // gives 20 to 119.
        const int rx = platform::Rand() % width;
        const int ry = platform::Rand() % height;
        mTargetPos = Vec2f(static_cast<float>(rx) + static_cast<float>(mRect.mX),
                           static_cast<float>(ry) + static_cast<float>(mRect.mY));
        travel = legTime();
    }
    // A new point equal to the old one makes a leg of no length; without this case the division
    // would be 0 / 0.
    const float t = travel <= 0 ? 1.0f : (mElapsed - mLastTime) / travel;
    // Tested only here, so the legs advance even while no target is attached.
    if (mTarget != nullptr) {
        const Vec2f at = lerp(mOldPos, mTargetPos, t);
        mTarget->setOffset(at.x, at.y);
    }
}

} // namespace graphic
