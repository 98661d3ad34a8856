#include "effects/base_transition.h"

void BaseTransition::onFinished() {
    mFinished = true;
    // A copy, so that the handler may delete the transition (and with it the stored handler).
    const std::function<void()> handler = mFinishedHandler;
    if (handler) handler();
}

void BaseTransition::setTarget(const std::string& levelName, std::uint8_t option, bool cameFromMovie) {
    mLevelName = levelName;
    mOption = option;
    mCameFromMovie = cameFromMovie;
}
