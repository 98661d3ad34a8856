#pragma once

// The effect keys of the effects that keep their own clock, the scroll effect and the
// composite file effect: "cursorchange", "particle", "visible", "animate", "scroll" and
// "composite_file". Called once at start-up by registerSceneKeys.

namespace ispy {

void registerClockedEffectKeys();

} // namespace ispy
