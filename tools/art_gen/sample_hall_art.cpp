#include "tools/art_gen/sample_hall_art.h"

#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

const Rgba kWall = Colour(122, 108, 138);
const Rgba kWallDark = Colour(86, 74, 102);
const Rgba kPanel = Colour(92, 62, 40);
const Rgba kPanelLight = Colour(132, 92, 58);
const Rgba kFloor = Colour(148, 108, 70);
const Rgba kFloorDark = Colour(104, 72, 44);
const Rgba kBrass = Colour(214, 172, 80);
const Rgba kBrassDark = Colour(150, 112, 44);
const Rgba kIron = Colour(96, 102, 114);
const Rgba kIronLight = Colour(170, 176, 188);
const Rgba kBlue = Colour(64, 96, 160);
const Rgba kBlueLight = Colour(132, 168, 220);

const std::string kHall = "levels/sample_hall/";
const std::string kRooms = "levels/sample_rooms/";

// The hall: a papered wall with a frieze, wainscot panels, a plank floor and a rug. Drawn two
// samples a pixel (the shapes are nearly all axis-aligned).
ArtFile Hall() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 420, 0), VerticalGradient(kWallDark, kWall, 0, 420));
    p.Add(RoundRect(0, 40, 1024, 52, 0), kGold);
    p.Add(RepeatX(Circle(32, 46, 4), 64, 16), kHeatherDark);
    p.Add(RoundRect(0, 400, 1024, 520, 0), VerticalGradient(kPanelLight, kPanel, 400, 520));
    p.Add(RepeatX(RoundRect(16, 414, 128, 506, 6), 128, 8), kPanel);
    p.Add(RoundRect(0, 520, 1024, 768, 0), VerticalGradient(kFloor, kFloorDark, 520, 768));
    p.Add(
        [](double x, double y) {
            // The joints between the planks, every 32 pixels down the floor.
            const double row = std::round((y - 521) / 32);
            const double joint = row >= 1 && row <= 7 ? std::abs(y - (521 + row * 32)) - 1 : 1e9;
            return std::max(joint, std::max(-x, x - 1024));
        },
        kFloorDark);
    p.Add(RoundRect(240, 600, 720, 740, 18), Colour(150, 60, 58, 0.9));
    p.Add(Subtract(RoundRect(252, 612, 708, 728, 12), RoundRect(262, 622, 698, 718, 8)), kGold);
    return Drawn(kHall + "hall.png", p, 2);
}

// The cabinet in the wall: a tall door with panels, hinges and a brass knob.
ArtFile CabinetDoor() {
    Picture p(150, 210);
    p.Add(RoundRect(0, 0, 150, 210, 8), kInk);
    p.Add(RoundRect(4, 4, 146, 206, 6), VerticalGradient(kPanelLight, kPanel, 4, 206));
    p.Add(RoundRect(18, 18, 132, 98, 4), kPanel);
    p.Add(RoundRect(18, 112, 132, 192, 4), kPanel);
    for (const double y : {30.0, 170.0})
        p.Add(RoundRect(0, y, 12, y + 16, 2), kIron);
    p.Add(Circle(122, 105, 7), kBrass);
    p.Add(Circle(120, 103, 2.5), kGoldLight);
    return Drawn(kHall + "cabinet_door.png", p, 4);
}

// The cabinet opened: two shelves on a dark back.
ArtFile CabinetInside() {
    Picture p(560, 380);
    p.Add(RoundRect(0, 0, 560, 380, 0), VerticalGradient(kPanelLight, kPanel, 0, 380));
    p.Add(RoundRect(16, 16, 544, 364, 8), VerticalGradient(Colour(58, 40, 28), Colour(38, 26, 18), 16, 364));
    for (const double y : {150.0, 260.0})
        p.Add(RoundRect(16, y, 544, y + 14, 2), kPanelLight);
    return Drawn(kHall + "cabinet_inside.png", p, 3);
}

// A brass key lying on its side: a ring, the shank and the bit.
ArtFile Key() {
    Picture p(64, 28);
    const Shape key = Union({Subtract(Circle(14, 14, 12), Circle(14, 14, 6)), RoundRect(24, 11, 60, 17, 2),
                             RoundRect(46, 17, 52, 25, 1), RoundRect(54, 17, 60, 23, 1)});
    p.Add(Grow(key, 1.2), kInk);
    p.Add(key, VerticalGradient(kGoldLight, kBrassDark, 2, 26));
    return Drawn(kHall + "key.png", p, 4);
}

ArtFile Coin() {
    Picture p(40, 40);
    p.Add(Circle(20, 20, 19), kBrassDark);
    p.Add(Circle(20, 20, 16), VerticalGradient(kGoldLight, kBrass, 4, 36));
    p.Add(Subtract(Circle(20, 20, 11), Circle(20, 20, 9)), kBrassDark);
    p.Add(Capsule(13, 12, 17, 9, 1.5), Colour(255, 255, 255, 0.6));
    return Drawn(kHall + "coin.png", p, 4);
}

// A mantel clock: a wooden case with a round face and a foot.
ArtFile Clock() {
    Picture p(70, 90);
    p.Add(RoundRect(4, 4, 66, 80, 12), kInk);
    p.Add(RoundRect(7, 7, 63, 77, 10), VerticalGradient(kPanelLight, kPanel, 7, 77));
    p.Add(RoundRect(0, 78, 70, 90, 4), kPanel);
    p.Add(Circle(35, 38, 22), kBrass);
    p.Add(Circle(35, 38, 19), kParchment);
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * std::numbers::pi / 6;
        p.Add(Circle(35 + 15 * std::sin(angle), 38 - 15 * std::cos(angle), hour % 3 == 0 ? 1.8 : 1.0), kInk);
    }
    p.Add(Capsule(35, 38, 35, 26, 1.4), kInk);
    p.Add(Capsule(35, 38, 44, 42, 1.6), kInk);
    return Drawn(kHall + "clock.png", p, 4);
}

// A folded note with a few lines of writing and a red seal.
ArtFile Note() {
    Picture p(60, 44);
    const Shape sheet = Polygon({{2, 6}, {56, 2}, {58, 38}, {4, 42}});
    p.Add(Grow(sheet, 1.0), kInk);
    p.Add(sheet, VerticalGradient(kParchment, kParchmentShade, 2, 42));
    for (int line = 0; line < 4; ++line)
        p.Add(Capsule(10, 12 + line * 7, 44, 10 + line * 7, 0.8), kGrey);
    p.Add(Circle(48, 32, 5), kRose);
    return Drawn(kHall + "note.png", p, 4);
}

// An iron crowbar with a bent claw at one end.
ArtFile Crowbar() {
    Picture p(110, 30);
    const Shape bar =
        Union({Capsule(6, 18, 92, 18, 3.5), Capsule(92, 18, 102, 8, 3.5), Capsule(102, 8, 108, 10, 2.5)});
    p.Add(Grow(bar, 1.2), kInk);
    p.Add(bar, VerticalGradient(kIronLight, kIron, 4, 24));
    return Drawn(kHall + "crowbar.png", p, 4);
}

// The chest: shut with an iron band and a lock, or with its lid prised up.
ArtFile Chest(bool open) {
    Picture p(130, 110);
    const Shape body = RoundRect(4, 46, 126, 108, 6);
    p.Add(Grow(body, 1.5), kInk);
    p.Add(body, VerticalGradient(kPanelLight, kPanel, 46, 108));
    p.Add(RoundRect(4, 66, 126, 74, 0), kIron);
    if (open) {
        const Shape lid = Polygon({{4, 44}, {126, 44}, {118, 6}, {12, 14}});
        p.Add(Grow(lid, 1.5), kInk);
        p.Add(lid, VerticalGradient(kPanel, kPanelLight, 6, 44));
        p.Add(RoundRect(12, 44, 118, 52, 2), Colour(30, 20, 14));
    } else {
        const Shape lid = RoundRect(2, 24, 128, 50, 10);
        p.Add(Grow(lid, 1.5), kInk);
        p.Add(lid, VerticalGradient(kPanelLight, kPanel, 24, 50));
        p.Add(RoundRect(56, 42, 74, 62, 3), kBrass);
        p.Add(Circle(65, 52, 3), kInk);
    }
    return Drawn(kHall + (open ? "chest_open.png" : "chest_closed.png"), p, 4);
}

Shape VaseShape() {
    return Union({RoundRect(24, 4, 46, 40, 5), Circle(35, 72, 32), RoundRect(20, 96, 50, 108, 4)});
}

ArtFile Vase() {
    Picture p(70, 110);
    p.Add(Grow(VaseShape(), 1.5), kInk);
    p.Add(VaseShape(), VerticalGradient(kBlueLight, kBlue, 4, 108));
    p.Add(Subtract(Circle(35, 72, 22), Circle(35, 72, 18)), kParchment);
    p.Add(Capsule(16, 62, 20, 52, 2.5), Colour(255, 255, 255, 0.55));
    return Drawn(kHall + "vase.png", p, 4);
}

// The vase's outline, as the task panel shows a task by its shape.
ArtFile VaseContour() {
    Picture p(70, 110);
    p.Add(Subtract(Grow(VaseShape(), 2.0), Grow(VaseShape(), -1.5)), kInk);
    return Drawn(kHall + "vase_contour.png", p, 4);
}

// The second sample level's corridor: a plain wall with a skirting and a stone floor.
ArtFile Rooms() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 500, 0),
          VerticalGradient(Colour(96, 120, 112), Colour(130, 150, 138), 0, 500));
    p.Add(RoundRect(0, 480, 1024, 500, 0), kPanel);
    p.Add(RoundRect(0, 500, 1024, 768, 0), VerticalGradient(kGreyLight, kGrey, 500, 768));
    p.Add(RepeatX(RoundRect(128, 500, 130, 768, 0), 128, 7), kGrey);
    return Drawn(kRooms + "rooms.png", p, 2);
}

ArtFile RoomDoor() {
    Picture p(120, 200);
    p.Add(RoundRect(0, 0, 120, 200, 6), kInk);
    p.Add(RoundRect(4, 4, 116, 196, 4), VerticalGradient(kHeatherLight, kHeather, 4, 196));
    p.Add(RoundRect(16, 16, 104, 90, 4), kHeatherDark);
    p.Add(RoundRect(16, 106, 104, 184, 4), kHeatherDark);
    p.Add(Circle(98, 100, 6), kBrass);
    return Drawn(kRooms + "room_door.png", p, 4);
}

ArtFile RoomInside() {
    Picture p(560, 380);
    p.Add(RoundRect(0, 0, 560, 380, 0), VerticalGradient(kHeatherDark, kInk, 0, 380));
    p.Add(RoundRect(12, 12, 548, 260, 6), VerticalGradient(kWall, kWallDark, 12, 260));
    p.Add(RoundRect(12, 260, 548, 368, 6), VerticalGradient(kFloor, kFloorDark, 260, 368));
    p.Add(RoundRect(180, 200, 380, 220, 4), kPanel);
    p.Add(RoundRect(196, 220, 208, 300, 2), kPanel);
    p.Add(RoundRect(352, 220, 364, 300, 2), kPanel);
    return Drawn(kRooms + "room_inside.png", p, 3);
}

// A small oil lamp standing on the room's table.
ArtFile Lamp() {
    Picture p(48, 64);
    p.Add(Circle(24, 20, 14), Colour(255, 226, 140, 0.5));
    p.Add(Capsule(24, 12, 24, 26, 4), Colour(255, 214, 110));
    p.Add(RoundRect(10, 34, 38, 58, 8), VerticalGradient(kGoldLight, kBrassDark, 34, 58));
    p.Add(RoundRect(6, 56, 42, 64, 3), kBrassDark);
    return Drawn(kRooms + "lamp.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeSampleLevelsArt() {
    return {Hall(),  CabinetDoor(), CabinetInside(), Key(),       Coin(), Clock(),
            Note(),  Crowbar(),     Chest(false),    Chest(true), Vase(), VaseContour(),
            Rooms(), RoomDoor(),    RoomInside(),    Lamp()};
}

} // namespace artgen
