#pragma once

// Placeholder art of the pet screen's opening effect: the big phone that grows to full screen
// and the small phone it grows out of.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "tama/": "phone_big.png" (592 × 464, a phone held sideways whose screen (40, 40, 512,
// 384) is left transparent, so the picture of the pet screen shows through it) and
// "phone_small.png" (112 × 128, the phone icon drawn over the interface's phone in the frozen
// screen).
[[nodiscard]] std::vector<ArtFile> MakePhoneEffectArt();

} // namespace artgen
