#pragma once

// The pictures of the start-up splashes and their loading bar.

#include "tools/art_gen/interface_art.h"

#include <vector>

namespace artgen {

// "images/splash/": four full screens (1024 × 768: the studio's, the sponsor's, the title
// screen's backdrop and the exit screen's, its glow in the middle), the spinning logo (220 × 220 medallion),
// the title plate (480 × 96), the loading bar (420 × 28) and its thumb (48 × 14). The screens are drawn with
// fewer samples a pixel: they are large and their edges soft anyway.
[[nodiscard]] std::vector<ArtFile> MakeSplashArt();

} // namespace artgen
