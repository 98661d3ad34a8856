#pragma once

// Placeholder art of the sample mahjong level: four tile kinds (a red dot, green bamboo, a blue
// diamond, a gold star on ivory tiles of 80 × 104), each as it is, blocked (dimmed) and selected
// (a gold ground and rim); the tiles' thickness in the same three looks, wider and taller than a
// face by 6 pixels (the layer draws it right-aligned with the face, so it shows at the left and
// bottom under upper layers shifted up and right); the shared shadow; and the table behind the
// field.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/mahjong/": "kind1.png" … "kind4.png", "kind1_locked.png" …,
// "kind1_selected.png" … (80 × 104); "depth.png", "depth_locked.png", "depth_selected.png"
// (86 × 110); "shadow.png" (92 × 116); "background.png" (1024 × 768).
[[nodiscard]] std::vector<ArtFile> MakeMahjongArt();

} // namespace artgen
