#pragma once

// Placeholder art of the interface widget kit: a sprite-sheet button (four columns by two
// rows of glowing gems), its click mask (a ring: the middle is a transparent hole), the tab
// page body and the header's looks ("back", "back_over", the "normal" hit image and the "down"
// image), and the small-hint band's open-up tab.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/kit/": "gem_button.png" (4 × 2 cels of 48 × 48), "gem_button_mask.png"
// (48 × 48), "tab_page.png" (320 × 232: a transparent strip of 32 rows for the headers above the body),
// "tab_back.png", "tab_back_over.png", "tab_normal.png", "tab_down.png" (112 × 32 each), "smallhint_open.png"
// (72 × 18).
[[nodiscard]] std::vector<ArtFile> MakeWidgetKitArt();

} // namespace artgen
