#pragma once

// Placeholder art of the boards' own buttons: the mini-game hint button and the shuffle button,
// each in its normal, hover and disabled look.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "interface/interface_general_hint.png", "..._hover.png", "..._disabled.png" (a lantern) and
// "interface/interface_shuffle.png", "..._hover.png", "..._disabled.png" (two crossed arrows);
// 78 × 48 each: a round plate on the left and a plaque on the right under the count.
[[nodiscard]] std::vector<ArtFile> MakeBoardArt();

} // namespace artgen
