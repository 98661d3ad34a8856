#include "tools/art_gen/ambience_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCloudWidth = 800;
constexpr int kCloudHeight = 160;

// A gently rolling horizon: everything below the hill line y(x). The distance is measured
// along y only, which is close enough for lines this gentle and cheap to sample.
Shape Hills(double base, double height, double phase) {
    return [=](double x, double y) {
        return base - height * (0.6 * std::sin(x / 170.0 + phase) + 0.4 * std::sin(x / 61.0 + phase * 2)) - y;
    };
}

// The shape, measured only near its box (a margin of 2 pixels): far from it the distance to the
// box stands in, so small shapes cost little over a large picture.
Shape Near(Shape shape, double x0, double y0, double x1, double y1) {
    return [=](double x, double y) {
        const double dx = std::max({x0 - 2 - x, x - x1 - 2, 0.0});
        const double dy = std::max({y0 - 2 - y, y - y1 - 2, 0.0});
        return dx > 0 || dy > 0 ? dx + dy + 2 : shape(x, y);
    };
}

ArtFile Meadow() {
    Picture p(kWidth, kHeight);
    // Evening sky, heather at the top to parchment at the horizon.
    p.Add(RoundRect(-1, -1, kWidth + 1, kHeight + 1, 0),
          VerticalGradient(kHeatherDark, Mix(kParchment, kRose, 0.25), 0, 470));
    p.Add(Circle(220, 400, 46), Colour(250, 226, 170, 0.9));
    p.Add(Hills(470, 26, 0.4), Mix(kHeather, kHeatherLight, 0.4));
    p.Add(Hills(530, 18, 2.1), VerticalGradient(Colour(70, 104, 82), Colour(44, 72, 58), 500, 768));
    // The stone basin of the fountain, under the middle of the screen.
    p.Add(RoundRect(402, 600, 622, 640, 10), kSlateEdge);
    p.Add(RoundRect(412, 590, 612, 604, 6), Mix(kSlateEdge, kParchmentShade, 0.35));
    p.Add(RoundRect(420, 596, 604, 602, 3), kTeal);
    p.Add(RoundRect(496, 560, 528, 600, 4), kSlateEdge);
    p.Add(RoundRect(486, 552, 538, 562, 4), Mix(kSlateEdge, kParchmentShade, 0.35));
    // The signpost on the right: a post, an arm and a brace. The scene draws it again as a
    // layer of its own in front of its clouds; other screens use the meadow as it is.
    const Rgba wood = Colour(92, 64, 42);
    const Rgba woodDark = Colour(62, 42, 28);
    p.Add(RoundRect(868, 180, 884, 660, 3), wood);
    p.Add(RoundRect(596, 180, 884, 194, 3), wood);
    p.Add(Capsule(812, 190, 872, 250, 5), woodDark);
    p.Add(RoundRect(862, 650, 890, 662, 4), woodDark);
    // A few tufts of grass in front.
    for (int i = 0; i < 24; ++i) {
        const double x = 20 + i * 43.0 + 11 * std::sin(i * 2.3);
        const double y = 700 + 30 * std::sin(i * 1.7);
        p.Add(Near(Polygon({{x - 6, y}, {x - 1, y - 22}, {x + 1, y - 6}, {x + 5, y - 18}, {x + 7, y}}), x - 6,
                   y - 22, x + 7, y),
              Colour(96, 138, 92));
    }
    return Drawn("levels/ambience/meadow.png", p, 2);
}

// The meadow's signpost again, as a layer of its own that the ambience scene draws in front of
// the clouds drifting over the sky behind it. Drawn in screen coordinates moved to the layer's
// place (590, 176).
ArtFile Signpost() {
    constexpr double kX = 590;
    constexpr double kY = 176;
    Picture p(304, 490);
    const Rgba wood = Colour(92, 64, 42);
    const Rgba woodDark = Colour(62, 42, 28);
    p.Add(RoundRect(868 - kX, 180 - kY, 884 - kX, 660 - kY, 3), wood);
    p.Add(RoundRect(596 - kX, 180 - kY, 884 - kX, 194 - kY, 3), wood);
    p.Add(Capsule(812 - kX, 190 - kY, 872 - kX, 250 - kY, 5), woodDark);
    p.Add(RoundRect(862 - kX, 650 - kY, 890 - kX, 662 - kY, 4), woodDark);
    return Drawn("levels/ambience/signpost.png", p, 2);
}

// Soft clouds inside the strip; none crosses its left or right edge, so tiles meet seamlessly.
ArtFile Clouds() {
    Picture p(kCloudWidth, kCloudHeight);
    const Rgba shade = Colour(214, 196, 206, 0.85);
    const Rgba light = Colour(250, 244, 240, 0.92);
    struct Puff {
        double x, y, r;
    };
    const std::vector<std::vector<Puff>> clouds = {
        {{60, 96, 26}, {96, 82, 36}, {140, 90, 30}, {176, 100, 20}},
        {{330, 60, 20}, {362, 46, 30}, {402, 52, 26}, {436, 64, 18}},
        {{560, 110, 24}, {600, 94, 34}, {648, 100, 30}, {690, 112, 22}, {730, 116, 14}},
    };
    for (const auto& cloud : clouds) {
        std::vector<Shape> puffs;
        std::vector<Shape> tops;
        for (const Puff& c : cloud) {
            puffs.push_back(Circle(c.x, c.y, c.r));
            tops.push_back(Circle(c.x - c.r * 0.15, c.y - c.r * 0.2, c.r * 0.8));
        }
        const Shape body = Union(puffs);
        p.Add(body, shade);
        p.Add(Union(tops), light);
    }
    return Drawn("levels/ambience/clouds.png", p, 3);
}

ArtFile Sign() {
    Picture p(180, 112);
    const Rgba chain = Colour(70, 70, 78);
    p.Add(Capsule(40, 2, 40, 40, 2), chain);
    p.Add(Capsule(140, 2, 140, 40, 2), chain);
    p.Add(RoundRect(8, 36, 172, 108, 8), Colour(86, 56, 34));
    p.Add(RoundRect(14, 42, 166, 102, 5),
          VerticalGradient(Colour(156, 110, 66), Colour(124, 84, 50), 42, 102));
    // A painted tankard as the inn's mark, with a gold rim.
    p.Add(RoundRect(66, 54, 106, 94, 4), kGold);
    p.Add(RoundRect(70, 58, 102, 90, 2), kGoldLight);
    p.Add(Subtract(Circle(110, 74, 12), Circle(110, 74, 7)), kGold);
    p.Add(RoundRect(64, 50, 108, 58, 4), kParchment);
    return Drawn("levels/ambience/sign.png", p, 4);
}

ArtFile Lantern() {
    Picture p(48, 84);
    const Rgba iron = Colour(48, 46, 54);
    p.Add(Subtract(Circle(24, 8, 7), Circle(24, 8, 4)), iron);
    p.Add(Polygon({{10, 24}, {24, 14}, {38, 24}}), iron);
    p.Add(RoundRect(10, 24, 38, 72, 3), iron);
    p.Add(RoundRect(14, 28, 34, 68, 2), VerticalGradient(kGoldLight, kGold, 28, 68));
    p.Add(Circle(24, 50, 7), Colour(255, 248, 220));
    p.Add(RoundRect(20, 28, 28, 68, 0), Colour(48, 46, 54, 0.5));
    p.Add(RoundRect(8, 72, 40, 80, 3), iron);
    return Drawn("levels/ambience/lantern.png", p, 4);
}

ArtFile Bottle() {
    Picture p(40, 72);
    const Shape glass = Union(RoundRect(6, 30, 34, 70, 8), RoundRect(14, 8, 26, 34, 3));
    p.Add(Grow(glass, 1.5), Colour(20, 60, 50));
    p.Add(glass, VerticalGradient(Colour(80, 168, 140, 0.85), Colour(40, 110, 92, 0.95), 8, 70));
    p.Add(RoundRect(13, 2, 27, 10, 2), Colour(140, 100, 64));
    p.Add(RoundRect(11, 36, 15, 64, 2), Colour(230, 250, 240, 0.7));
    return Drawn("levels/ambience/bottle.png", p, 4);
}

ArtFile Glint() {
    constexpr int kSide = 32;
    ArtFile file{"levels/ambience/glint.png", kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = std::fabs(x + 0.5 - kSide / 2.0);
            const double dy = std::fabs(y + 0.5 - kSide / 2.0);
            // Two rays crossing over a halo that fades to the rim.
            const double ray = std::max(1.0 - dx / 15.0 - dy / 1.6, 1.0 - dy / 15.0 - dx / 1.6);
            const double halo = 0.8 * std::clamp(1.0 - std::hypot(dx, dy) / 11.0, 0.0, 1.0);
            const double a = std::clamp(std::max(ray, halo), 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(a * 255.0));
            file.pixels.push_back(alpha == 0 ? 0u : (alpha << 24) | 0x00FFFFFFu);
        }
    return file;
}

} // namespace

std::vector<ArtFile> MakeAmbienceArt() {
    return {Meadow(), Signpost(), Clouds(), Sign(), Lantern(), Bottle(), Glint()};
}

} // namespace artgen
