#include "tools/art_gen/movie_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

namespace artgen {

std::vector<ArtFile> MakeMovieArt() {
    Picture overlay(1024, 768);
    const Rgba bar = Colour(0, 0, 0, 200.0 / 255.0);
    overlay.Add(RoundRect(-10, -10, 1034, 70, 0), bar);
    overlay.Add(RoundRect(-10, 698, 1034, 778, 0), bar);
    // Two lines of the subtitle font with room around them; soft at the ends.
    overlay.Add(RoundRect(96, 588, 928, 662, 18), Colour(0, 0, 0, 0.6));
    return {Drawn("movies/letterbox.png", overlay, 2)};
}

} // namespace artgen
