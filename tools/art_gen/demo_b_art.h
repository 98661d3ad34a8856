#pragma once

// The pictures of the second sample scene "levels/demo_b.xml", a workshop: two posts with a
// rope slung between them, a cabinet whose close-up opens over the scene, a vase that lights
// up under the mouse, a bell push in its four looks, the rope's strip texture, and what the
// scene's play needs: a horseshoe and a hammer to find, a wall clock, a gear to hang on a
// pegboard, a toolbox and the window with their close-ups.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "levels/demo_b/post.png" (40 × 170), "levels/demo_b/cabinet.png" (180 × 240),
// "levels/demo_b/vase.png" (90 × 140), "levels/demo_b/bell_normal.png", "bell_hover.png",
// "bell_down.png", "bell_disabled.png" (140 × 56 each), "levels/demo_b/cabinet_inside.png"
// (600 × 420, opaque: the close-up), "levels/demo_b/box.png" and "box_open.png" (90 × 64 each,
// the box in the close-up shut and opened) and "images/rope.png" (32 × 12, the rope's twisted
// strands, repeated along its length). All but the close-up are transparent round their shapes. Then
// "levels/demo_b/horseshoe.png" (56 × 56), "hammer.png" (110 × 44), "clock.png" (72 × 72), "pegboard.png"
// (180 × 120, its peg at 90, 60), "gear.png" (64 × 64), "gear_slot.png" (72 × 72, the ring that blinks over
// the peg while the gear is dragged), "toolbox.png" (130 × 80), "toolbox_inside.png" (560 × 360, opaque),
// "screws.png" (100 × 60) and "window_view.png" (560 × 380, opaque).
[[nodiscard]] std::vector<ArtFile> MakeDemoBArt();

} // namespace artgen
