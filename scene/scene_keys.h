#pragma once

// The scene library's keys in the class, action and effect registries. The executable calls
// this once at start-up, in its fixed order (static initialisers of a static library could be
// dropped by the linker).

namespace ispy {

void registerSceneKeys();

} // namespace ispy
