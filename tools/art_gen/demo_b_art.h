#pragma once

// The pictures of the second sample scene "levels/demo_b.xml", a workshop: two posts with a
// rope slung between them, a cabinet whose close-up opens over the scene, a vase that lights
// up under the mouse, a bell push in its four looks, and the rope's strip texture.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "levels/demo_b/post.png" (40 × 170), "levels/demo_b/cabinet.png" (180 × 240),
// "levels/demo_b/vase.png" (90 × 140), "levels/demo_b/bell_normal.png", "bell_hover.png",
// "bell_down.png", "bell_disabled.png" (140 × 56 each), "levels/demo_b/cabinet_inside.png"
// (600 × 420, opaque: the close-up), "levels/demo_b/box.png" (90 × 64) and
// "images/rope.png" (32 × 12, the rope's twisted strands, repeated along its length). All but
// the close-up are transparent round their shapes.
[[nodiscard]] std::vector<ArtFile> MakeDemoBArt();

} // namespace artgen
