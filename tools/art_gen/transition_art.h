#pragma once

// The level-change transition's brush: a wide stroke of black paint whose ragged leading edge
// sweeps the screen from left to right.

#include "tools/art_gen/interface_art.h"

namespace artgen {

// "interface/transitions/brush.png": 400 × 768, opaque black on its left side (it continues
// the black cover the transition paints behind it), bristle streaks and a few spatters on its
// right.
[[nodiscard]] ArtFile MakeTransitionBrush();

} // namespace artgen
