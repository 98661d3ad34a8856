#pragma once

#include <cstdint>
#include <vector>

namespace Kit {

// How the cels of an image form an animation. The delays carry no unit of their own; the
// resource reader creates these records, each owned by one image.
class AnimInfo {
public:
    enum AnimType : std::int32_t {
        AnimType_None = 0,
        AnimType_Once = 1,
        AnimType_PingPong = 2,
        AnimType_Loop = 3
    };

    AnimInfo() = default;
    AnimInfo(const AnimInfo&) = default;
    AnimInfo& operator=(const AnimInfo&) = default;

    // Grows the per-frame delays to frame + 1 entries (new entries 0) when needed, then
    // stores the delay. A negative frame is ignored.
    void SetPerFrameDelay(std::int32_t frame, std::int32_t delay);
    // Fixes the frame count (at least 1), builds the ping-pong frame map, applies the delays
    // of the first and last frame (when positive) and sums the total time. Per-frame delays
    // below 1 take the frame delay.
    void Compute(std::int32_t frameCount, std::int32_t beginDelay = 0, std::int32_t endDelay = 0);

    std::int32_t mAnimType = AnimType_None;
    // Delay of a frame without a delay of its own.
    std::int32_t mFrameDelay = 1;
    std::int32_t mNumCels = 1;
    // Empty means every frame uses mFrameDelay.
    std::vector<std::int32_t> mPerFrameDelay;
    // Frame index → cel index; empty means the identity.
    std::vector<std::int32_t> mFrameMap;
    // Sum of all frame delays, set by Compute.
    std::int32_t mTotalAnimTime = 0;
};

} // namespace Kit
