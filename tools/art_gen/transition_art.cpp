#include "tools/art_gen/transition_art.h"

#include "tools/art_gen/art_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen {

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 768;
// Bristle rows are this many pixels apart.
constexpr double kBristlePitch = 5.0;

// A fixed pseudo-random value in [0, 1) for an index and a stream (integer hashing only, so
// the picture is the same on every machine).
double Hash(int index, std::uint32_t stream) {
    std::uint32_t h = static_cast<std::uint32_t>(index) * 0x9E3779B1u ^ stream * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<double>(h >> 8) / 16777216.0;
}

// Smooth value noise in [-1, 1]: hashed values every `period` pixels, joined by smoothstep.
double Wave(double y, double period, std::uint32_t stream) {
    const double t = y / period;
    const int i = static_cast<int>(std::floor(t));
    const double f = t - i;
    const double s = f * f * (3 - 2 * f);
    const double a = Hash(i, stream) * 2 - 1, b = Hash(i + 1, stream) * 2 - 1;
    return a + (b - a) * s;
}

// The x where the solid paint ends, for a row: a slow swell and a faster wobble.
double PaintEdge(double y) {
    return 196 + Wave(y, 110, 1) * 34 + Wave(y, 27, 2) * 10;
}

struct Bristle {
    double y;
    double start;
    double end;
    double halfWidth;
    // A dry bristle leaves a detached dash beyond its tip.
    double dashStart;
    double dashEnd;
};

Bristle BristleAt(int k) {
    Bristle b{};
    b.y = (k + 0.5) * kBristlePitch + (Hash(k, 3) - 0.5) * 2.0;
    const double edge = PaintEdge(b.y);
    b.start = edge - 30;
    b.end = edge + 8 + Hash(k, 4) * Hash(k, 5) * 100;
    b.halfWidth = 1.0 + Hash(k, 6) * 1.8;
    if (Hash(k, 7) < 0.3) {
        b.dashStart = b.end + 5 + Hash(k, 8) * 12;
        b.dashEnd = b.dashStart + 4 + Hash(k, 9) * 26;
    }
    return b;
}

// Distance to a horizontal bristle from x0 to x1 on a row, minus its half width, which tapers
// from `halfWidth` at x0 to a third of it at the tip.
double TaperedDistance(double x, double y, double x0, double x1, double rowY, double halfWidth) {
    const double cx = std::clamp(x, x0, x1);
    const double t = (cx - x0) / (x1 - x0);
    return std::hypot(x - cx, y - rowY) - halfWidth * (1.0 - 0.65 * t);
}

// The paint: solid up to the edge, with a bristle streak on every row; the nearest three rows
// are enough, since streaks are thinner than their pitch.
double StrokeShape(const std::vector<Bristle>& bristles, double x, double y) {
    double d = x - PaintEdge(y);
    const int k = static_cast<int>(std::floor(y / kBristlePitch));
    for (int j = std::max(k - 1, 0); j <= std::min(k + 1, static_cast<int>(bristles.size()) - 1); ++j) {
        const Bristle& b = bristles[static_cast<std::size_t>(j)];
        d = std::min(d, TaperedDistance(x, y, b.start, b.end, b.y, b.halfWidth));
        if (b.dashEnd > b.dashStart)
            d = std::min(d, TaperedDistance(x, y, b.dashStart, b.dashEnd, b.y, b.halfWidth * 0.8));
    }
    return d;
}

// Shapes kept by horizontal band (an empty one for a band without any): only the bands next to
// the sample's are asked, so a tall picture with many small shapes renders quickly. Each
// shape must lie within its own band and its two neighbours.
Shape Banded(std::vector<Shape> bands, double bandHeight) {
    return [bands = std::move(bands), bandHeight](double x, double y) {
        const int k = static_cast<int>(std::floor(y / bandHeight));
        double d = 1e9;
        for (int j = std::max(k - 1, 0); j <= std::min(k + 1, static_cast<int>(bands.size()) - 1); ++j)
            if (const Shape& shape = bands[static_cast<std::size_t>(j)]) d = std::min(d, shape(x, y));
        return d;
    };
}

} // namespace

ArtFile MakeTransitionBrush() {
    std::vector<Bristle> bristles;
    for (int k = 0; k * kBristlePitch < kHeight + kBristlePitch; ++k)
        bristles.push_back(BristleAt(k));

    Picture p(kWidth, kHeight);
    p.AddRegion([bristles](double x, double y) { return StrokeShape(bristles, x, y); }, Colour(0, 0, 0));

    // Wet sheen: faint cool streaks along the stroke, away from the left side so that it
    // meets the black cover without a seam.
    std::vector<Shape> sheen;
    for (int i = 0; i * 22 < kHeight; ++i) {
        if (Hash(i, 10) < 0.45) {
            sheen.emplace_back();
            continue;
        }
        const double y = i * 22 + Hash(i, 11) * 16;
        const double end = PaintEdge(y) - 8 - Hash(i, 12) * 20;
        sheen.push_back(Capsule(end - 40 - Hash(i, 13) * 70, y, end, y, 0.8 + Hash(i, 14) * 0.9));
    }
    p.Add(Banded(std::move(sheen), 22), Colour(58, 64, 82, 0.55));

    // Spatters flung ahead of the stroke.
    std::vector<Shape> drops;
    for (int i = 0; i * 40 < kHeight; ++i) {
        if (Hash(i, 15) < 0.5) {
            drops.emplace_back();
            continue;
        }
        const double y = i * 40 + Hash(i, 16) * 40;
        drops.push_back(Circle(PaintEdge(y) + 50 + Hash(i, 17) * 70, y, 1.2 + Hash(i, 18) * 2.3));
    }
    p.Add(Banded(std::move(drops), 40), Colour(0, 0, 0));

    return ArtFile{"interface/transitions/brush.png", kWidth, kHeight, p.Render(4)};
}

} // namespace artgen
