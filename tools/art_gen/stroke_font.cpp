/*
 * Turns text into one shape: each character is looked up as a few polylines, and a capsule is laid
 * between each pair of neighbouring points. The glyphs are built afresh from arcs and joined lines
 * on each lookup, so nothing is kept between calls. Measuring and drawing both advance by the
 * glyph's width plus the same gap, which lets a caller centre a text by its measured width.
 */
#include "tools/art_gen/stroke_font.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace artgen {

namespace {

using Stroke = std::vector<std::pair<double, double>>;
struct Glyph {
    double width;
    std::vector<Stroke> strokes;
    bool dot = false; // the dot of an "i"
};

// Points on a circle of centre (cx, cy) and radius r from angle a0 to a1 (degrees,
// counter-clockwise on screen, 0 pointing right).
Stroke Arc(double a0, double a1, double cx = 0.5, double cy = -0.5, double r = 0.5) {
    Stroke s;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * std::numbers::pi / 180.0;
        // Screen y grows downward, so the sine is subtracted: with the default circle, Arc(180, 0)
        // runs from (0, -0.5) over the top at (0.5, -1) to (1, -0.5).
        s.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
    }
    return s;
}

// The pen stays down between the two parts, so a straight line links the end of `a` to the start
// of `b`. In an "h" that line is the right leg, from (1, -0.5) to (1, 0).
Stroke Joined(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Glyph Letter(char c) {
    switch (c) {
    case 'a':
        return {1.0, {Arc(0, 360), {{1, -1}, {1, 0}}}};
    case 'c':
        return {0.9, {Arc(45, 315)}};
    case 'e':
        return {1.0, {Joined({{0, -0.5}, {1, -0.5}}, Arc(0, 320))}};
    case 'h':
        return {1.0, {{{0, -1.5}, {0, 0}}, Joined(Arc(180, 0), {{1, 0}})}};
    case 'i':
        // A single upright has no width of its own; only the letter gap moves the pen on.
        return {0.0, {{{0, -1}, {0, 0}}}, true};
    case 'k':
        return {0.8, {{{0, -1.5}, {0, 0}}, {{0.8, -1}, {0, -0.35}}, {{0.28, -0.58}, {0.8, 0}}}};
    case 'l':
        return {0.0, {{{0, -1.5}, {0, 0}}}};
    case 'm':
        return {1.6,
                {{{0, -1}, {0, 0}},
                 Joined(Arc(180, 0, 0.4, -0.6, 0.4), {{0.8, 0}}),
                 Joined(Arc(180, 0, 1.2, -0.6, 0.4), {{1.6, 0}})}};
    case 'n':
        return {1.0, {{{0, -1}, {0, 0}}, Joined(Arc(180, 0), {{1, 0}})}};
    case 'o':
        return {1.0, {Arc(0, 360)}};
    case 'r':
        return {0.7, {{{0, -1}, {0, 0}}, Arc(180, 60, 0.5, -0.45, 0.5)}};
    case 's':
        return {0.8, {Joined(Arc(20, 270, 0.4, -0.75, 0.25), Arc(90, -160, 0.4, -0.25, 0.25))}};
    case 't':
        return {0.6, {{{0.2, -1.4}, {0.2, 0}}, {{-0.1, -1}, {0.6, -1}}}};
    case 'u':
        return {1.0, {Joined({{0, -1}}, Arc(180, 360)), {{1, -1}, {1, 0}}}};
    case 'w':
        return {1.4, {{{0, -1}, {0.35, 0}, {0.7, -0.75}, {1.05, 0}, {1.4, -1}}}};
    case 'y':
        return {1.0, {{{0, -1}, {0.5, 0}}, {{1, -1}, {0.3, 0.5}, {0.1, 0.5}}}};
    case 'G':
        return {1.4, {Joined(Arc(40, 320, 0.7, -0.75, 0.75), {{1.27, -0.62}, {0.85, -0.62}})}};
    case 'M':
        return {1.3, {{{0, 0}, {0, -1.5}, {0.65, -0.55}, {1.3, -1.5}, {1.3, 0}}}};
    default:
        return {0.5, {}}; // space
    }
}

constexpr double kLetterGap = 0.38;

} // namespace

double StrokeTextWidth(const std::string& text) {
    double w = 0;
    for (const char c : text)
        w += Letter(c).width + kLetterGap;
    // The last letter has no gap after it: "hi" is 1 + 0.38 + 0 = 1.38 units.
    return w - kLetterGap;
}

Shape StrokeText(const std::string& text, double left, double baseline, double size, double halfWidth) {
    std::vector<Shape> parts;
    double x = left;
    for (const char c : text) {
        const Glyph g = Letter(c);
        for (const Stroke& s : g.strokes)
            for (std::size_t i = 1; i < s.size(); ++i)
                parts.push_back(Capsule(x + s[i - 1].first * size, baseline + s[i - 1].second * size,
                                        x + s[i].first * size, baseline + s[i].second * size, halfWidth));
        if (g.dot) parts.push_back(Circle(x, baseline - 1.4 * size, halfWidth * 1.3));
        // Must match the sum in StrokeTextWidth, or centred captions drift.
        x += (g.width + kLetterGap) * size;
    }
    return Union(std::move(parts));
}

} // namespace artgen
