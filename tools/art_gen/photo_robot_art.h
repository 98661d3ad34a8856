#pragma once

// Placeholder art of the sample photo robot: a dark study with a projection screen, the
// projector with its slot and its button (four looks), the warm light it throws on the screen
// with a face's outline, two parts of a face (eyes and mouth) of three slides each, their slide
// stocks with shadows, the remote control's part icons and arrow buttons (three looks), the
// ticks that show a part is right and the golden frame of the found face.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/photorobot/": "background.png" (1024 × 768), "projector*.png",
// "screen_light.png", "found_frame.png", "eyes_1.png" … "eyes_3.png", "mouth_1.png" …
// "mouth_3.png", "stock_eyes.png", "stock_mouth.png", "stock_shadow.png", "rc_eyes.png",
// "rc_mouth.png", "arrow_left*.png", "arrow_right*.png" and "tick.png".
[[nodiscard]] std::vector<ArtFile> MakePhotoRobotArt();

} // namespace artgen
