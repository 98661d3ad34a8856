#include "tools/art_gen/match3_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

constexpr int kSide = 44;
constexpr double kMid = kSide / 2.0;
constexpr double kPi = 3.14159265358979323846;

struct Gem {
    const char* name;
    Rgba light;
    Rgba dark;
    Shape outline;
};

// A regular polygon around the picture's middle, the first corner at the angle (radians).
Shape Regular(int corners, double radius, double angle) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < corners; ++i) {
        const double a = angle + 2 * kPi * i / corners;
        points.emplace_back(kMid + radius * std::cos(a), kMid + radius * std::sin(a));
    }
    return Polygon(points);
}

std::vector<Gem> Gems() {
    return {
        {"ruby", Colour(240, 96, 96), Colour(150, 24, 36), Circle(kMid, kMid, 19)},
        {"emerald", Colour(110, 220, 130), Colour(20, 110, 52), RoundRect(4, 4, 40, 40, 7)},
        {"sapphire", Colour(120, 160, 250), Colour(24, 48, 150), Regular(4, 21, -kPi / 2)},
        {"topaz", Colour(250, 220, 110), Colour(170, 110, 20), Regular(3, 22, -kPi / 2)},
        {"amethyst", Colour(200, 140, 240), Colour(90, 36, 140), Regular(6, 20, 0)},
        {"pearl", Colour(252, 250, 244), Colour(160, 156, 150), Regular(8, 19, kPi / 8)},
    };
}

Picture GemPicture(const Gem& gem, bool empty) {
    Picture p(kSide, kSide);
    const Shape hole = Circle(kMid, kMid, 13);
    const auto cut = [&](Shape s) { return empty ? Subtract(std::move(s), hole) : s; };
    p.Add(cut(gem.outline), kInk);
    p.Add(cut(Grow(gem.outline, -1.5)), VerticalGradient(gem.light, gem.dark, 4, 40));
    p.Add(cut(Circle(kMid - 7, kMid - 8, 4)), Colour(255, 255, 255, 0.7));
    if (empty) p.Add(Subtract(Grow(hole, 1.5), hole), gem.dark);
    return p;
}

// The medallion the key pieces are cut from: a gold disc, a ring and a star.
Picture Medallion() {
    Picture p(64, 64);
    p.Add(Circle(32, 32, 30), kInk);
    p.Add(Circle(32, 32, 28.5), VerticalGradient(kGoldLight, kGold, 4, 60));
    p.Add(Subtract(Circle(32, 32, 22), Circle(32, 32, 19.5)), kHeatherDark);
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + kPi * i / 5;
        const double r = i % 2 == 0 ? 16 : 7;
        star.emplace_back(32 + r * std::cos(a), 32 + r * std::sin(a));
    }
    p.Add(Polygon(star), kRose);
    return p;
}

// A soft dark spot: alpha from the shape's inside, fading over `soft` pixels.
Paint SoftDark(double alpha) {
    return Solid(Colour(0, 0, 0, alpha));
}

ArtFile Quarter(const ArtFile& whole, int index) {
    const int half = whole.width / 2;
    ArtFile file{"minigames/match3/piece_" + std::to_string(index) + ".png", half, half, {}};
    const int ox = (index % 2) * half;
    const int oy = (index / 2) * half;
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            file.pixels.push_back(whole.pixels[static_cast<std::size_t>((oy + y) * whole.width + ox + x)]);
    return file;
}

// The play area behind the grid, the whole 1024 × 768 screen: a dusk gradient, a lighter well
// under the 8 × 8 grid of 54-pixel cells at (314, 168) and a few hills along the bottom.
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kHeatherDark, kHeather, 0, 768));
    p.Add(Circle(180, 820, 280), Colour(64, 50, 86, 0.8));
    p.Add(Circle(870, 845, 330), Colour(58, 44, 80, 0.8));
    p.Add(RoundRect(302, 156, 758, 612, 18), Colour(24, 26, 34, 0.55));
    for (int i = 0; i < 9; ++i)
        p.Add(Circle(60 + 112 * i, 40 + (i % 3) * 18, 1.6), Colour(244, 236, 216, 0.6));
    return p;
}

// What lies over the board: the HUD panel at the left (score and counter above the clock, the
// menu and help buttons and the shuffle button, whose places the board fixes) and the panel at
// the right with the medallion's frame above the end places; the rest is see-through. The
// inside of the medallion's frame is see-through too: the board draws the medallion's outline
// (the level's special picture) under this picture, so a panel there would hide it.
Picture Interface() {
    Picture p(1024, 768);
    p.Add(RoundRect(-10, 408, 294, 614, 14), kInk);
    p.Add(RoundRect(-8, 410, 292, 612, 12), VerticalGradient(kSlateTop, kSlate, 410, 612));
    const Shape window = RoundRect(854, 190, 930, 266, 6);
    p.Add(Subtract(RoundRect(770, 156, 1016, 612, 14), window), kInk);
    p.Add(Subtract(RoundRect(772, 158, 1014, 610, 12), window),
          VerticalGradient(kSlateTop, kSlate, 158, 610));
    p.Add(Subtract(RoundRect(848, 184, 936, 272, 10), RoundRect(854, 190, 930, 266, 6)), kGold);
    return p;
}

// A thin gold frame around the grid.
Picture Trafaret() {
    Picture p(456, 456);
    p.Add(Subtract(RoundRect(0, 0, 456, 456, 14), RoundRect(6, 6, 450, 450, 10)), kGold);
    p.Add(Subtract(RoundRect(2, 2, 454, 454, 13), RoundRect(4, 4, 452, 452, 11)), kGoldLight);
    return p;
}

// The medallion's faint outline where the pieces land.
Picture MedallionGhost() {
    Picture p(64, 64);
    p.Add(Subtract(Circle(32, 32, 30), Circle(32, 32, 27)), Colour(236, 208, 150, 0.5));
    p.Add(Circle(32, 32, 27), Colour(24, 26, 34, 0.35));
    return p;
}

} // namespace

const std::vector<const char*>& Match3ElementTypeNames() {
    static const std::vector<const char*> names = {"ruby",  "emerald",  "sapphire",
                                                   "topaz", "amethyst", "pearl"};
    return names;
}

std::vector<ArtFile> MakeMatch3Art() {
    std::vector<ArtFile> files;
    for (const Gem& gem : Gems()) {
        files.push_back(Drawn(std::string("minigames/match3/") + gem.name + ".png", GemPicture(gem, false)));
        files.push_back(
            Drawn(std::string("minigames/match3/") + gem.name + "_empty.png", GemPicture(gem, true)));
    }
    Picture shadow(kSide, kSide);
    shadow.Add(Grow(Circle(kMid, kMid + 3, 14), 3), SoftDark(0.12));
    shadow.Add(Circle(kMid, kMid + 3, 14), SoftDark(0.22));
    files.push_back(Drawn("minigames/match3/shadow.png", shadow));

    Picture frame(52, 52);
    frame.Add(Subtract(RoundRect(0.5, 0.5, 51.5, 51.5, 8), RoundRect(5, 5, 47, 47, 5)), kInk);
    frame.Add(Subtract(RoundRect(1.5, 1.5, 50.5, 50.5, 7), RoundRect(4, 4, 48, 48, 5)),
              VerticalGradient(kGoldLight, kGold, 0, 52));
    files.push_back(Drawn("minigames/match3/selection.png", frame));

    const ArtFile medallion = Drawn("minigames/match3/medallion.png", Medallion());
    for (int i = 0; i < 4; ++i)
        files.push_back(Quarter(medallion, i));
    Picture pieceShadow(32, 32);
    pieceShadow.Add(RoundRect(2, 4, 30, 31, 5), SoftDark(0.25));
    files.push_back(Drawn("minigames/match3/piece_shadow.png", pieceShadow));

    files.push_back(Drawn("minigames/match3/background.png", Background()));
    files.push_back(Drawn("minigames/match3/interface.png", Interface()));
    files.push_back(Drawn("minigames/match3/trafaret.png", Trafaret()));
    files.push_back(Drawn("minigames/match3/medallion_ghost.png", MedallionGhost()));
    return files;
}

} // namespace artgen
