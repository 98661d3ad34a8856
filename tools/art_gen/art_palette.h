#pragma once

// The placeholder art's shared palette (so the interface, the widget kit and the scenes read as
// one game) and the step from a painted picture to a file.

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/interface_art.h"

#include <string>
#include <utility>

namespace artgen {

inline const Rgba kInk = Colour(24, 26, 34);
inline const Rgba kSlate = Colour(40, 44, 56, 0.95);
inline const Rgba kSlateTop = Colour(58, 64, 82, 0.95);
inline const Rgba kSlateEdge = Colour(78, 86, 108);
inline const Rgba kGold = Colour(203, 166, 96);
inline const Rgba kGoldLight = Colour(236, 208, 150);
inline const Rgba kHeather = Colour(96, 78, 122);
inline const Rgba kHeatherLight = Colour(126, 106, 160);
inline const Rgba kHeatherBright = Colour(150, 128, 186);
inline const Rgba kHeatherDark = Colour(64, 50, 86);
inline const Rgba kParchment = Colour(244, 236, 216);
inline const Rgba kParchmentShade = Colour(212, 200, 172);
inline const Rgba kRose = Colour(198, 74, 72);
inline const Rgba kTeal = Colour(64, 150, 156);
inline const Rgba kTealLight = Colour(150, 222, 214);
inline const Rgba kGrey = Colour(92, 92, 98);
inline const Rgba kGreyLight = Colour(128, 128, 134);
inline const Rgba kParchmentDim = Colour(170, 168, 160);

// The picture rendered with samples × samples points a pixel, as the file at `path`.
[[nodiscard]] inline ArtFile Drawn(std::string path, const Picture& picture, int samples = 6) {
    return ArtFile{std::move(path), picture.Width(), picture.Height(), picture.Render(samples)};
}

} // namespace artgen
