#pragma once

// Placeholder art of the sample swap puzzle: one picture (a lake at sunset under hills, 480 ×
// 320) cut 3 × 2 into tiles of 160 × 160, each as a loose tile (a dark edge, so the cuts show
// while the picture is scrambled) and as its finished piece (no edge, so the solved picture is
// seamless), and the board's background.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/swap/": "tile1.png" … "tile6.png" and "placed1.png" … "placed6.png"
// (160 × 160, row by row from the top left) and "background.png" (1024 × 768).
[[nodiscard]] std::vector<ArtFile> MakeSwapArt();

} // namespace artgen
