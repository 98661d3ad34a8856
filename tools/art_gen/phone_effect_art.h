#pragma once

// Placeholder art of the phone full-screen effects: the big phone that grows to full screen,
// the small phone it grows out of and the first pet cut-scene's caller.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "tama/": "phone_big.png" (592 × 464, a phone held sideways whose screen (40, 40, 512,
// 384) is left transparent, so the picture of the pet screen shows through it),
// "phone_small.png" (112 × 128, the phone icon drawn over the interface's phone in the frozen
// screen), and "phone_caller.png" (92 × 110, the first pet cut-scene's caller in the phone's
// screen).
[[nodiscard]] std::vector<ArtFile> MakePhoneEffectArt();

} // namespace artgen
