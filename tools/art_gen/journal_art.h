#pragma once

// Placeholder art of the journal: the open book, its flip frames, its buttons, the loading
// indicator of a level load and one picture for its pages.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// Under "interface/journal/": "book.png" (800 × 560: two parchment pages in a leather cover),
// "flip_1.png" … "flip_3.png" (400 × 520: a page turning, narrower in the middle frame),
// "close.png", "close_hover.png", "close_disabled.png" (48 × 48: a cross on a round plate),
// "prev.png", "next.png", "back4.png", "forward4.png" with "_hover" and "_disabled" looks
// (48 × 48: single and double arrows; the disabled look is faint on the page),
// "loading_strip.png" (four 64 × 64 frames of a ring filling), "loading_box.png" (220 × 56: a plate for the
// loading words), "menu.png" (120 × 44: a flat ornament plate) and "harbour.png" (200 × 140: a sketch of a
// harbour for a page).
[[nodiscard]] std::vector<ArtFile> MakeJournalArt();

} // namespace artgen
