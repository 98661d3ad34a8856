#pragma once

// Placeholder art of the dossier's close-up: the open folder, one note per page of the dossier,
// the card that stands in for a page not yet open, and the close-up's close button.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "tb/topsecret/": "folder.png" (512 × 288: an open manila folder with a red band),
// "note1.png" … "note4.png" (104 × 136: written cards, each with its own small sketch: a
// harbour, a key, a map, a portrait), "note_locked.png" (104 × 136: a grey card under a wax
// seal) and "close.png" (40 × 40: a cross on a round plate).
[[nodiscard]] std::vector<ArtFile> MakeTopSecretArt();

} // namespace artgen
