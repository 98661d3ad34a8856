#pragma once

// Placeholder art of the match-3 engine: six element types, each with a see-through ("empty")
// picture in which a resting key piece shows, one shadow they share, the selection frame, and
// four key pieces cut from one medallion with the pieces' shared shadow; the sample board's
// background, interface overlay, grid frame and the medallion's outline.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// The six element types in table order: ruby, emerald, sapphire, topaz, amethyst, pearl.
[[nodiscard]] const std::vector<const char*>& Match3ElementTypeNames();

// Under "minigames/match3/": "<type>.png" and "<type>_empty.png" (44 × 44: a gem of its own
// colour and outline; the empty one with a round hole of radius 13 in the middle),
// "shadow.png" (44 × 44 soft dark oval), "selection.png" (52 × 52 gold frame),
// "piece_0.png" … "piece_3.png" (32 × 32, the quarters of a 64 × 64 medallion, top-left,
// top-right, bottom-left, bottom-right), "piece_shadow.png" (32 × 32 soft dark square),
// "background.png" and "interface.png" (800 × 600, the interface see-through above its HUD
// bar), "trafaret.png" (408 × 408 gold frame) and "medallion_ghost.png" (64 × 64).
[[nodiscard]] std::vector<ArtFile> MakeMatch3Art();

} // namespace artgen
