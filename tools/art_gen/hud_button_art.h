#pragma once

// Placeholder art of the hidden-object interface's own buttons: continue, menu, help, close
// and journal.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/tb_ispy/": "continue/normal.png", "continue/hover.png",
// "continue/pressed.png" and "continue/disabled.png" (140 × 44: a heather plate with a gold rim
// and an arrow pointing right; brighter, darker, grey); "buttons/<name>.png" and
// "buttons/<name>_hover.png" for "menu" (three bars), "help" (a question mark), "close" (a cross)
// and "journal" (a closed book), 48 × 48 round plates.
[[nodiscard]] std::vector<ArtFile> MakeHudButtonArt();

} // namespace artgen
