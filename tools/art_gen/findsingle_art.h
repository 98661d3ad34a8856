#pragma once

// Placeholder art of the sample find-single flask "Sample Flask" (and the study's flask): a round
// flask on a laboratory bench, its bulb centred at (512, 440) with an inner radius of 230 and a
// neck up to y = 90; the glass drawn in front of the molecules; two kinds of molecule.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "minigames/findsingle/": "background.png" and "front.png" (1024 × 768),
// "molecule_red.png" and "molecule_blue.png" (44 × 44), "desk_flask.png" (96 × 120, the study's
// gate to its flask) and "desk_flask_calm.png" (the same, its molecules gone), "study_flask.png" (1024 × 768,
// the flask alone, see-through around it).
[[nodiscard]] std::vector<ArtFile> MakeFindSingleArt();

} // namespace artgen
