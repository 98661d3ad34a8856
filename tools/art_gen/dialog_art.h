#pragma once

// The front end's dialog boxes: the box panel, the pause menu's panel, the loading screen's
// panel, an ornament decal, and the options box's check box and slider pieces.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "interface/dialog_panel.png" 512 × 288, "interface/menu_panel.png" 280 × 320,
// "interface/question_panel.png" 512 × 336 (covers the menu panel when both are centred),
// "interface/loading_panel.png" 480 × 120 (slate bodies in gold rims), "interface/dialog_decal.png"
// 48 × 48 (a gold diamond), "interface/options_panel.png" 512 × 288 (the panel with five empty
// check boxes at (40, 130), (200, 130), (360, 130), (40, 176), (200, 176) and two slider troughs
// from x 200 at y 36 and 80), "interface/checkbox.png" 32 × 32 (the tick a checked box draws),
// "interface/slider_track.png" 256 × 24 (the filled part), "interface/slider_thumb.png"
// 20 × 28, and the shop's "interface/shop_panel.png" 600 × 440, "interface/btn_plus.png",
// "interface/btn_plus_hover.png", "interface/btn_minus.png", "interface/btn_minus_hover.png"
// (26 × 26), "interface/shop_value.png" 54 × 18 and "interface/shop_relaxed.png" 240 × 44.
[[nodiscard]] std::vector<ArtFile> MakeDialogArt();

} // namespace artgen
