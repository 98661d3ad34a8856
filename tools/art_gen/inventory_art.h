#pragma once

// Placeholder art of the inventory page: its tab header, the two cell backgrounds of its
// layouts and the scroll buttons.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/tb_ispy/inventory/": "tab_normal.png" and "tab_down.png" (64 × 32: a
// header tab with a satchel on it), "cell_big.png" (84 × 60) and "cell_small.png" (56 × 48:
// sunken slots), "scroll_left.png", "scroll_right.png" (36 × 24: gold arrows) and their greyed
// "_off" forms for the disabled buttons.
[[nodiscard]] std::vector<ArtFile> MakeInventoryArt();

} // namespace artgen
