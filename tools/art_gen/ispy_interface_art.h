#pragma once

// The hidden-object scene's own interface art: the wrong-click penalty mark and the two hint
// animations (the claw that scratches over an object, the arrow that points the way to another
// place), each a strip of frames with the animation description that plays it once.

#include "tools/art_gen/interface_art.h"
#include "tools/art_gen/scene_art.h"

#include <vector>

namespace artgen {

// "interface/penalty.png" (64 × 64, a red ring with a cross, transparent round it);
// "interface/tb_ispy/anim_claws/clawhint.png" (8 frames of 96 × 96 side by side: a paw comes
// down, its three claws leave scratches, and it lifts away);
// "interface/tb_ispy/anim_goto_arrow/goto_arrow.png" (8 frames of 96 × 64: a gold arrow
// pointing right, nudging forward and back); "interface/ispy_new_mask.png" (1024 × 768, clear
// with an opaque band from y 704 down: the plain scene board's play-area mask).
[[nodiscard]] std::vector<ArtFile> MakeIspyInterfaceArt();

// "interface/tb_ispy/anim_claws/clawhint.xml" and
// "interface/tb_ispy/anim_goto_arrow/goto_arrow.xml": the strips cut into their frames and
// played once ("once"), so the hint knows when its animation has ended.
[[nodiscard]] std::vector<TextFile> MakeIspyInterfaceTexts();

} // namespace artgen
