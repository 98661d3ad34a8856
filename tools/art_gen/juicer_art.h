#pragma once

// Placeholder art of the juicer sample level, under "minigames/juicer/": five fruits
// "fruit_1.png" … "fruit_5.png" (44 × 44: apple, orange, lemon, grapes, pear) and their shared
// "fruit_shadow.png"; the scene's "background.png" (1024 × 768, a kitchen wall and counter with a
// well under the grid); a glass in four parts, "glass_back.png", "glass_front.png" (see-through
// but for its rim and outline), "glass_shadow.png" (64 × 100) and "juice.png" (48 × 76, white, so
// the glass's colour tints it); the cup, "cup_back.png" and "cup_front.png" (120 × 120).

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

[[nodiscard]] std::vector<ArtFile> MakeJuicerArt();

} // namespace artgen
