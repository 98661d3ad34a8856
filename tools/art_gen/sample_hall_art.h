#pragma once

// The pictures of the game's two sample hidden-object levels. "Sample Hall" (levels/sample_hall/):
// the hall itself, the cabinet's door and its close-up with the key inside, the gold coin,
// a mantel clock, a folded note, a crowbar, a chest shut and prised open, the vase hidden in
// it and the vase's outline for the task panel. "Sample Rooms" (levels/sample_rooms/): the
// corridor, the door of its one room and the room's close-up.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "levels/sample_hall/hall.png" (1024 × 768, opaque), "cabinet_door.png" (150 × 210),
// "cabinet_inside.png" (560 × 380, opaque: the close-up), "key.png" (64 × 28), "coin.png"
// (40 × 40), "clock.png" (70 × 90), "note.png" (60 × 44), "crowbar.png" (110 × 30),
// "chest_closed.png" and "chest_open.png" (130 × 110), "vase.png" (70 × 110) and
// "vase_contour.png" (70 × 110, the vase's outline only); "levels/sample_rooms/rooms.png"
// (1024 × 768, opaque), "room_door.png" (120 × 200), "room_inside.png" (560 × 380, opaque) and
// "lamp.png" (48 × 64). All but the opaque ones are transparent round their shapes.
[[nodiscard]] std::vector<ArtFile> MakeSampleLevelsArt();

} // namespace artgen
