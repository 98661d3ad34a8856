#pragma once

// Placeholder art of the first story level, the fruit market "(01)_Tollamberine_01_Fruits": the
// market square with its striped stall awnings and crates, and what the player finds there:
// three apples, a pear, a bunch of grapes and the lost prize basket.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "levels/tollamberine_01_fruits/": "market.png" (1024 × 768, opaque), "apple.png"
// (40 × 44), "pear.png" (40 × 56), "grapes.png" (50 × 64) and "basket.png" (120 × 84). All but
// the market are transparent round their shapes.
[[nodiscard]] std::vector<ArtFile> MakeFruitMarketArt();

} // namespace artgen
