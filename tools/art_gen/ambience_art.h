#pragma once

// The pictures of the ambience scene "levels/ambience.xml": an evening meadow with a stone
// basin and a signpost, the signpost again on its own (the scene draws it in front of its
// clouds), a strip of clouds that scrolls over the sky, a sign and a lantern that swing
// on the post, a bottle in the grass and a glint sprite (the fireflies, the glints and the
// sparks of the scene).

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "levels/ambience/meadow.png" (1024 × 768, opaque), "levels/ambience/signpost.png" (304 × 490,
// the post, arm and brace, placed at (590, 176)), "levels/ambience/clouds.png" (800 × 160,
// transparent round the clouds, seamless when tiled side by side), "levels/ambience/sign.png"
// (180 × 112, the board with its two chains), "levels/ambience/lantern.png" (48 × 84, hook at
// the top middle), "levels/ambience/bottle.png" (40 × 72) and "levels/ambience/glint.png"
// (32 × 32, a white four-pointed star with a soft halo).
[[nodiscard]] std::vector<ArtFile> MakeAmbienceArt();

} // namespace artgen
