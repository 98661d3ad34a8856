/*
 * Runs one zoom as a small state machine. Each step first lets the handler replace the state and
 * then acts on the result, so an answer takes effect within the same step. Elapsed time grows
 * while zooming in and is taken back while zooming out, and progress() turns it into an eased
 * share.
 */
#include "game/zoom_handler.h"

#include "framework/app/kit_app_base.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void ZoomRun::enter(int state) {
    mState = mHandler != nullptr ? mHandler->onState(state) : state;
}

bool ZoomRun::step(float dt, Kit::KitAppBase* app) {
    if (mHandler != nullptr) {
        const int answer = mHandler->update(mState, dt);
        if (answer != mState) {
            mState = answer;
            if (mState == ZoomHandler::kZoomingOut) enter(ZoomHandler::kZoomingOut);
        }
    }
    const bool locks = mHandler != nullptr && mHandler->locksInput();
    switch (mState) {
    case ZoomHandler::kStart:
        if (locks && app != nullptr) app->LockInput();
        enter(ZoomHandler::kZoomingIn);
        break;
    case ZoomHandler::kZoomingIn:
        mElapsed += dt;
        if (mElapsed > mDuration) enter(ZoomHandler::kHolding);
        break;
    case ZoomHandler::kHolding:
        mHold -= dt;
        if (mHold < 0) enter(ZoomHandler::kZoomingOut);
        break;
    case ZoomHandler::kZoomingOut:
        mElapsed -= dt;
        if (mElapsed < 0) enter(ZoomHandler::kDone);
        break;
    case ZoomHandler::kDone:
        if (locks && app != nullptr) app->UnlockInput();
        return true;
    default:
        break;
    }
    return false;
}

float ZoomRun::progress() const {
    // A zoom without a time: elapsed ÷ duration would be 0 ÷ 0 before the first step; such a
    // zoom is fully zoomed throughout.
    const float share = mDuration > 0 ? std::clamp(mElapsed / mDuration, 0.0f, 1.0f) : 1.0f;
    // Half a cosine wave, slow at both ends: a share of 0 gives 0, 0.25 gives about 0.15, 0.5
    // gives 0.5 and 1 gives 1.
    return (1.0f - std::cos(std::numbers::pi_v<float> * share)) * 0.5f;
}
