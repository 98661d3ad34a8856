#pragma once

// The word seek's sample art and the hint spotlight's frame.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "minigames/wordseek/": the board's background (1024 × 768: a heather wall with a parchment
// sheet where the letters sit and a slate shelf for the pictures), the five words' hidden and
// found pictures (96 × 72: a grey silhouette, then the coloured shape), the selection box (48 × 48,
// drawn as a nine-patch); "interface/tooltip_mask.png" (64 × 64 gold frame, clear middle);
// "interface/clues/panel.png" (540 × 400, with a picture square at (180, 30)-(360, 166)) and
// "interface/clues/sample_clue.png" (360 × 166: the key in that square, clear elsewhere, since the
// dialog draws the clue picture at the panel's corner);
// "interface/cursors/cursor_wordseek_text.png" (32 × 32 text beam with a magnifier ring).
[[nodiscard]] std::vector<ArtFile> MakeWordSeekArt();

} // namespace artgen
