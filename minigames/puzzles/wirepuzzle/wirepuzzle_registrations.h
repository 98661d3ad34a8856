#pragma once

// The wire puzzle's registration: app/'s wiring calls it once at start-up, in its fixed order.

#include "game/creator_registry.h"

namespace GameWirePuzzle {

// Gives the class keys "Level5Sirene" (the mini-game sublocation) and "wire_puzzle_subloc" (the
// plain one) their wire-puzzle sublocations, which a scene's "SubLocation" of that type makes.
void registerWirePuzzle(ClassRegistry& classes);

} // namespace GameWirePuzzle
