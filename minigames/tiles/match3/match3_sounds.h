#pragma once

// The application's sound-effect system, as the match-3 machines reach it.

class AbstractSoundSystem;

namespace GameMatch3 {

// Null without a game application or before its sound system exists: callers then play
// nothing.
[[nodiscard]] AbstractSoundSystem* effectSounds();

} // namespace GameMatch3
