#pragma once

// Placeholder art of the game's task panel: the note page the tasks are listed on, the border
// between two tasks and the line drawn through a finished task.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/tb_ispy/": "note_pages/page.png" (240 × 300: a parchment sheet with a
// transparent strip of 32 rows above it for the tab header), "note_pages/border.png"
// (180 × 6: a thin ruled line), "strike_line.png" (200 × 10: a brush stroke).
[[nodiscard]] std::vector<ArtFile> MakeTaskPanelArt();

} // namespace artgen
