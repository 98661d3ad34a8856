#pragma once

// Placeholder art of the dossier's close-ups: the open folder, one note per page of the dossier,
// the card that stands in for a page not yet open, the close-up's close button and the
// sketchbook's sheet.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "tb/topsecret/": "folder.png" (512 × 288: an open manila folder with a red band),
// "note1.png" … "note4.png" (104 × 136: written cards, each with its own small sketch: a
// harbour, a key, a map, a portrait), "note_locked.png" (104 × 136: a grey card under a wax
// seal), "close.png" (40 × 40: a cross on a round plate) and "sketches.png" (512 × 288: the
// sketchbook's open sheet, pencil sketches of the lantern, the cottage, the sailboat and the moor).
[[nodiscard]] std::vector<ArtFile> MakeTopSecretArt();

} // namespace artgen
