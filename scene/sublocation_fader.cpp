/*
 * Holds the one table of fader creators and runs a fade as a small state machine. fadeIn or
 * fadeOut starts it, repeated update calls advance both graphics, and the call that finds their
 * effectors finished reports the ended state once and returns to idle.
 */
#include "scene/sublocation_fader.h"

#include <utility>

namespace ispy {

namespace {

SublocationFaderCreators& creators() {
    static SublocationFaderCreators table;
    return table;
}

} // namespace

void setSublocationFaderCreators(SublocationFaderCreators table) {
    creators() = std::move(table);
}

const SublocationFaderCreators& getSublocationFaderCreators() {
    return creators();
}

SublocationFader::~SublocationFader() = default;

int SublocationFader::update(float t) {
    if (mState == kIdle) return kNothing;
    if (mBack) mBack->updateEffectors(t);
    if (mFront) mFront->updateEffectors(t);
    // A missing graphic counts as finished.
    if ((mBack && !mBack->effectorsFinished()) || (mFront && !mFront->effectorsFinished())) return kNothing;
    if (mState == kFadingOut) releasePictures();
    return std::exchange(mState, kIdle);
}

void SublocationFader::draw(Kit::Graphics* g) {
    if (mBack) mBack->draw(g);
    if (mState != kIdle && mFront) mFront->draw(g);
}

void SublocationFader::fadeIn() {
    // The handler runs before the state changes, so effectors it adds are in place for the first
    // update.
    if (mMoveHandler) mMoveHandler->fadeStartedIn(*this);
    mState = kFadingIn;
}

void SublocationFader::fadeOut() {
    if (mMoveHandler) mMoveHandler->fadeStartedOut(*this);
    mState = kFadingOut;
}

} // namespace ispy
