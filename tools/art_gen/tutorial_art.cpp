#include "tools/art_gen/tutorial_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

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
constexpr double kHoleSide = 96;   // "real_w" and "real_h" in tutorial.xml
constexpr double kHoleRadius = 14;
constexpr double kFade = 14;       // soft edge, inside the 16-pixel rim

// A pen stroke font for the caption: lower-case letters on a unit grid (baseline y = 0,
// x-height y = -1, ascenders to -1.5), each a list of polylines.
using Stroke = std::vector<std::pair<double, double>>;
struct Glyph {
    double width;
    std::vector<Stroke> strokes;
    bool dot = false;   // the dot of an "i"
};

// Points on a circle of centre (0.5, -0.5) and radius 0.5 from angle a0 to a1 (degrees,
// counter-clockwise on screen, 0 pointing right).
Stroke Arc(double a0, double a1, double cx = 0.5, double cy = -0.5, double r = 0.5) {
    Stroke s;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * std::numbers::pi / 180.0;
        s.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
    }
    return s;
}

Stroke Joined(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Glyph Letter(char c) {
    switch (c) {
    case 'a': return {1.0, {Arc(0, 360), {{1, -1}, {1, 0}}}};
    case 'c': return {0.9, {Arc(45, 315)}};
    case 'e': return {1.0, {Joined({{0, -0.5}, {1, -0.5}}, Arc(0, 320))}};
    case 'h': return {1.0, {{{0, -1.5}, {0, 0}}, Joined(Arc(180, 0), {{1, 0}})}};
    case 'i': return {0.0, {{{0, -1}, {0, 0}}}, true};
    case 'k': return {0.8, {{{0, -1.5}, {0, 0}}, {{0.8, -1}, {0, -0.35}}, {{0.28, -0.58}, {0.8, 0}}}};
    case 'l': return {0.0, {{{0, -1.5}, {0, 0}}}};
    case 'n': return {1.0, {{{0, -1}, {0, 0}}, Joined(Arc(180, 0), {{1, 0}})}};
    case 'o': return {1.0, {Arc(0, 360)}};
    case 'r': return {0.7, {{{0, -1}, {0, 0}}, Arc(180, 60, 0.5, -0.45, 0.5)}};
    case 't': return {0.6, {{{0.2, -1.4}, {0.2, 0}}, {{-0.1, -1}, {0.6, -1}}}};
    case 'u': return {1.0, {Joined({{0, -1}}, Arc(180, 360)), {{1, -1}, {1, 0}}}};
    case 'w': return {1.4, {{{0, -1}, {0.35, 0}, {0.7, -0.75}, {1.05, 0}, {1.4, -1}}}};
    case 'y': return {1.0, {{{0, -1}, {0.5, 0}}, {{1, -1}, {0.3, 0.5}, {0.1, 0.5}}}};
    default: return {0.5, {}};   // space
    }
}

constexpr double kLetterGap = 0.38;

double TextWidth(const std::string& text) {
    double w = 0;
    for (const char c : text)
        w += Letter(c).width + kLetterGap;
    return w - kLetterGap;
}

// The text's strokes at the given left edge and baseline, `size` pixels to the unit.
Shape TextShape(const std::string& text, double left, double baseline, double size, double halfWidth) {
    std::vector<Shape> parts;
    double x = left;
    for (const char c : text) {
        const Glyph g = Letter(c);
        for (const Stroke& s : g.strokes)
            for (std::size_t i = 1; i < s.size(); ++i)
                parts.push_back(Capsule(x + s[i - 1].first * size, baseline + s[i - 1].second * size,
                                        x + s[i].first * size, baseline + s[i].second * size, halfWidth));
        if (g.dot) parts.push_back(Circle(x, baseline - 1.4 * size, halfWidth * 1.3));
        x += (g.width + kLetterGap) * size;
    }
    return Union(std::move(parts));
}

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
        c.a *= t * t * (3 - 2 * t);   // smooth step: no visible ring where the fade starts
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
    const double left = (420 - TextWidth(text) * size) / 2;
    const double baseline = 29;
    caption.Add(TextShape(text, left + 1, baseline + 1, size, 1.6), Colour(0, 0, 0, 0.6));
    caption.Add(TextShape(text, left, baseline, size, 1.4), kParchment);
    return Drawn("interface/click_anywhere.png", caption);
}

} // namespace

std::vector<ArtFile> MakeTutorialArt() {
    return {SpotPicture(), ClickAnywherePicture()};
}

} // namespace artgen
