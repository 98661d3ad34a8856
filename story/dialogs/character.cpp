/*
 * Turns each motion asked of a figure into timed effectors on its picture and notes when they have
 * run out. Apart from the two fades, a motion first finishes whatever still runs, then attaches
 * its own effectors; update steps them and, once all are finished, clears the motion flags and the
 * busy mark. The points, times, tint and dim scales are inherited fields read while the effectors
 * are built, so they must be set before a motion starts.
 */
#include "story/dialogs/character.h"

#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/app_images.h"

#include <cmath>

namespace {

graphic::modifiers::ModifierPtr sinExpand() {
    return graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand);
}
graphic::modifiers::ModifierPtr sinDiminish() {
    return graphic::modifiers::ModifierPtr(new graphic::modifiers::SinDiminish);
}

} // namespace

Character::Character(const std::string& picturePath, float baseScale) : mBaseScale(baseScale) {
    if (!picturePath.empty()) setPicture(getSharedImageByName(picturePath));
}

Character::Character(graphic::ImagePtr picture, float baseScale) : mBaseScale(baseScale) {
    setPicture(std::move(picture));
}

Character::~Character() = default;

void Character::setPicture(graphic::ImagePtr image) {
    if (!image) {
        mPicture.reset();
        return;
    }
    mPicture.reset(new graphic::ScaledWhenNeededImageGraphic(std::move(image)));
}

void Character::markBusy() {
    if (mBusy) return;
    // Set before the call, so an override of busyChanged that asks isBusy gets the new state.
    mBusy = true;
    busyChanged(true);
}

void Character::markNotBusy() {
    if (!mBusy) return;
    mBusy = false;
    busyChanged(false);
}

void Character::finishEffectors() {
    if (mPicture) mPicture->finishEffectors();
}

void Character::update(float dt) {
    if (mPicture) mPicture->updateEffectors(dt);
    // Tested after the step, so a motion's last step and the end of busy fall in the same update.
    if (mBusy && isIdle()) {
        mAppearing = false;
        mDisappearing = false;
        markNotBusy();
    }
}

void Character::draw(Kit::Graphics* g) {
    if (mPicture) mPicture->draw(g);
}

bool Character::isIdle() const {
    return !mPicture || mPicture->effectorsFinished();
}

void Character::finishNow() {
    finishEffectors();
    mAppearing = false;
    mDisappearing = false;
    markNotBusy();
}

void Character::appear() {
    markBusy();
    // Set before the picture test, so a figure without a picture still counts as appearing until
    // its next update.
    mAppearing = true;
    finishEffectors();
    if (!mPicture) return;
    mPicture->setColor(Kit::Color::White);
    if (mReducingEnabled) {
        mPicture->addEffector(graphic::EffectorPtr(
            new graphic::MoveEffector(0, mWalkTime, false, mAwayPoint, mHomePoint, sinDiminish())));
        mPicture->addEffector(graphic::EffectorPtr(
            new graphic::ScaleAdvEffector(0, mWalkTime, false, mBaseScale * 0.5f, mBaseScale, false,
                                          mBaseScale * 0.5f, mBaseScale, false, sinDiminish())));
    } else {
        mPicture->setCenter(mHomePoint.x, mHomePoint.y);
    }
    // The fade-in takes half the walk time: with mWalkTime 2 it ends after 1 second, while the
    // walk and the growth from half scale go on to 2. With mReducingEnabled off this fade is the
    // whole appearance.
    mPicture->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, mWalkTime * 0.5f, false, 0, 255)));
}

void Character::disappear() {
    // isAtHome is true without a picture, so the null test is needed as well. A figure away from
    // home returns before it is marked busy or disappearing.
    if (!mPicture || !isAtHome()) return;
    markBusy();
    mDisappearing = true;
    finishEffectors();
    if (mReducingEnabled) {
        mPicture->addEffector(graphic::EffectorPtr(
            new graphic::MoveEffector(0, mWalkTime, false, mHomePoint, mAwayPoint, sinExpand())));
        // Shrinks from the picture's present scale, so a dimmed figure does not jump to full size
        // first.
        mPicture->addEffector(graphic::EffectorPtr(
            new graphic::ScaleAdvEffector(0, mWalkTime, false, mPicture->mXScale, mBaseScale * 0.5f, false,
                                          mPicture->mYScale, mBaseScale * 0.5f, false, sinExpand())));
    }
    mPicture->addEffector(graphic::EffectorPtr(new graphic::ColorizeEffector(
        0, mWalkTime * 0.25f, false, mPicture->mColor, Kit::Color::White, sinExpand())));
    // With mWalkTime 2 this fade ends at 1 second and the next effector holds alpha 0 from 0.99 to
    // 2. That second one also keeps the figure from being idle for the full walk time when nothing
    // moves.
    mPicture->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, mWalkTime * 0.5f, false, 255, 0)));
    // Keeps the figure invisible until the walk ends.
    mPicture->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffectorEx(mWalkTime * 0.5f - 0.01f, mWalkTime, false, 0, 0)));
}

// Does not mark the figure busy, yet isIdle is false until the effectors end, so a cast still
// waits for it.
void Character::dim() {
    finishEffectors();
    if (!mPicture) return;
    if (mReducingEnabled) {
        mPicture->addEffector(graphic::EffectorPtr(new graphic::ScaleAdvEffector(
            0, mTransitionTime, false, 1.0f, mDimXScale, false, 1.0f, mDimYScale, false, sinExpand())));
    }
    mPicture->addEffector(graphic::EffectorPtr(
        new graphic::ColorizeEffector(0, mTransitionTime, false, mPicture->mColor, mTint, sinExpand())));
}

void Character::highlight() {
    markBusy();
    finishEffectors();
    if (!mPicture) return;
    if (mReducingEnabled) {
        mPicture->addEffector(graphic::EffectorPtr(new graphic::ScaleAdvEffector(
            0, mTransitionTime, false, mDimXScale, 1.0f, false, mDimYScale, 1.0f, false, sinExpand())));
    }
    mPicture->addEffector(graphic::EffectorPtr(new graphic::ColorizeEffector(
        0, mTransitionTime, false, mPicture->mColor, Kit::Color::White, sinExpand())));
}

// A figure without a picture counts as at home: a walk-in that moves nothing is over at once,
// so the line it waits for shows.
bool Character::isAtHome() const {
    if (!mPicture) return true;
    const Vec2f centre = mPicture->getAbsoluteCenter();
    return std::fabs(centre.x - mHomePoint.x) < 0.1f && std::fabs(centre.y - mHomePoint.y) < 0.1f;
}

bool Character::isDimmed() const {
    return mPicture && mPicture->mColor == mTint;
}

void Character::hideAway() {
    // Comes first because finishing applies the end values of a running motion, which would undo
    // the position and alpha set below.
    finishEffectors();
    if (mPicture) {
        mPicture->setCenter(mAwayPoint.x, mAwayPoint.y);
        mPicture->setAlpha(0);
        if (mReducingEnabled) mPicture->setScale(mBaseScale * 0.5f);
    }
    markNotBusy();
}

void Character::placeAtHome() {
    if (mPicture) {
        mPicture->setCenter(mHomePoint.x, mHomePoint.y);
        mPicture->setScale(1.0f);
        mPicture->finishEffectors();
        mPicture->mEffectors.clear(); // the forever ones
        mPicture->setColor(Kit::Color::White);
    }
    markNotBusy();
}

Vec2f Character::pictureOffset() const {
    if (!mPicture) return Vec2f(0, 0);
    // Leads from the anchor to the middle: width 200 with anchor x 50 gives 100 - 50 = 50.
    return Vec2f(static_cast<float>(mPicture->getWidth()) * 0.5f - mPicture->mAnchor.x,
                 static_cast<float>(mPicture->getHeight()) * 0.5f - mPicture->mAnchor.y);
}

void Character::reset() {
    mSpeaker = false;
    if (!mPicture) return;
    mPicture->setScale(1.0f);
    mPicture->setCenter(mAwayPoint.x, mAwayPoint.y);
    mPicture->setAlpha(0);
}

// Keeps the effectors already attached, so the caller clears them first, as swapSpeaker does
// through placeAtHome.
void Character::fadeIn(float time) {
    if (mPicture)
        mPicture->addEffector(graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, time, false, 0, 255)));
    markBusy();
    mAppearing = true;
}

void Character::fadeOut(float time) {
    if (mPicture)
        mPicture->addEffector(graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, time, false, 255, 0)));
    // mDisappearing is not set, so a fade-out by itself does not lead to charactersLeft.
    markBusy();
}
