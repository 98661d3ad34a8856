#pragma once

// Placeholder art of the story level "(02)_Tollamberine_02_Harbour": the old harbour on a foggy
// morning (the lighthouse on its headland, a sailing boat and a rowing boat on the water, piles,
// the stone quay with its bollards, crates, a barrel under a net and gulls, all drawn into the
// background), and the five things the player finds there.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "levels/tollamberine_02_harbour/": "harbour.png" (1024 × 768, opaque), "anchor.png"
// (64 × 76), "lifebuoy.png" (64 × 64), "oar.png" (128 × 30), "fish.png" (72 × 36) and "key.png"
// (64 × 30), each transparent round its shape.
[[nodiscard]] std::vector<ArtFile> MakeHarbourArt();

} // namespace artgen
