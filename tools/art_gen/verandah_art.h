#pragma once

// Placeholder art of the story level "(02)_Tollamberine_03_Verandah": a covered wooden verandah
// over a garden at dusk (roof beam, posts, railing, a small table and a bench drawn into the
// background), and the five things the player finds on it.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "levels/tollamberine_03_verandah/": "verandah.png" (1024 × 768, opaque), "seed_bag.png"
// (60 × 70), "ball.png" (48 × 48), "watering_can.png" (96 × 70), "teacup.png" (56 × 40) and
// "lantern.png" (44 × 84), each transparent round its shape.
[[nodiscard]] std::vector<ArtFile> MakeVerandahArt();

} // namespace artgen
