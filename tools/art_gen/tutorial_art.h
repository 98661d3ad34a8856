#pragma once

// Placeholder art of the tutorial player's spotlight: the spot picture stretched over the
// lit rectangle and the caption shown while the player may click anywhere.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "interface/tutorial_spot.png" (128 × 128: a transparent middle of 96 × 96, the part that
// covers the spot, fading over a soft edge into the shadow colour, which fills the rim and the
// top-left pixel) and "interface/click_anywhere.png" (420 × 44: "click anywhere to continue"
// in parchment strokes on a dark plate).
[[nodiscard]] std::vector<ArtFile> MakeTutorialArt();

} // namespace artgen
