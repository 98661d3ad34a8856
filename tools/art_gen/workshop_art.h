#pragma once

// Placeholder art of the sample level "Sample Workshop": the workshop wall with its fuse box and
// alarm panel (the gates of the two wire puzzles), and the wire puzzles' pictures: the circuit
// board behind the grid, the red and white wires of the six types (each 80 × 80, the wire
// running from the middle of one side through the centre to the middle of the other; the
// white ones broad, the red ones narrow so that both show where they cross), each plain and
// lit, and the lit lamps of a win and of a loss.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "levels/sample_workshop/": "workshop.png" (1024 × 768, opaque), "fuse_box.png" and
// "alarm_panel.png" (160 × 200); under "levels/sample_workshop/wires/": "board.png" (480 × 360,
// opaque), "white_XX.png", "white_XX_on.png", "red_XX.png", "red_XX_on.png" for the types NS,
// WE, NE, ES, SW, WN, "lamp_ok.png" and "lamp_fail.png" (40 × 40).
[[nodiscard]] std::vector<ArtFile> MakeWorkshopArt();

} // namespace artgen
