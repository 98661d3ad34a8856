#pragma once

// Placeholder art of the in-game interface's recharging buttons and objectives page.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/tb_ispy/": "hint/button.png", "hint/button_hover.png",
// "hint/button_disabled.png" (96 × 56: a lens on a round plate), "hint/bar_bg.png",
// "hint/bar_line.png" (96 × 56: the empty and the filled bar under the lens),
// "hint/bar_text.png" (96 × 56: the lens outline drawn over the bar), "hint/progress.png"
// (4 × 4 cells of 24 × 24: a ring filling clockwise), "skip/normal.png",
// "skip/hover.png" (140 × 44: a plate with a double arrow), "skip/bg.png", "skip/progress.png",
// "skip/fg.png" (140 × 44: the plate's groove, its filling and the rim with the arrow) and
// "objectives/page.png" (240 × 180: a note sheet).
[[nodiscard]] std::vector<ArtFile> MakeRechargeArt();

} // namespace artgen
