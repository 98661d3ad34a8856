/*
 * Keeps one scene hint alive at a time and passes it pointer moves, updates, drawing and found
 * objects, doing nothing while there is none. Hints end themselves with delete this, so they must
 * be created with new, and the base destructor makes the holder forget them. One kind measures how
 * far the pointer is from its target; the other plays an animation, may pulse the target, then
 * fades out. The animated kind has nothing to update or draw until start has run.
 */
#include "hidden_object/hints.h"

#include "effects/effectors.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cmath>
#include <utility>

namespace ispy {

HintOwner::~HintOwner() {
    setHint(nullptr);
}

void HintOwner::setHint(BasicHint* hint) {
    // Without this check, setting the current hint again would delete it and then store the dead
    // pointer.
    if (hint == mHint) return;
    // Cleared before the delete, so the old hint's destructor finds itself no longer current.
    delete std::exchange(mHint, nullptr);
    // The listener of the old hint has already run inside the delete, and during that call getHint
    // answered null.
    mHint = hint;
}

void HintOwner::forgetHint(BasicHint* hint) {
    // The comparison keeps the current hint in place when some other hint, one that was never
    // current, is deleted.
    if (mHint == hint) mHint = nullptr;
}

void HintOwner::hintPointerMoved(int x, int y) {
    if (mHint != nullptr) mHint->pointerMoved(x, y);
}

void HintOwner::updateHint(float seconds) {
    if (mHint != nullptr) mHint->update(seconds);
}

void HintOwner::drawHint(Kit::Graphics* g) {
    if (mHint != nullptr) mHint->draw(g);
}

bool HintOwner::hintSetsCursor() {
    return mHint != nullptr && mHint->setsCursor();
}

void HintOwner::hintObjectFound(Object* object) {
    if (mHint != nullptr) mHint->objectFound(object);
}

void HintOwner::hintMouseDown(int button) {
    if (button == 2 || button == 3) setHint(nullptr);
}

BasicHint::~BasicHint() {
    // The derived part is already destroyed here, so virtual calls the listener makes on the hint
    // reach the BasicHint versions.
    if (mListener != nullptr) mListener->hintEnded(*this);
    if (mOwner != nullptr) mOwner->forgetHint(this);
}

void BasicHint::objectFound(Object* object) {
    // The null check keeps a hint without a target from ending on a null object.
    if (object != nullptr && object == mTarget) delete this;
}

MagicWandHint::MagicWandHint(HintOwner* owner, Object* target) : BasicHint(owner, target) {
    if (target != nullptr) mLayer = target->currentLayer();
}

void MagicWandHint::pointerMoved(int x, int y) {
    Vec2f point(static_cast<float>(x), static_cast<float>(y));
    // Without a target or level the point stays in screen coordinates.
    if (mTarget != nullptr && mTarget->getLevel() != nullptr) mTarget->getLevel()->screenToLevel(point);
    mLastPointer = point;
    if (mLayer == nullptr) return;
    if (mLayer->hitTest(static_cast<int>(point.x), static_cast<int>(point.y))) {
        mOverObject = true;
        return;
    }
    mOverObject = false;
    const Vec2f at = mLayer->getPosition();
    // Smaller is nearer: with the reach of 300, a pointer 150 units away gives 0.5, and beyond 300
    // the value exceeds 1.
    mCloseness = std::hypot(point.x - at.x, point.y - at.y) / mReach;
}

} // namespace ispy

namespace tb {

ShowObjectAnimHint::ShowObjectAnimHint(ispy::HintOwner* owner, ispy::Object* target)
    : BasicHint(owner, target) {}

ShowObjectAnimHint::~ShowObjectAnimHint() = default;

void ShowObjectAnimHint::setExtraObject(std::unique_ptr<ispy::Object> object) {
    mExtraObject = std::move(object);
}

void ShowObjectAnimHint::start(const Params& params) {
    mParams = params;
    mFadeOutTime = params.mFadeOutTime;
    mState = 0;
    mGraphic.reset(new SharedAnimatedImageGraphic());
    mGraphic->loadFile(params.mAnimation, "");
    mGraphic->play();
    mGraphic->setRotation(params.mRotation);

    // Placement and pulses use the record's target, while objectFound compares with the
    // constructor's, so both should be the same object.
    ispy::Layer* layer = params.mTarget != nullptr ? params.mTarget->currentLayer() : nullptr;
    if (params.mTarget != nullptr) {
        Vec2f at = layer != nullptr ? layer->getPosition() : Vec2f();
        if (params.mTarget->getLevel() != nullptr) params.mTarget->getLevel()->levelToScreen(at);
        mGraphic->setCenter(at.x, at.y);
        graphic::Graphic* pulsed = layer != nullptr ? layer->getGraphic() : nullptr;
        if (params.mPulse && pulsed != nullptr) {
            float t = params.mPulseStart;
            // With the default times, the first pulse grows over 0 to 0.5 s and shrinks until 1.0
            // s; after the 0.1 s pause the next starts at 1.1 s.
            for (int i = 0; i < params.mPulseCount; ++i) {
                const float top = t + params.mGrowTime;
                pulsed->addEffector(new graphic::ScaleEffector(t, top, false, 1.0f, params.mPulseScale));
                pulsed->addEffector(new graphic::ScaleEffector(top, top + params.mShrinkTime, false,
                                                               params.mPulseScale, 1.0f));
                t += params.mGrowTime + params.mPause + params.mShrinkTime;
            }
        }
    } else {
        mGraphic->setCenter(params.mPosition.x, params.mPosition.y);
    }
    mGraphic->setOffset(params.mOffset.x, params.mOffset.y);
    mGraphic->mAnchor = params.mAnchor;

    mMoreGraphics.clear();
    for (const Vec2f& at : params.mMorePositions) {
        boost::intrusive_ptr<SharedAnimatedImageGraphic> copy(new SharedAnimatedImageGraphic());
        copy->loadFile(params.mAnimation, "");
        copy->play();
        copy->setRotation(params.mRotation);
        copy->setCenter(at.x, at.y);
        copy->setOffset(params.mOffset.x, params.mOffset.y);
        copy->mAnchor = params.mAnchor;
        mMoreGraphics.push_back(std::move(copy));
    }
}

void ShowObjectAnimHint::update(float seconds) {
    if (!mGraphic) return;
    mGraphic->update(seconds);
    // The copies play the same animation from the same start, so they follow the first one's
    // state: they fade with it and go with it.
    for (const auto& copy : mMoreGraphics)
        copy->update(seconds);
    if (mState == 0) {
        if (mGraphic->isStopped()) {
            // Leaving state 0 makes sure the fade is added once and not again at each update.
            mState = 1;
            mGraphic->addEffector(new graphic::AlphaEffector(0, mFadeOutTime, false,
                                                             static_cast<float>(mGraphic->mColor.mAlpha), 0));
            for (const auto& copy : mMoreGraphics)
                copy->addEffector(new graphic::AlphaEffector(0, mFadeOutTime, false,
                                                             static_cast<float>(copy->mColor.mAlpha), 0));
        }
        return;
    }
    // Must stay the last statement, as the members are gone after it.
    if (mGraphic->effectorsFinished()) delete this;
}

void ShowObjectAnimHint::draw(Kit::Graphics* g) {
    if (mGraphic) mGraphic->draw(g);
    for (const auto& copy : mMoreGraphics)
        copy->draw(g);
}

} // namespace tb
