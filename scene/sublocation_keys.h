#pragma once

// The class keys of the sublocations, mini-game objects and special layers of this library:
// "screenshot", "minigame_handler", "embedded_ispy", "embedded_text" and "rope_layer".

namespace ispy {

void registerSublocationAndRopeKeys();

} // namespace ispy
