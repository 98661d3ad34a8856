/*
 * Paints the level's pictures out of simple geometric shapes, layer by layer. Later Add calls
 * cover earlier ones, so the order of the calls decides what lies in front. Market paints the
 * background and has Stall draw three times onto the same canvas, while the finds each get a small
 * canvas of their own. MakeFruitMarketArt passes the results to Drawn with their file paths, and
 * ArtGroups lists it for the art tool.
 */
#include "tools/art_gen/fruit_market_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

const Rgba kSky = Colour(150, 196, 228);
const Rgba kSkyLow = Colour(214, 228, 236);
const Rgba kStone = Colour(176, 160, 138);
const Rgba kStoneDark = Colour(132, 116, 96);
const Rgba kWood = Colour(150, 104, 62);
const Rgba kWoodDark = Colour(102, 68, 40);
const Rgba kAwningRed = Colour(196, 64, 56);
const Rgba kAwningGreen = Colour(70, 138, 84);
const Rgba kCream = Colour(240, 230, 204);
const Rgba kAppleRed = Colour(204, 40, 36);
const Rgba kLeaf = Colour(70, 150, 60);
const Rgba kPear = Colour(196, 204, 78);
const Rgba kGrape = Colour(112, 60, 140);
const Rgba kGrapeLight = Colour(160, 110, 186);
const Rgba kWicker = Colour(204, 160, 96);
const Rgba kWickerDark = Colour(150, 110, 58);

// One stall: posts, a counter of planks, crates on it and a striped awning above.
void Stall(Picture& p, double x, const Rgba& stripe) {
    p.Add(RoundRect(x + 10, 250, x + 26, 560, 3), kWoodDark);
    p.Add(RoundRect(x + 254, 250, x + 270, 560, 3), kWoodDark);
    // The gradient's last two numbers are picture coordinates matching the plank's top and bottom,
    // so move them along with the shape.
    p.Add(RoundRect(x, 430, x + 280, 470, 4), VerticalGradient(kWood, kWoodDark, 430, 470));
    p.Add(RoundRect(x + 6, 470, x + 274, 560, 2), kWoodDark);
    for (int i = 0; i < 3; ++i)
        p.Add(RoundRect(x + 20 + i * 84, 380, x + 96 + i * 84, 432, 3), kWood);
    // Seven strips of 43 pixels run from x - 10 to x + 291; the odd number gives both ends the
    // stripe colour. Drawn after the posts, they hide the post tops.
    for (int i = 0; i < 7; ++i)
        p.Add(Polygon({{x - 10 + i * 43, 200},
                       {x + 33 + i * 43, 200},
                       {x + 33 + i * 43, 262},
                       {x - 10 + i * 43, 262}}),
              i % 2 == 0 ? stripe : kCream);
    // Each scallop is as wide as its strip (radius 21.5) and shares its colour, so only the lower
    // half shows.
    for (int i = 0; i < 7; ++i)
        p.Add(Circle(x + 11.5 + i * 43, 262, 21.5), i % 2 == 0 ? stripe : kCream);
}

// The square: sky, house fronts, three stalls and the cobbles.
Picture Market() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 300, 0), VerticalGradient(kSky, kSkyLow, 0, 300));
    p.Add(RoundRect(0, 90, 260, 560, 0), Colour(214, 186, 150));
    p.Add(RoundRect(260, 130, 620, 560, 0), Colour(196, 170, 176));
    p.Add(RoundRect(620, 70, 1024, 560, 0), Colour(208, 196, 150));
    for (int i = 0; i < 6; ++i)
        p.Add(RoundRect(40 + i * 170, 130, 96 + i * 170, 190, 4), Colour(88, 96, 120));
    // Starts 20 pixels above the feet of the house fronts and covers them, so the stalls, added
    // later, stand on the paving.
    p.Add(RoundRect(0, 540, 1024, 768, 0), VerticalGradient(kStone, kStoneDark, 540, 768));
    p.Add(
        [](double x, double y) {
            // The joints between the cobbles: rows of 40 pixels, every other row shifted by half a stone.
            const double row = std::floor((y - 540) / 40);
            // Distance to the nearest joint less 1, so joints are 2 pixels wide: at y = 600 the
            // nearest lies at 620, giving 19. That is row 1, whose upright joints shift to x = 30,
            // 90, 150.
            const double dy = std::abs(y - (540 + std::round((y - 540) / 40) * 40)) - 1;
            const double shift = static_cast<int>(row) % 2 == 0 ? 0 : 30;
            const double dx = std::abs(x - shift - std::round((x - shift) / 60) * 60) - 1;
            // The huge distance keeps the joints off the house fronts.
            return y < 541 ? 1e9 : std::min(dy, dx);
        },
        Colour(110, 96, 80, 0.6));
    Stall(p, 30, kAwningRed);
    Stall(p, 372, kAwningGreen);
    Stall(p, 714, kAwningRed);
    return p;
}

Picture Apple() {
    Picture p(40, 44);
    p.Add(Union(Circle(14, 26, 14), Circle(26, 26, 14)), kAppleRed);
    p.Add(Circle(12, 21, 4), Colour(250, 160, 150, 0.7));
    p.Add(Capsule(20, 14, 22, 4, 1.6), kWoodDark);
    p.Add(Polygon({{22, 8}, {34, 2}, {30, 12}}), kLeaf);
    return p;
}

Picture Pear() {
    Picture p(40, 56);
    p.Add(Union(Circle(20, 38, 16), Circle(20, 20, 9)), kPear);
    // Fills the waist between the two circles.
    p.Add(Polygon({{11, 22}, {29, 22}, {34, 36}, {6, 36}}), kPear);
    p.Add(Circle(14, 36, 4), Colour(250, 250, 200, 0.6));
    p.Add(Capsule(20, 12, 23, 2, 1.6), kWoodDark);
    return p;
}

Picture Grapes() {
    Picture p(50, 64);
    // Rows of berries from the stalk down: four, three, two, one.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4 - row; ++i) {
            // Half a berry's spacing per row keeps the bunch centred on the stalk: the last berry
            // sits at x = 25.
            const double x = 10 + row * 5 + i * 10;
            const double y = 19 + row * 10;
            p.Add(Circle(x, y, 6), kGrape);
            p.Add(Circle(x - 2, y - 2, 2), kGrapeLight);
        }
    p.Add(Capsule(25, 2, 25, 12, 1.8), kWoodDark);
    p.Add(Polygon({{27, 4}, {44, 0}, {38, 12}}), kLeaf);
    return p;
}

// The prize basket: wicker with a handle and a red ribbon, fruit peeking out.
Picture Basket() {
    Picture p(120, 84);
    // A full ring; the body added below hides its lower half, leaving the handle.
    p.Add(Subtract(Circle(60, 42, 40), Circle(60, 42, 33)), kWickerDark);
    p.Add(Circle(40, 40, 10), kAppleRed);
    p.Add(Circle(62, 36, 11), kPear);
    p.Add(Circle(82, 40, 10), kGrape);
    p.Add(Polygon({{8, 42}, {112, 42}, {100, 82}, {20, 82}}), VerticalGradient(kWicker, kWickerDark, 42, 82));
    for (int i = 0; i < 3; ++i)
        p.Add(RoundRect(12 + i * 4, 52 + i * 10, 108 - i * 4, 54 + i * 10, 1), kWickerDark);
    p.Add(RoundRect(52, 44, 68, 60, 3), kRose);
    return p;
}

} // namespace

std::vector<ArtFile> MakeFruitMarketArt() {
    const std::string folder = "levels/tollamberine_01_fruits/";
    return {
        Drawn(folder + "market.png", Market(), 2), Drawn(folder + "apple.png", Apple()),
        Drawn(folder + "pear.png", Pear()),        Drawn(folder + "grapes.png", Grapes()),
        Drawn(folder + "basket.png", Basket()),
    };
}

} // namespace artgen
