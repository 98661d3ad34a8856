#pragma once

// Placeholder art of the pet in the cell phone: strips of frames that the phone's pet view
// plays on the phone's 92 × 110 screen at (14, 30) in the phone. The view places a frame at the
// phone's own corner plus its offset (4 or 10 right, 7 up) without clipping it, so each 86 × 147
// frame holds its 72 × 117 drawing 14 right and 30 down, the drawing's top 7 rows left empty:
// the pet stands inside the screen and reaches its bottom edge.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "tama/phone/cavy_call.png" and "tama/phone/marten_call.png": six frames in which the pet's
// head (drawn as the laboratory draws that pet) rises from below the screen with open mouth and
// raised ears, calling; and "interface/tama/phone_anim_01/phone_anim_01.png": eight frames in
// which the cavy, small, peeks up from the screen's lower corner and blinks.
[[nodiscard]] std::vector<ArtFile> MakePetPhoneArt();

} // namespace artgen
