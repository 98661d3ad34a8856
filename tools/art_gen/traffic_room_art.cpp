/*
 * Draws each sprite of the garage and its parking puzzle in a function of its own, which returns a
 * finished file; the public function only gathers them. The yard and the cars take their sizes
 * from the same cell constant, so a car's length fits the painted grid. Coordinates inside the
 * sprites are otherwise plain pixels from the top left, with later shapes laid over earlier ones.
 */
#include "tools/art_gen/traffic_room_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

const std::string kRooms = "levels/sample_rooms/";
const std::string kTraffic = "levels/sample_rooms/traffic/";

// The grid covers x from 200 to 560 and y from 20 to 380, which leaves room for the 8-pixel kerb
// inside the 600 × 400 yard.
constexpr int kGridX = 200;
constexpr int kGridY = 20;
constexpr int kCell = 60;
constexpr int kCells = 6;

const Rgba kAsphalt = Colour(70, 74, 82);
const Rgba kAsphaltLight = Colour(96, 100, 110);
const Rgba kLine = Colour(226, 214, 150);

ArtFile GarageDoor() {
    Picture p(140, 200);
    p.Add(RoundRect(0, 0, 140, 200, 4), kInk);
    p.Add(RoundRect(4, 4, 136, 196, 3), VerticalGradient(kGreyLight, kGrey, 4, 196));
    // The last slat ends at row 168, just above the handle at 176.
    for (int i = 0; i < 6; ++i)
        p.Add(RoundRect(8, 14 + i * 30, 132, 18 + i * 30, 1), kSlateEdge);
    p.Add(RoundRect(56, 176, 84, 184, 3), kInk);
    return Drawn(kRooms + "garage_door.png", p, 4);
}

ArtFile GarageLamp() {
    Picture p(40, 32);
    p.Add(Circle(20, 18, 14), Colour(140, 255, 150, 0.45));
    p.Add(Circle(20, 18, 9), Colour(90, 220, 110));
    p.Add(RoundRect(8, 0, 32, 6, 2), kInk);
    return Drawn(kRooms + "garage_lamp.png", p, 4);
}

// The yard: tarmac, a kerb round the grid, faint cell lines and the gap in the kerb on the left
// of the third row where the exit is.
ArtFile Yard() {
    Picture p(600, 400);
    p.Add(RoundRect(0, 0, 600, 400, 0), VerticalGradient(Colour(58, 64, 82), Colour(40, 44, 58), 0, 400));
    // A filled block 8 pixels larger than the grid on each side; the tarmac drawn over it leaves
    // only the rim showing as the kerb.
    p.Add(RoundRect(kGridX - 8, kGridY - 8, kGridX + kCells * kCell + 8, kGridY + kCells * kCell + 8, 6),
          kGreyLight);
    p.Add(RoundRect(kGridX, kGridY, kGridX + kCells * kCell, kGridY + kCells * kCell, 0),
          VerticalGradient(kAsphaltLight, kAsphalt, kGridY, kGridY + kCells * kCell));
    // Starts at 1 and stops before `kCells` because the outer borders are the kerb's: five lines
    // each way, 2 pixels thick and centred on the cell boundaries.
    for (int i = 1; i < kCells; ++i) {
        p.Add(RoundRect(kGridX + i * kCell - 1, kGridY, kGridX + i * kCell + 1, kGridY + kCells * kCell, 0),
              Colour(50, 54, 60, 0.6));
        p.Add(RoundRect(kGridX, kGridY + i * kCell - 1, kGridX + kCells * kCell, kGridY + i * kCell + 1, 0),
              Colour(50, 54, 60, 0.6));
    }
    // Paints tarmac over the kerb beside the third row only, x from 192 to 200 and y from 140 to
    // 200. It has to come after the kerb to open it.
    p.Add(RoundRect(kGridX - 8, kGridY + 2 * kCell, kGridX, kGridY + 3 * kCell, 0), kAsphalt);
    return Drawn(kTraffic + "yard.png", p, 2);
}

// The way out: a striped barrier raised beside the gap.
ArtFile Exit() {
    Picture p(60, 80);
    p.Add(RoundRect(0, 0, 60, 80, 4), Colour(40, 44, 50, 0.8));
    p.Add(RoundRect(6, 6, 14, 74, 2), kInk);
    for (int i = 0; i < 4; ++i)
        p.Add(RoundRect(10, 8 + i * 16, 18, 16 + i * 16, 1), i % 2 == 0 ? kRose : kParchment);
    p.Add(Polygon({{30, 28}, {52, 40}, {30, 52}}), kLine);
    return Drawn(kTraffic + "exit.png", p, 4);
}

// A car `cells` long lying to the right of its pivot (the centre of its first cell).
ArtFile Car(const std::string& name, int cells, const Rgba& body, const Rgba& roof) {
    // Four pixels short of its cells, so 2 stay free at each end: two cells give 116, three give
    // 176. That margin puts the first cell's centre at 30 - 2 = 28 from the car's left edge.
    const int width = cells * kCell - 4;
    Picture p(width, 52);
    p.Add(RoundRect(0, 0, width, 52, 12), kInk);
    p.Add(RoundRect(2, 2, width - 2, 50, 10), VerticalGradient(roof, body, 2, 50));
    // The cabin scales with the length, while the lamps below keep a fixed size and distance from
    // the right end.
    p.Add(RoundRect(width * 0.3, 8, width * 0.7, 44, 6), Mix(roof, kInk, 0.35));
    p.Add(RoundRect(width - 10, 8, width - 4, 18, 2), kParchment);
    p.Add(RoundRect(width - 10, 34, width - 4, 44, 2), kParchment);
    return Drawn(kTraffic + name, p, 4);
}

// A patch of spilt oil on the tarmac, lying under the cars.
ArtFile OilStain() {
    Picture p(80, 50);
    // Joined into one shape so that the translucent colour is laid once; separate circles would
    // show darker where they overlap.
    p.Add(Union({Circle(30, 26, 20), Circle(52, 22, 16), Circle(44, 34, 12)}), Colour(24, 22, 30, 0.7));
    p.Add(Circle(36, 20, 5), Colour(120, 90, 160, 0.5));
    return Drawn(kTraffic + "oil_stain.png", p, 4);
}

// The driver walking left, four frames: the legs swing, the arms against them.
ArtFile DriverStrip() {
    Picture p(192, 64);
    for (int f = 0; f < 4; ++f) {
        // Frame centres are 24, 72, 120 and 168. The widest reach is a leg's 8 + 3.5 = 11.5
        // pixels, well inside the 24 on either side, so no frame spills into the next.
        const double x = f * 48.0 + 24.0;
        // Frames 1 and 3 are the same upright pose between the two strides, so the strip can loop.
        const double swing = (f == 0 ? -8.0 : f == 1 ? 0.0 : f == 2 ? 8.0 : 0.0);
        p.Add(Capsule(x, 40, x + swing, 60, 3.5), kInk);
        p.Add(Capsule(x, 40, x - swing, 60, 3.5), kSlateEdge);
        p.Add(RoundRect(x - 9, 18, x + 9, 42, 5), kTeal);
        // The minus sign sends the arm opposite to the first leg, 6.4 pixels out at full stride.
        p.Add(Capsule(x, 22, x - swing * 0.8, 38, 3), kTealLight);
        p.Add(Circle(x, 11, 8), Colour(236, 196, 160));
        p.Add(RoundRect(x - 8, 2, x + 8, 8, 3), kRose);
    }
    return Drawn(kTraffic + "driver_strip.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeTrafficRoomArt() {
    return {GarageDoor(),
            GarageLamp(),
            Yard(),
            Exit(),
            Car("car_red.png", 2, kRose, Colour(240, 140, 140)),
            Car("car_blue.png", 2, Colour(64, 96, 160), Colour(132, 168, 220)),
            Car("truck.png", 3, kGold, kGoldLight),
            OilStain(),
            DriverStrip()};
}

} // namespace artgen
