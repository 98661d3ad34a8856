#pragma once

// The picture layers of the sample scene "levels/demo_a.xml": a room, its door closed and
// open, and a key lying on the floor, plain and glinting.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "levels/demo_a/room.png" (1024 × 768, opaque), "levels/demo_a/door_closed.png" and
// "door_open.png" (200 × 370, opaque, laid into the room's door frame at 700, 230),
// "levels/demo_a/key.png" and "key_glint.png" (96 × 40, transparent round the key).
[[nodiscard]] std::vector<ArtFile> MakeSceneArt();

} // namespace artgen
