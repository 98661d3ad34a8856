#include "tools/art_gen/verandah_art.h"

#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

const Rgba kSkyTop = Colour(70, 84, 132);
const Rgba kSkyLow = Colour(226, 164, 120);
const Rgba kHedge = Colour(54, 92, 62);
const Rgba kHedgeDark = Colour(36, 64, 44);
const Rgba kWood = Colour(168, 120, 76);
const Rgba kWoodLight = Colour(204, 158, 108);
const Rgba kWoodDark = Colour(112, 76, 46);
const Rgba kPaint = Colour(226, 220, 204);
const Rgba kPaintShade = Colour(184, 176, 160);
const Rgba kBurlap = Colour(186, 152, 102);
const Rgba kBurlapDark = Colour(138, 108, 68);
const Rgba kZinc = Colour(140, 160, 170);
const Rgba kZincLight = Colour(196, 212, 218);
const Rgba kGlass = Colour(250, 226, 150, 0.85);

const std::string kFolder = "levels/tollamberine_03_verandah/";

// The verandah: the evening sky and the garden hedge beyond a white railing, the roof beam and
// two posts, a plank floor, a small table on the left and a bench on the right. Two samples a
// pixel: nearly every edge is axis-aligned.
ArtFile Verandah() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 420, 0), VerticalGradient(kSkyTop, kSkyLow, 40, 400));
    p.Add(RepeatX(Circle(64, 352, 78), 128, 9), kHedgeDark);
    p.Add(RepeatX(Circle(0, 372, 70), 128, 9), kHedge);
    p.Add(RoundRect(0, 360, 1024, 430, 0), kHedge);
    // The roof beam and its shadow.
    p.Add(RoundRect(0, 0, 1024, 56, 0), VerticalGradient(kWoodDark, kWood, 0, 56));
    p.Add(RoundRect(0, 56, 1024, 64, 0), Colour(40, 30, 24, 0.5));
    // The floor: planks running into the picture.
    p.Add(RoundRect(0, 430, 1024, 768, 0), VerticalGradient(kWoodLight, kWoodDark, 430, 768));
    p.Add(
        [](double x, double y) {
            const double row = std::round((y - 431) / 42);
            const double joint = row >= 1 && row <= 8 ? std::abs(y - (431 + row * 42)) - 1 : 1e9;
            return std::max(joint, std::max(-x, x - 1024));
        },
        kWoodDark);
    // The railing: top and bottom rails, balusters every 32 pixels.
    p.Add(RoundRect(0, 300, 1024, 316, 2), kPaint);
    p.Add(RoundRect(0, 404, 1024, 416, 2), kPaintShade);
    p.Add(RepeatX(RoundRect(12, 316, 22, 404, 2), 32, 32), kPaint);
    // Two posts up to the beam.
    for (const double x : {60.0, 940.0}) {
        p.Add(RoundRect(x, 56, x + 28, 430, 2), VerticalGradient(kPaint, kPaintShade, 56, 430));
        p.Add(RoundRect(x - 6, 418, x + 34, 436, 2), kPaintShade);
    }
    // The small table on the left: top, apron and two legs.
    p.Add(RoundRect(310, 506, 500, 520, 3), kWoodDark);
    p.Add(RoundRect(318, 520, 492, 532, 0), kWood);
    for (const double x : {326.0, 474.0})
        p.Add(RoundRect(x, 532, x + 10, 640, 2), kWoodDark);
    // The bench on the right: back, seat and legs.
    p.Add(RoundRect(640, 440, 900, 456, 3), kWood);
    p.Add(RoundRect(640, 468, 900, 482, 3), kWood);
    p.Add(RoundRect(630, 520, 910, 540, 3), kWoodLight);
    for (const double x : {648.0, 878.0})
        p.Add(RoundRect(x, 440, x + 12, 620, 2), kWoodDark);
    return Drawn(kFolder + "verandah.png", p, 2);
}

// A burlap sack of seeds, tied at the neck, a few seeds spilt.
ArtFile SeedBag() {
    Picture p(60, 70);
    const Shape sack =
        Union({RoundRect(8, 24, 52, 66, 14), Polygon({{16, 26}, {44, 26}, {38, 12}, {22, 12}})});
    p.Add(Grow(sack, 1.5), kInk);
    p.Add(sack, VerticalGradient(kBurlap, kBurlapDark, 12, 66));
    p.Add(Polygon({{18, 12}, {42, 12}, {48, 2}, {12, 2}}), kBurlap);
    p.Add(RoundRect(18, 16, 42, 21, 2), kRose);
    p.Add(Circle(30, 46, 9), kParchment);
    p.Add(Circle(30, 46, 4), kBurlapDark);
    return Drawn(kFolder + "seed_bag.png", p, 4);
}

// A striped rubber ball.
ArtFile Ball() {
    Picture p(48, 48);
    p.Add(Circle(24, 24, 23), kInk);
    p.Add(Circle(24, 24, 21), kRose);
    p.Add(Subtract(Circle(24, 24, 21), Union(RoundRect(0, 0, 48, 18, 0), RoundRect(0, 30, 48, 48, 0))),
          kParchment);
    p.Add(Capsule(14, 14, 18, 10, 3), Colour(255, 255, 255, 0.6));
    return Drawn(kFolder + "ball.png", p, 4);
}

// A zinc watering can with its long spout and a handle over the top.
ArtFile WateringCan() {
    Picture p(96, 70);
    const Shape can =
        Union({RoundRect(20, 22, 70, 68, 6), Capsule(66, 56, 90, 20, 3.5), RoundRect(84, 14, 94, 22, 2)});
    const Shape handle = Subtract(Circle(45, 22, 20), Union(Circle(45, 22, 15), RoundRect(0, 22, 96, 70, 0)));
    p.Add(Grow(Union(can, handle), 1.5), kInk);
    p.Add(can, VerticalGradient(kZincLight, kZinc, 14, 68));
    p.Add(handle, kZinc);
    p.Add(RoundRect(20, 40, 70, 44, 0), kZincLight);
    return Drawn(kFolder + "watering_can.png", p, 4);
}

// A teacup on its saucer.
ArtFile Teacup() {
    Picture p(56, 40);
    const Shape cup = Union({Subtract(Circle(28, 8, 22), RoundRect(0, -20, 56, 8, 0)),
                             Subtract(Circle(48, 16, 7), Circle(48, 16, 4))});
    const Shape saucer = RoundRect(2, 30, 54, 38, 4);
    p.Add(Grow(Union(cup, saucer), 1.2), kInk);
    p.Add(saucer, kParchmentShade);
    p.Add(cup, VerticalGradient(kParchment, kParchmentShade, 8, 30));
    p.Add(RoundRect(10, 14, 46, 17, 1), kTeal);
    return Drawn(kFolder + "teacup.png", p, 4);
}

// A hanging lantern: a ring, a cap, the lit glass in a frame and a foot.
ArtFile Lantern() {
    Picture p(44, 84);
    const Shape ring = Subtract(Circle(22, 8, 7), Circle(22, 8, 4));
    const Shape body =
        Union({RoundRect(8, 16, 36, 26, 3), RoundRect(10, 26, 34, 70, 2), RoundRect(6, 70, 38, 80, 3)});
    p.Add(Grow(Union(ring, body), 1.5), kInk);
    p.Add(ring, kGreyLight);
    p.Add(body, VerticalGradient(kGrey, kInk, 16, 80));
    p.Add(RoundRect(14, 30, 30, 66, 2), kGlass);
    p.Add(Circle(22, 50, 6), kGoldLight);
    return Drawn(kFolder + "lantern.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeVerandahArt() {
    std::vector<ArtFile> files;
    files.push_back(Verandah());
    files.push_back(SeedBag());
    files.push_back(Ball());
    files.push_back(WateringCan());
    files.push_back(Teacup());
    files.push_back(Lantern());
    return files;
}

} // namespace artgen
