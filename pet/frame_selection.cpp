/*
 * Builds a shorter animation by copying chosen frames of a source into a result, with an optional
 * new time for each item of the list.
 */
#include "pet/frame_selection.h"

#include "effects/frame_animation.h"
#include "game/text_parsing.h"
#include "pet/tg_item.h"

#include <algorithm>

namespace TamagotchiStuff {

// The result must be a different object from the source, because its frames are cleared before the
// source's are counted.
graphic::FrameAnimation& selectFrames(const std::string& frameList, const graphic::FrameAnimation& source,
                                      graphic::FrameAnimation& result) {
    result = source;
    result.mFrames.clear();
    result.mSequence.clear();
    result.mCurFrame = 0;
    result.mPrevFrame = -1;
    result.mElapsed = 0;
    result.mHold = 0;
    const int available = static_cast<int>(source.mFrames.size());
    int n = 0;
    for (const std::string& item : splitNameList(frameList)) {
        std::string parts[3];
        int part = 0;
        // With six source frames, 0-2:0.25; 5 gives frames 0, 1 and 2 with a delay of 0.25 and
        // frame 5 with its own delay.
        for (const char c : item) {
            if (c == '-')
                part = 1;
            else if (c == ':')
                part = 2;
            else if ((c >= '0' && c <= '9') || c == '.')
                parts[part] += c;
        }
        const int first = parts[0].empty() ? -1 : cAtoi(parts[0]);
        int last = parts[1].empty() ? -1 : cAtoi(parts[1]);
        if (last == -1) last = first;
        const float duration = parts[2].empty() ? -1.0f : static_cast<float>(cAtof(parts[2]));
        // Only indices the source has: a list from a file may name more.
        for (int i = std::max(first, 0); i <= std::min(last, available - 1); ++i) {
            if (result.mFrames.size() >= graphic::FrameAnimation::kMaxFrames) return result;
            result.mFrames.push_back(source.mFrames[static_cast<std::size_t>(i)]);
            if (duration != -1.0f) result.mFrames.back().mDelay = duration;
            // The sequence numbers the copied frames, so picking source frames 4 and 5 gives 0 and
            // 1.
            result.mSequence.push_back(n++);
        }
    }
    return result;
}

} // namespace TamagotchiStuff
