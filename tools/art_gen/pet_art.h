#pragma once

// Placeholder art of the virtual pet: the wish icons the pet screens show above a pet, one per
// wish type of the sample pet file, and the dimmed icon of a wish that cannot be served.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "tama/": "wish_hunger.png" (a bowl of seeds), "wish_play.png" (a striped ball),
// "wish_health.png" (a cross), each 40 × 40 on a round badge, and "wish_inactive.png" (the same
// badge in grey with a dash).
[[nodiscard]] std::vector<ArtFile> MakePetArt();

} // namespace artgen
