#pragma once

// Placeholder art of the sample maze "Sample Maze": the tile set of 220-pixel cells under
// "images/maze/" (ground, the shading along walls, walls in three variants per side, outer and
// inner corners, the screen's vignette and the path marker), and under "minigames/maze/" the
// decals, the torch animation, the party's looks and the minimap's frame.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "images/maze/": the 30 tiles of the set and "small_circle"; "minigames/maze/": "rock",
// "fern", "torch" (4 frames of 48 × 64), "hero_<a|b>_<n|s|w|e>" (2 frames of 56 × 56) and
// "minimap_frame" (229 × 229).
[[nodiscard]] std::vector<ArtFile> MakeMazeArt();

} // namespace artgen
