#pragma once

// Placeholder sprites of the particle systems: the engine's default soft spot, a spark strip
// for animated particles and a spawn mask.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "data/particles/gfx_spot_01.png" (the emitter's default sprite, relative to the data folder
// as working folder): 32 × 32, white, alpha falling smoothly from the middle to the rim.
// "particles/spark_strip.png": four 16 × 16 frames side by side, a four-pointed white spark
// shrinking frame by frame. "particles/mask_heart.png": 64 × 64, a white heart on opaque black
// (every pixel that is not opaque black is a spawn point).
[[nodiscard]] std::vector<ArtFile> MakeParticleArt();

} // namespace artgen
