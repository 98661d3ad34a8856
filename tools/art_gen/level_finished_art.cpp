/*
 * Paints the banner of a won level as one picture, from back to front: ribbon tails, their folds,
 * the plaque, then the stars. Each layer hides part of the one before, so the order must stay.
 * Most shapes are first painted slightly grown in a dark hairline colour, which leaves a thin
 * outline round them.
 */
#include "tools/art_gen/level_finished_art.h"

#include "tools/art_gen/art_canvas.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

const Rgba kInk = Colour(24, 26, 34);
const Rgba kSlate = Colour(40, 44, 56, 0.95);
const Rgba kSlateTop = Colour(58, 64, 82, 0.95);
const Rgba kGold = Colour(203, 166, 96);
const Rgba kGoldLight = Colour(236, 208, 150);
const Rgba kHeather = Colour(96, 78, 122);
const Rgba kHeatherLight = Colour(126, 106, 160);
const Rgba kHeatherDark = Colour(64, 50, 86);

// A five-pointed star round (cx, cy), first point up.
Shape Star(double cx, double cy, double outer, double inner) {
    const double pi = std::acos(-1.0);
    std::vector<std::pair<double, double>> points;
    // Ten corners, 36 degrees apart, alternate between the two radii. Y grows downwards, so the
    // start at -pi / 2 is the top: the large star's first corner is (180, 62 - 52) = (180, 10).
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -pi / 2 + i * pi / 5;
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return Polygon(std::move(points));
}

} // namespace

std::vector<ArtFile> MakeLevelFinishedArt() {
    Picture p(360, 140);
    Rgba hairline = kInk;
    hairline.a = 0.85;

    // Ribbon tails, folded behind the plaque on both sides.
    const Shape leftTail = Polygon({{6, 52}, {70, 52}, {70, 108}, {6, 108}, {24, 80}});
    // The left tail mirrored about the middle of the picture, x becoming 360 - x: 6 gives 354, 24
    // gives 336. Change both together.
    const Shape rightTail = Polygon({{354, 52}, {290, 52}, {290, 108}, {354, 108}, {336, 80}});
    const Shape tails = Union(leftTail, rightTail);
    p.Add(Grow(tails, 1.0), hairline);
    p.Add(tails, VerticalGradient(kHeatherLight, kHeatherDark, 52, 108));
    // The plaque covers these folds down to y 112, so only their tips, which reach y 116, stay
    // visible.
    p.Add(Union(Polygon({{70, 100}, {86, 100}, {70, 116}}), Polygon({{290, 100}, {274, 100}, {290, 116}})),
          kHeatherDark);

    // The plaque: gold rim round a slate body.
    const Shape plaque = RoundRect(52, 30, 308, 112, 14);
    p.Add(Grow(plaque, 1.0), hairline);
    p.Add(plaque, VerticalGradient(kGoldLight, kGold, 30, 112));
    // Inset by 6 on each side, which leaves the gold below showing as the rim.
    p.Add(RoundRect(58, 36, 302, 106, 10), VerticalGradient(kSlateTop, kSlate, 36, 106));
    p.Add(Subtract(RoundRect(64, 42, 296, 100, 7), RoundRect(66, 44, 294, 98, 6)), kHeather);

    // The stars.
    const Shape big = Star(180, 62, 52, 22);
    p.Add(Grow(big, 1.5), hairline);
    p.Add(big, VerticalGradient(kGoldLight, kGold, 12, 110));
    p.Add(Star(180, 66, 20, 9), kGoldLight);
    // Both centres lie 70 from the middle. The left star reaches x 127 and the large one begins
    // near 130, so they do not touch.
    for (const double cx : {110.0, 250.0}) {
        const Shape small = Star(cx, 72, 18, 8);
        p.Add(Grow(small, 1.0), hairline);
        p.Add(small, VerticalGradient(kGoldLight, kGold, 54, 90));
    }
    return {ArtFile{"interface/level_finished.png", p.Width(), p.Height(), p.Render()}};
}

} // namespace artgen
