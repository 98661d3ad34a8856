#pragma once

// Placeholder art of the cut-scenes.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "movies/letterbox.png" (1024 × 768), the overlay every cut-scene draws over its video: black
// bars of alpha 200 along the top (70 rows) and the bottom (70 rows), and under the subtitle
// lines (movies/config.xml: from y 600, 800 wide from x 112) a plate that darkens whatever
// the video shows there, so that the subtitles read on any picture.
[[nodiscard]] std::vector<ArtFile> MakeMovieArt();

} // namespace artgen
