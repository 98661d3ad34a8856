#pragma once

// A pen stroke font for the placeholder art's captions and titles: letters on a unit grid
// (baseline y = 0, x-height y = -1, ascenders and capitals to -1.5), each a list of polylines
// drawn as round-ended strokes. It holds the letters the art writes; any other character is a
// space.

#include "tools/art_gen/art_canvas.h"

#include <string>

namespace artgen {

// The width of the text in units (letters and the gaps between them).
[[nodiscard]] double StrokeTextWidth(const std::string& text);

// The text's strokes from its left edge on its baseline, `size` pixels to the unit, each stroke
// `halfWidth` pixels either side of its line.
[[nodiscard]] Shape StrokeText(const std::string& text, double left, double baseline, double size,
                               double halfWidth);

} // namespace artgen
