/*
 * Turns a cel count, an animation type and optional delays into a playback sequence and its total
 * time; delays stored with SetPerFrameDelay enter that total only when Compute runs after them.
 */
#include "render/graphics/anim_info.h"

#include <numeric>

namespace Kit {

void AnimInfo::SetPerFrameDelay(std::int32_t frame, std::int32_t delay) {
    if (frame < 0) return;
    const auto index = static_cast<std::size_t>(frame);
    if (mPerFrameDelay.size() < index + 1) mPerFrameDelay.resize(index + 1, 0);
    mPerFrameDelay[index] = delay;
}

void AnimInfo::Compute(std::int32_t frameCount, std::int32_t beginDelay, std::int32_t endDelay) {
    mNumCels = frameCount < 1 ? 1 : frameCount;
    if (mFrameDelay < 1) mFrameDelay = 1;

    // Four cels give 2 × 4 − 2 = 6 entries: 0, 1, 2, 3, 2, 1.
    if (mAnimType == AnimType_PingPong && mNumCels > 1) {
        // 0, 1, …, n − 1, then back down n − 2, …, 1: the last and first cels are not doubled.
        mFrameMap.resize(static_cast<std::size_t>(2 * std::int64_t{mNumCels} - 2));
        std::int32_t frame = 0;
        for (std::int32_t cel = 0; cel < mNumCels; ++cel)
            mFrameMap[static_cast<std::size_t>(frame++)] = cel;
        for (std::int32_t cel = mNumCels - 2; cel >= 1; --cel)
            mFrameMap[static_cast<std::size_t>(frame++)] = cel;
    }
    // From here mNumCels counts playback steps, not cels, so the end delay goes to the last step:
    // index 5 for four ping-pong cels.
    if (!mFrameMap.empty()) mNumCels = static_cast<std::int32_t>(mFrameMap.size());

    if (beginDelay > 0) SetPerFrameDelay(0, beginDelay);
    if (endDelay > 0) SetPerFrameDelay(mNumCels - 1, endDelay);

    if (!mPerFrameDelay.empty()) {
        // Drops delays past the last step and pads with 0, which the loop replaces: {5} over three
        // steps with mFrameDelay 2 becomes 5, 2, 2, total 9.
        mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels));
        for (std::int32_t& delay : mPerFrameDelay) {
            if (delay < 1) delay = mFrameDelay;
        }
        // Summed wide so that absurd delays from data wrap instead of overflowing.
        mTotalAnimTime = static_cast<std::int32_t>(
            std::accumulate(mPerFrameDelay.begin(), mPerFrameDelay.end(), std::int64_t{0}));
    } else {
        mTotalAnimTime = static_cast<std::int32_t>(std::int64_t{mNumCels} * mFrameDelay);
    }

    if (!mFrameMap.empty()) mFrameMap.resize(static_cast<std::size_t>(mNumCels));
}

} // namespace Kit
