#pragma once

// The banner a board shows when its level is won.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "interface/level_finished.png": 360 × 140, a heather ribbon with folded gold-rimmed tails
// behind a slate plaque, a large gold star in its middle and two small ones beside it.
[[nodiscard]] std::vector<ArtFile> MakeLevelFinishedArt();

} // namespace artgen
