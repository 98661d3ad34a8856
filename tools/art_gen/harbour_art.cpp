#include "tools/art_gen/harbour_art.h"

#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

const Rgba kFogHigh = Colour(160, 172, 186);
const Rgba kFogLow = Colour(220, 222, 216);
const Rgba kHeadland = Colour(104, 112, 104);
const Rgba kHeadlandDark = Colour(78, 86, 80);
const Rgba kSeaHigh = Colour(92, 132, 146);
const Rgba kSeaLow = Colour(40, 76, 94);
const Rgba kFoam = Colour(226, 236, 236, 0.55);
const Rgba kStone = Colour(158, 152, 140);
const Rgba kStoneDark = Colour(112, 106, 98);
const Rgba kCoping = Colour(184, 178, 166);
const Rgba kWood = Colour(150, 106, 66);
const Rgba kWoodLight = Colour(190, 146, 96);
const Rgba kWoodDark = Colour(96, 64, 40);
const Rgba kHullBlue = Colour(50, 84, 130);
const Rgba kSail = Colour(236, 226, 198);
const Rgba kSailShade = Colour(200, 188, 160);
const Rgba kIron = Colour(70, 74, 82);
const Rgba kIronLight = Colour(120, 126, 136);
const Rgba kNet = Colour(196, 176, 130, 0.9);
const Rgba kFish = Colour(168, 188, 200);
const Rgba kFishBack = Colour(76, 104, 126);
const Rgba kBuoyRed = Colour(206, 56, 48);
const Rgba kBuoyWhite = Colour(244, 240, 232);

const std::string kFolder = "levels/tollamberine_02_harbour/";

// Inside both shapes.
Shape Intersect(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

// An ellipse about (cx, cy) with half axes rx and ry; the distance is scaled by the smaller
// axis, close enough for anti-aliasing an outline.
Shape Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
    };
}

// A gull seen from afar: two thin wings meeting at the body.
Shape Gull(double x, double y, double span) {
    return Union(Capsule(x - span, y - span * 0.35, x, y + span * 0.15, 1.6),
                 Capsule(x, y + span * 0.15, x + span, y - span * 0.35, 1.6));
}

// The harbour: fog over the water, the lighthouse on its headland, a sailing boat at anchor
// and a rowing boat tied to the quay, piles, the stone quay with its coping and bollards, two
// crates and a barrel under a net, and gulls. Two samples a pixel, as the other big scenes.
ArtFile Harbour() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 340, 0), VerticalGradient(kFogHigh, kFogLow, 0, 340));
    // The far shore on the left, faint in the fog, and the headland on the right.
    p.Add(Polygon({{0, 340}, {0, 300}, {120, 282}, {260, 300}, {360, 322}, {420, 340}}),
          Colour(150, 160, 164));
    p.Add(Polygon({{560, 340}, {640, 300}, {720, 288}, {860, 294}, {1024, 278}, {1024, 340}}), kHeadland);
    p.Add(Polygon({{600, 340}, {680, 318}, {820, 314}, {1024, 304}, {1024, 340}}), kHeadlandDark);
    // The lighthouse: a white tower with two red bands, the lamp room lit and its roof.
    const Shape tower = Polygon({{714, 150}, {746, 150}, {756, 300}, {704, 300}});
    p.Add(Grow(tower, 1.5), kInk);
    p.Add(tower, VerticalGradient(kBuoyWhite, kSailShade, 150, 300));
    p.Add(Intersect(tower, Union(RoundRect(690, 186, 770, 206, 0), RoundRect(690, 246, 770, 266, 0))),
          kBuoyRed);
    p.Add(Circle(730, 136, 34), Colour(250, 226, 150, 0.25));
    p.Add(RoundRect(710, 126, 750, 152, 2), kIron);
    p.Add(RoundRect(716, 130, 744, 150, 1), Colour(250, 226, 150));
    p.Add(Polygon({{704, 128}, {756, 128}, {730, 108}}), kBuoyRed);
    // The sea, lighter towards the horizon, with rows of ripples.
    p.Add(RoundRect(0, 340, 1024, 548, 0), VerticalGradient(kSeaHigh, kSeaLow, 340, 548));
    for (int row = 0; row < 5; ++row) {
        const double y = 362 + row * 38;
        const double shift = row % 2 == 0 ? 0 : 46;
        p.Add(RepeatX(Capsule(shift, y, shift + 26 + row * 4, y, 1.1), 92, 12), kFoam);
    }
    // Piles of an old jetty standing in the water on the left.
    for (const double x : {28.0, 92.0})
        p.Add(RoundRect(x, 360, x + 16, 560, 3), VerticalGradient(kWood, kWoodDark, 360, 560));
    p.Add(RoundRect(20, 372, 116, 384, 2), kWoodDark);
    // The sailing boat at anchor: hull, mast, mainsail and jib.
    p.Add(RoundRect(508, 232, 514, 446, 2), kWoodDark);
    p.Add(Polygon({{518, 244}, {518, 430}, {618, 430}}), VerticalGradient(kSail, kSailShade, 244, 430));
    p.Add(Polygon({{504, 256}, {504, 424}, {438, 424}}), kSailShade);
    const Shape hull = Polygon({{396, 432}, {636, 432}, {604, 476}, {428, 476}});
    p.Add(Grow(hull, 1.5), kInk);
    p.Add(hull, VerticalGradient(kHullBlue, Colour(30, 50, 80), 432, 476));
    p.Add(RoundRect(396, 432, 636, 440, 0), kWoodLight);
    p.Add(RepeatX(Capsule(410, 482, 440, 482, 1.2), 70, 3), kFoam);
    // The rowing boat by the quay, its painter tied to the left bollard.
    const Shape rowboat = Polygon({{150, 444}, {372, 444}, {344, 490}, {180, 490}});
    p.Add(Grow(rowboat, 1.5), kInk);
    p.Add(rowboat, VerticalGradient(kWoodLight, kWood, 444, 490));
    p.Add(RoundRect(150, 444, 372, 452, 0), kWoodDark);
    p.Add(RoundRect(200, 452, 214, 488, 0), kWoodDark);
    p.Add(RoundRect(300, 452, 314, 488, 0), kWoodDark);
    p.Add(Capsule(366, 458, 418, 552, 1.8), Colour(176, 150, 100));
    // The quay: the coping along its edge, then flagstones towards the viewer.
    p.Add(RoundRect(0, 548, 1024, 768, 0), VerticalGradient(kStone, kStoneDark, 548, 768));
    p.Add(
        [](double x, double y) {
            // Joints: rows of 48 pixels, every other row shifted by half a stone of 120.
            const double row = std::floor((y - 568) / 48);
            const double dy = std::abs(y - (568 + std::round((y - 568) / 48) * 48)) - 1;
            const double shift = static_cast<int>(row) % 2 == 0 ? 0 : 60;
            const double dx = std::abs(x - shift - std::round((x - shift) / 120) * 120) - 1;
            return y < 569 ? 1e9 : std::min(dy, dx);
        },
        Colour(88, 84, 78, 0.6));
    p.Add(RoundRect(0, 540, 1024, 568, 0), VerticalGradient(kCoping, kStone, 540, 568));
    p.Add(RepeatX(RoundRect(0, 540, 2, 568, 0), 96, 11), Colour(96, 92, 86, 0.6));
    // Two bollards on the coping.
    for (const double x : {404.0, 690.0}) {
        p.Add(RoundRect(x, 532, x + 26, 574, 6), VerticalGradient(kIronLight, kIron, 532, 574));
        p.Add(RoundRect(x - 5, 526, x + 31, 536, 4), kIron);
    }
    // A post at the quay's edge for the lifebuoy.
    p.Add(RoundRect(640, 470, 654, 560, 2), VerticalGradient(kWood, kWoodDark, 470, 560));
    // Two crates, the upper one askew, with a net thrown over a barrel beside them.
    const Shape crates =
        Union(RoundRect(780, 600, 880, 690, 2), Polygon({{790, 600}, {876, 592}, {880, 536}, {794, 544}}));
    p.Add(Grow(crates, 1.5), kInk);
    p.Add(crates, kWood);
    p.Add(RoundRect(780, 642, 880, 648, 0), kWoodDark);
    p.Add(Capsule(790, 604, 870, 684, 3), kWoodDark);
    p.Add(Union(Capsule(796, 590, 874, 546, 3), Polygon({{792, 570}, {878, 562}, {878, 568}, {792, 576}})),
          kWoodDark);
    const Shape barrel = RoundRect(892, 578, 960, 680, 14);
    p.Add(Grow(barrel, 1.5), kInk);
    p.Add(barrel, VerticalGradient(kWoodLight, kWoodDark, 578, 680));
    p.Add(Intersect(barrel, Union(RoundRect(880, 600, 980, 606, 0), RoundRect(880, 652, 980, 658, 0))),
          kIron);
    const Shape netOutline =
        Polygon({{884, 570}, {968, 570}, {986, 640}, {976, 700}, {940, 692}, {900, 700}, {874, 640}});
    p.Add(Intersect(netOutline,
                    [](double x, double y) {
                        // Diamond meshes 14 pixels across: the distance to the nearer of two diagonal grids.
                        const double u = (x + y) / 14;
                        const double v = (x - y) / 14;
                        const double du = std::abs(u - std::round(u)) * 14 / std::sqrt(2.0);
                        const double dv = std::abs(v - std::round(v)) * 14 / std::sqrt(2.0);
                        return std::min(du, dv) - 0.9;
                    }),
          kNet);
    // Gulls over the water.
    p.Add(Union({Gull(250, 120, 14), Gull(300, 96, 11), Gull(560, 180, 12), Gull(880, 150, 10),
                 Gull(160, 210, 9)}),
          Colour(60, 64, 72));
    return Drawn(kFolder + "harbour.png", p, 2);
}

// A ship's anchor: ring, stock, shank and the curved arms with their flukes.
ArtFile Anchor() {
    Picture p(64, 76);
    const Shape ring = Subtract(Circle(32, 9, 7), Circle(32, 9, 4));
    const Shape arms = Subtract(Subtract(Circle(32, 42, 28), Circle(32, 42, 21)), RoundRect(0, 0, 64, 52, 0));
    const Shape flukes =
        Union(Polygon({{2, 44}, {14, 54}, {4, 60}}), Polygon({{62, 44}, {50, 54}, {60, 60}}));
    const Shape body =
        Union({ring, RoundRect(12, 18, 52, 25, 3), RoundRect(28, 14, 36, 70, 3), arms, flukes});
    p.Add(Grow(body, 1.5), kInk);
    p.Add(body, VerticalGradient(kIronLight, kIron, 0, 76));
    p.Add(RoundRect(30, 26, 32, 62, 1), Colour(170, 176, 184, 0.7));
    return Drawn(kFolder + "anchor.png", p, 4);
}

// A lifebuoy: a white ring with four red quarters.
ArtFile Lifebuoy() {
    Picture p(64, 64);
    const Shape ring = Subtract(Circle(32, 32, 30), Circle(32, 32, 15));
    p.Add(Grow(ring, 1.2), kInk);
    p.Add(ring, kBuoyWhite);
    p.Add(Intersect(ring, Union(RoundRect(24, 0, 40, 64, 0), RoundRect(0, 24, 64, 40, 0))), kBuoyRed);
    p.Add(Subtract(Circle(32, 32, 23), Circle(32, 32, 21.5)), Colour(60, 40, 30, 0.35));
    return Drawn(kFolder + "lifebuoy.png", p, 4);
}

// An oar: grip, shaft and blade.
ArtFile Oar() {
    Picture p(128, 30);
    const Shape oar =
        Union({Capsule(4, 15, 100, 15, 3.5), Capsule(4, 15, 18, 15, 5), RoundRect(86, 5, 125, 25, 9)});
    p.Add(Grow(oar, 1.4), kInk);
    p.Add(oar, VerticalGradient(kWoodLight, kWood, 5, 25));
    p.Add(RoundRect(86, 5, 92, 25, 2), kWoodDark);
    return Drawn(kFolder + "oar.png", p, 4);
}

// A fish landed on the quay: silver body, dark back, tail and eye.
ArtFile Fish() {
    Picture p(72, 36);
    const Shape body = Ellipse(30, 18, 26, 12);
    const Shape tail = Polygon({{50, 18}, {70, 4}, {64, 18}, {70, 32}});
    p.Add(Grow(Union(body, tail), 1.3), kInk);
    p.Add(Union(body, tail), VerticalGradient(kFishBack, kFish, 8, 24));
    p.Add(Capsule(22, 22, 40, 22, 1), Colour(230, 236, 240, 0.7));
    p.Add(Circle(14, 15, 3), kInk);
    p.Add(Circle(13, 14, 1), kParchment);
    return Drawn(kFolder + "fish.png", p, 4);
}

// The lighthouse keeper's brass key.
ArtFile Key() {
    Picture p(64, 30);
    const Shape key = Union({Subtract(Circle(13, 15, 11), Circle(13, 15, 5)), RoundRect(22, 12, 60, 18, 2),
                             RoundRect(44, 18, 50, 26, 1), RoundRect(53, 18, 59, 28, 1)});
    p.Add(Grow(key, 1.4), kInk);
    p.Add(key, VerticalGradient(kGoldLight, kGold, 4, 28));
    p.Add(Circle(9, 10, 2), Colour(255, 250, 230, 0.7));
    return Drawn(kFolder + "key.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeHarbourArt() {
    std::vector<ArtFile> files;
    files.push_back(Harbour());
    files.push_back(Anchor());
    files.push_back(Lifebuoy());
    files.push_back(Oar());
    files.push_back(Fish());
    files.push_back(Key());
    return files;
}

} // namespace artgen
