#pragma once

// Placeholder art of the sample jigsaw "Sample Jigsaw": one 400 × 300 picture (a cottage under
// hills and a sun) cut into a 2 × 2 puzzle with round tabs. Each piece is drawn into a 264 × 214
// picture whose cell starts 32 pixels in (room for the tabs), with a shadow of the same shape;
// the level places piece (column c, row r) at (280 + 200c, 128 + 150r) so that the whole
// picture lands at (312, 160). Also the table, the tray the picture belongs in, and a small
// card with the picture on it (the hint layer).

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/jigsaw/": "background.png" (1024 × 768), "tray.png" (432 × 332),
// "hint_card.png" (180 × 140), "piece_<c><r>.png" and "shadow_<c><r>.png" (264 × 214 each).
[[nodiscard]] std::vector<ArtFile> MakeJigsawArt();

} // namespace artgen
