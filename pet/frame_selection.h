#pragma once

// Cutting a pet animation out of a prepared frame animation: a frame list such as
// "0-2:0.25; 5" names the source frames to play, in order, with an optional time for each.

#include <string>

namespace graphic {
class FrameAnimation;
}

namespace TamagotchiStuff {

// `result` becomes a copy of `source` whose frames and sequence are refilled from the list:
// items split at "," and ";", each "first[-last][:seconds]" (other characters ignored). A
// range whose last index is below its first adds nothing; indices the source lacks are
// skipped. A frame's time is its extra delay (AnimationFrame::mDelay). Returns `result`.
graphic::FrameAnimation& selectFrames(const std::string& frameList, const graphic::FrameAnimation& source,
                                      graphic::FrameAnimation& result);

} // namespace TamagotchiStuff
