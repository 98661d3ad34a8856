#include "tools/art_gen/demo_b_art.h"

#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

const Rgba kWood = Colour(120, 82, 48);
const Rgba kWoodDark = Colour(78, 52, 30);
const Rgba kWoodLight = Colour(158, 114, 70);
const Rgba kBrass = Colour(214, 172, 80);

ArtFile Post() {
    Picture p(40, 170);
    p.Add(RoundRect(2, 150, 38, 168, 4), kWoodDark);
    p.Add(RoundRect(8, 14, 32, 156, 3), VerticalGradient(kWoodLight, kWood, 14, 156));
    p.Add(Circle(20, 12, 10), kBrass);
    p.Add(Circle(20, 12, 5), kWoodDark);
    return Drawn("levels/demo_b/post.png", p, 4);
}

ArtFile Cabinet() {
    Picture p(180, 240);
    p.Add(RoundRect(0, 0, 180, 240, 8), kWoodDark);
    p.Add(RoundRect(8, 8, 172, 232, 6), VerticalGradient(kWoodLight, kWood, 8, 232));
    p.Add(RoundRect(20, 22, 86, 218, 4), kWood);
    p.Add(RoundRect(94, 22, 160, 218, 4), kWood);
    p.Add(Circle(80, 122, 5), kBrass);
    p.Add(Circle(100, 122, 5), kBrass);
    return Drawn("levels/demo_b/cabinet.png", p, 4);
}

ArtFile Vase() {
    Picture p(90, 140);
    p.Add(Union({RoundRect(30, 2, 60, 56, 6), Circle(45, 86, 42)}), VerticalGradient(kTealLight, kTeal, 0, 130));
    p.Add(Subtract(Circle(45, 86, 30), Circle(45, 86, 26)), Colour(255, 255, 255, 0.35));
    p.Add(Capsule(24, 70, 30, 60, 3), Colour(255, 255, 255, 0.6));
    return Drawn("levels/demo_b/vase.png", p, 4);
}

// One look of the bell push: a rounded plate and a dome, lit or pressed or greyed.
ArtFile Bell(const std::string& look, const Rgba& plate, const Rgba& dome, double domeY) {
    Picture p(140, 56);
    p.Add(RoundRect(0, 0, 140, 56, 12), kInk);
    p.Add(RoundRect(3, 3, 137, 53, 10), plate);
    p.Add(Circle(24, domeY, 14), dome);
    p.Add(Circle(20, domeY - 4, 4), Colour(255, 255, 255, 0.5));
    return Drawn("levels/demo_b/bell_" + look + ".png", p, 4);
}

ArtFile CabinetInside() {
    Picture p(600, 420);
    p.Add(RoundRect(0, 0, 600, 420, 0), VerticalGradient(kWoodDark, kInk, 0, 420));
    p.Add(RoundRect(14, 14, 586, 406, 10), VerticalGradient(kParchmentShade, kParchment, 14, 406));
    for (const double y : {150.0, 290.0})
        p.Add(RoundRect(14, y, 586, y + 16, 2), kWood);
    return Drawn("levels/demo_b/cabinet_inside.png", p, 3);
}

ArtFile Box() {
    Picture p(90, 64);
    p.Add(RoundRect(0, 10, 90, 64, 6), kHeatherDark);
    p.Add(RoundRect(4, 14, 86, 60, 4), VerticalGradient(kHeatherBright, kHeather, 14, 60));
    p.Add(RoundRect(0, 0, 90, 18, 5), kHeatherLight);
    p.Add(RoundRect(38, 12, 52, 28, 2), kGold);
    return Drawn("levels/demo_b/box.png", p, 4);
}

// Strands crossing at a slant, so the strip reads as a twisted rope when repeated.
ArtFile RopeStrip() {
    Picture p(32, 12);
    p.Add(RoundRect(0, 1, 32, 11, 0), Colour(150, 118, 70));
    for (const double x : {-8.0, 8.0, 24.0})
        p.Add(Capsule(x, 11, x + 10, 1, 2.2), Colour(196, 160, 100));
    for (const double x : {0.0, 16.0, 32.0})
        p.Add(Capsule(x, 11, x + 10, 1, 0.7), Colour(96, 70, 38));
    return Drawn("images/rope.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeDemoBArt() {
    return {Post(),
            Cabinet(),
            Vase(),
            Bell("normal", kSlate, kGold, 28),
            Bell("hover", kSlateTop, kGoldLight, 28),
            Bell("down", kSlate, kGold, 31),
            Bell("disabled", Colour(90, 90, 96), Colour(150, 150, 150), 28),
            CabinetInside(),
            Box(),
            RopeStrip()};
}

} // namespace artgen
