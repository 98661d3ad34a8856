#pragma once

// What the executable registers before the application object is built: every library's
// keys in the class, action and effect registries and its boards in the level factory's
// creator slots, through explicit calls in a fixed order (static initialisers in static
// libraries may be dropped by the linker). The application's constructor then makes its own
// replacements, which therefore win.

namespace quendal {

void registerGameFeatures();

} // namespace quendal
