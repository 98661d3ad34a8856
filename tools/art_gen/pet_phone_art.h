#pragma once

// Placeholder art of the pet in the cell phone: strips of frames that the phone's pet view
// plays on the phone's 92 × 110 screen. Each frame is 72 × 117 (the view places it 7 pixels
// above the screen, so it reaches the screen's bottom edge).

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "tama/phone/cavy_call.png" and "tama/phone/marten_call.png": six frames in which the pet's
// head rises from below the screen with open mouth and raised ears, calling; and
// "interface/tama/phone_anim_01/phone_anim_01.png": eight frames in which a small grey pet peeks
// up from the screen's lower corner and blinks.
[[nodiscard]] std::vector<ArtFile> MakePetPhoneArt();

} // namespace artgen
