#pragma once

// Placeholder art of the garage in "Sample Rooms": the garage door beside the corridor's room
// door, the lamp over it that lights once the garage is cleared, and the traffic-jam puzzle the
// door opens: the yard with its 6 × 6 grid, the exit, three cars drawn lying to the right of
// their pivot (the model turns them by their angle) and the driver who walks out in place of
// the red car.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "levels/sample_rooms/": "garage_door.png" (140 × 200), "garage_lamp.png" (40 × 32);
// under "levels/sample_rooms/traffic/": "yard.png" (600 × 400, opaque; the grid of 60-pixel
// cells at (200, 20)), "exit.png" (60 × 80), "car_red.png" and "car_blue.png" (116 × 52, two
// cells, pivot (28, 26)), "truck.png" (176 × 52, three cells, pivot (28, 26)),
// "oil_stain.png" (80 × 50, the scene object drawn under the cars) and
// "driver_strip.png" (192 × 64: four walking frames of 48 × 64 side by side).
[[nodiscard]] std::vector<ArtFile> MakeTrafficRoomArt();

} // namespace artgen
