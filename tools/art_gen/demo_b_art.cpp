#include "tools/art_gen/demo_b_art.h"

#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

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
    p.Add(Union({RoundRect(30, 2, 60, 56, 6), Circle(45, 86, 42)}),
          VerticalGradient(kTealLight, kTeal, 0, 130));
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

// The same box opened: its lid stands up behind it, the dark inside shows, and a folded note
// lies in it.
ArtFile BoxOpen() {
    Picture p(90, 64);
    p.Add(RoundRect(6, 0, 84, 22, 5), kHeatherDark);
    p.Add(RoundRect(9, 3, 81, 20, 4), kHeatherLight);
    p.Add(RoundRect(0, 18, 90, 64, 6), kHeatherDark);
    p.Add(RoundRect(4, 22, 86, 60, 4), VerticalGradient(kHeatherBright, kHeather, 22, 60));
    p.Add(RoundRect(6, 18, 84, 32, 3), kInk);
    p.Add(RoundRect(30, 20, 60, 30, 1), kParchment);
    p.Add(RoundRect(38, 30, 52, 42, 2), kGold);
    return Drawn("levels/demo_b/box_open.png", p, 4);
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

const Rgba kSteel = Colour(150, 156, 166);
const Rgba kSteelDark = Colour(88, 94, 106);
const Rgba kSteelLight = Colour(206, 212, 220);

// A horseshoe nailed to the wall, open side down, with its nail holes.
ArtFile Horseshoe() {
    Picture p(56, 56);
    const Shape shoe =
        Subtract(Subtract(Circle(28, 26, 24), Circle(28, 26, 12)), RoundRect(17, 32, 39, 56, 0));
    p.Add(Grow(shoe, 1.5), kInk);
    p.Add(shoe, VerticalGradient(kSteelLight, kSteelDark, 2, 52));
    for (const auto& [x, y] : {std::pair{9.0, 30.0}, std::pair{12.0, 14.0}, std::pair{28.0, 6.0},
                               std::pair{44.0, 14.0}, std::pair{47.0, 30.0}})
        p.Add(Circle(x, y, 2), kInk);
    return Drawn("levels/demo_b/horseshoe.png", p, 4);
}

// A claw hammer lying on the floor: a wooden handle and a steel head.
ArtFile Hammer() {
    Picture p(110, 44);
    const Shape handle = RoundRect(4, 18, 82, 28, 5);
    const Shape head = Union(RoundRect(76, 4, 98, 40, 3), Polygon({{96, 6}, {108, 2}, {104, 14}, {96, 16}}));
    p.Add(Grow(Union(handle, head), 1.5), kInk);
    p.Add(handle, VerticalGradient(kWoodLight, kWood, 18, 28));
    p.Add(head, VerticalGradient(kSteelLight, kSteelDark, 4, 40));
    return Drawn("levels/demo_b/hammer.png", p, 4);
}

// A round wall clock: a wooden rim, a parchment face, hour marks and two hands.
ArtFile Clock() {
    Picture p(72, 72);
    p.Add(Circle(36, 36, 35), kWoodDark);
    p.Add(Circle(36, 36, 32), kWood);
    p.Add(Circle(36, 36, 27), VerticalGradient(kParchment, kParchmentShade, 9, 63));
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * std::numbers::pi / 6;
        p.Add(Circle(36 + 22 * std::sin(angle), 36 - 22 * std::cos(angle), hour % 3 == 0 ? 2.2 : 1.3), kInk);
    }
    p.Add(Capsule(36, 36, 36, 18, 1.8), kInk);
    p.Add(Capsule(36, 36, 49, 42, 2.2), kInk);
    p.Add(Circle(36, 36, 3), kBrass);
    return Drawn("levels/demo_b/clock.png", p, 4);
}

// A pegboard on the wall with rows of holes and one brass peg in the middle, where the gear goes.
ArtFile Pegboard() {
    Picture p(180, 120);
    p.Add(RoundRect(0, 0, 180, 120, 6), kWoodDark);
    p.Add(RoundRect(5, 5, 175, 115, 4), VerticalGradient(kWoodLight, kWood, 5, 115));
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            p.Add(Circle(20 + column * 20, 20 + row * 20, 2.5), kWoodDark);
    p.Add(Circle(90, 60, 6), kBrass);
    return Drawn("levels/demo_b/pegboard.png", p, 4);
}

// A brass gear with eight teeth and a hole for the peg.
ArtFile Gear() {
    Picture p(64, 64);
    std::vector<Shape> parts = {Circle(32, 32, 22)};
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * std::numbers::pi / 4;
        const double c = std::cos(angle), s = std::sin(angle);
        // A tooth: a trapezoid from radius 18 to 30 around its angle.
        auto at = [c, s](double along, double across) {
            return std::pair{32 + along * c - across * s, 32 + along * s + across * c};
        };
        parts.push_back(Polygon({at(18, -6), at(30, -4), at(30, 4), at(18, 6)}));
    }
    const Shape gear = Subtract(Union(parts), Circle(32, 32, 7));
    p.Add(Grow(gear, 1.5), kInk);
    p.Add(gear, VerticalGradient(kGoldLight, kBrass, 2, 62));
    p.Add(Subtract(Circle(32, 32, 15), Circle(32, 32, 12)), kGold);
    return Drawn("levels/demo_b/gear.png", p, 4);
}

// The glowing ring that blinks over the peg while the gear is dragged.
ArtFile GearSlot() {
    Picture p(72, 72);
    p.Add(Subtract(Circle(36, 36, 35), Circle(36, 36, 25)), Colour(255, 236, 170, 0.45));
    p.Add(Subtract(Circle(36, 36, 32), Circle(36, 36, 28)), Colour(255, 244, 200, 0.9));
    return Drawn("levels/demo_b/gear_slot.png", p, 4);
}

// A red toolbox on the floor with its handle on top; its close-up opens over the scene.
ArtFile Toolbox() {
    Picture p(130, 80);
    const Shape box = RoundRect(2, 22, 128, 78, 6);
    const Shape handle = Subtract(RoundRect(40, 2, 90, 28, 8), RoundRect(48, 9, 82, 28, 4));
    p.Add(Grow(Union(box, handle), 1.5), kInk);
    p.Add(handle, kSteelDark);
    p.Add(box, VerticalGradient(Colour(214, 92, 84), kRose, 22, 78));
    p.Add(RoundRect(2, 38, 128, 42, 0), Colour(120, 40, 40));
    p.Add(RoundRect(58, 34, 72, 46, 2), kSteelLight);
    return Drawn("levels/demo_b/toolbox.png", p, 4);
}

// The toolbox seen from above: its trays, one of them full of screws.
ArtFile ToolboxInside() {
    Picture p(560, 360);
    p.Add(RoundRect(0, 0, 560, 360, 0), VerticalGradient(Colour(150, 54, 52), Colour(96, 30, 30), 0, 360));
    p.Add(RoundRect(16, 16, 544, 344, 8), Colour(60, 26, 28));
    for (const double x : {28.0, 200.0, 372.0})
        p.Add(RoundRect(x, 28, x + 160, 332, 6), VerticalGradient(kSteelDark, Colour(64, 68, 78), 28, 332));
    return Drawn("levels/demo_b/toolbox_inside.png", p, 3);
}

// A heap of screws in the toolbox's tray.
ArtFile Screws() {
    Picture p(100, 60);
    const std::vector<std::pair<double, double>> heads = {{18, 40}, {34, 28}, {52, 42}, {68, 24},
                                                          {82, 40}, {46, 16}, {28, 48}};
    for (const auto& [x, y] : heads) {
        p.Add(Capsule(x, y, x + 10, y + 10, 2), kSteelDark);
        p.Add(Circle(x, y, 6), kSteelLight);
        p.Add(Capsule(x - 3, y, x + 3, y, 0.8), kInk);
    }
    return Drawn("levels/demo_b/screws.png", p, 4);
}

// The view through the window: sky, sun, two hills and a tree, in a pale frame.
ArtFile WindowView() {
    Picture p(560, 380);
    p.Add(RoundRect(0, 0, 560, 380, 0),
          VerticalGradient(Colour(120, 170, 220), Colour(210, 228, 240), 0, 260));
    p.Add(Circle(430, 90, 36), Colour(255, 236, 170));
    p.Add(Circle(120, 520, 300), Colour(96, 150, 84));
    p.Add(Circle(470, 560, 300), Colour(78, 130, 70));
    p.Add(RoundRect(250, 210, 262, 300, 3), kWoodDark);
    p.Add(Circle(256, 200, 34), Colour(62, 112, 60));
    p.Add(Subtract(RoundRect(0, 0, 560, 380, 0), RoundRect(10, 10, 550, 370, 4)), kParchmentShade);
    return Drawn("levels/demo_b/window_view.png", p, 3);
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
            BoxOpen(),
            RopeStrip(),
            Horseshoe(),
            Hammer(),
            Clock(),
            Pegboard(),
            Gear(),
            GearSlot(),
            Toolbox(),
            ToolboxInside(),
            Screws(),
            WindowView()};
}

} // namespace artgen
