#pragma once

// Placeholder art of the tile mini-games' HUD and end pictures: the board clock's five dial
// images and the two pictures the sample match-3 level shows when it is won.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "interface/clock/circle3.png", "circle2.png", "circle1.png", "center.png", "arrow.png" (64 × 64
// each, drawn in that order round one centre: gold rim, slate bezel, dark face with ticks, a
// soft heather glow behind the digits, and the fixed gold pointer at twelve o'clock), and
// "minigames/match3/end_pic_0.png", "end_pic_1.png" (480 × 360: the medallion found in a dusk
// valley, then the medallion shining over the valley at night).
[[nodiscard]] std::vector<ArtFile> MakeMatch3HudArt();

} // namespace artgen
