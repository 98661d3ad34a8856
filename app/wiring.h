#pragma once

// What the executable registers and wires before the application object is built: every
// library's keys in the class, action and effect registries and its boards in the level
// factory's creator slots, through explicit calls in a fixed order (static initialisers in
// static libraries may be dropped by the linker), and the application's wiring table of the
// services above game/. The application's constructor then makes its own replacements, which
// therefore win.

struct AppWiring;

namespace quendal {

void registerGameFeatures();
// Fills the slots of the table that a feature (or, until it exists, a stand-in) provides.
void fillAppWiring(AppWiring& wiring);

} // namespace quendal
