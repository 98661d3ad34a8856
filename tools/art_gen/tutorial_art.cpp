#include "tools/art_gen/tutorial_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"
#include "tools/art_gen/stroke_font.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

// The screen around the spot: dark, but the board still reads through it, since the tips talk
// about what lies there.
const Rgba kShadow = Colour(10, 12, 20, 0.69);

constexpr int kSpotSide = 128;
constexpr double kHoleSide = 96; // "real_w" and "real_h" in tutorial.xml
constexpr double kHoleRadius = 14;
constexpr double kFade = 14; // soft edge, inside the 16-pixel rim

// Distance outside the rounded hole (0 inside it).
double OutsideHole(double x, double y) {
    const double lo = (kSpotSide - kHoleSide) / 2 + kHoleRadius;
    const double hi = (kSpotSide + kHoleSide) / 2 - kHoleRadius;
    const double dx = std::max({lo - x, 0.0, x - hi});
    const double dy = std::max({lo - y, 0.0, y - hi});
    return std::max(0.0, std::hypot(dx, dy) - kHoleRadius);
}

ArtFile SpotPicture() {
    Picture spot(kSpotSide, kSpotSide);
    const Shape whole = RoundRect(-1, -1, kSpotSide + 1, kSpotSide + 1, 0);
    spot.Add(whole, [](double x, double y) {
        const double t = std::min(1.0, OutsideHole(x, y) / kFade);
        Rgba c = kShadow;
        c.a *= t * t * (3 - 2 * t); // smooth step: no visible ring where the fade starts
        return c;
    });
    return Drawn("interface/tutorial_spot.png", spot);
}

ArtFile ClickAnywherePicture() {
    const std::string text = "click anywhere to continue";
    const double size = 13;
    Picture caption(420, 44);
    caption.Add(RoundRect(0, 0, 420, 44, 12), Colour(24, 26, 34, 0.8));
    caption.Add(RoundRect(2, 2, 418, 42, 10), Colour(58, 64, 82, 0.5));
    const double left = (420 - StrokeTextWidth(text) * size) / 2;
    const double baseline = 29;
    caption.Add(StrokeText(text, left + 1, baseline + 1, size, 1.6), Colour(0, 0, 0, 0.6));
    caption.Add(StrokeText(text, left, baseline, size, 1.4), kParchment);
    return Drawn("interface/click_anywhere.png", caption);
}

} // namespace

std::vector<ArtFile> MakeTutorialArt() {
    return {SpotPicture(), ClickAnywherePicture()};
}

} // namespace artgen
