#pragma once

// Placeholder art of the sample move puzzle "Sample Parking": a car park seen from above with a
// 6 × 6 grid of 80-pixel bays at (272, 144), the exit gate left of the third row, and three cars
// drawn lying to the right of their pivot (the centre of their first cell, (40, 40)): the red
// target car and the green car two cells long, the blue van three cells long.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/movepuzzle/": "background.png" (1024 × 768), "exit.png" (64 × 80),
// "car_target.png" and "car_green.png" (160 × 80), "van_blue.png" (240 × 80).
[[nodiscard]] std::vector<ArtFile> MakeParkingArt();

} // namespace artgen
