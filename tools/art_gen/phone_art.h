#pragma once

// Placeholder art of the in-game cell phone: its body with a window for the screen, the click
// mask of its outline, the answer button and its blink, the sound wave and a caller picture.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/tb_ispy/phone/": "front.png" (120 × 200: the body, transparent outside its
// rounded outline and in the screen window at (14, 30) of 92 × 110), "mask.png" (the outline,
// opaque), "answer.png" and "answer_blink.png" (60 × 26: a green pill with a handset, and the
// glow drawn over it), "wave.png" (40 × 40: a ring), "caller.png" (92 × 110: a portrait
// silhouette).
[[nodiscard]] std::vector<ArtFile> MakePhoneArt();

} // namespace artgen
