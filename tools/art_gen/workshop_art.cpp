#include "tools/art_gen/workshop_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

constexpr int kCell = 80;

// The wall, the floor and the bench.
Picture Workshop() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(Colour(86, 74, 62), Colour(52, 44, 38), 0, 560));
    p.Add(RoundRect(0, 560, 1024, 768, 0),
          VerticalGradient(Colour(70, 58, 46), Colour(40, 32, 26), 560, 768));
    for (int x = 0; x < 1024; x += 128)
        p.Add(RoundRect(x, 0, x + 3, 560, 0), Colour(40, 34, 28, 0.5));
    p.Add(RoundRect(420, 470, 980, 500, 6), Colour(120, 84, 52));
    p.Add(RoundRect(440, 500, 470, 700, 4), Colour(96, 66, 40));
    p.Add(RoundRect(930, 500, 960, 700, 4), Colour(96, 66, 40));
    return p;
}

// A grey box with a hinged door and a lever.
Picture FuseBox() {
    Picture p(160, 200);
    p.Add(RoundRect(4, 4, 156, 196, 10), kGreyLight);
    p.Add(RoundRect(16, 16, 144, 184, 6), kGrey);
    p.Add(RoundRect(70, 60, 90, 140, 4), kInk);
    p.Add(Circle(80, 70, 12), kGold);
    p.Add(Polygon({{60, 30}, {100, 30}, {84, 48}, {92, 48}, {64, 80}, {72, 56}, {62, 56}}), kGoldLight);
    return p;
}

// A panel with a bell and a red rim.
Picture AlarmPanel() {
    Picture p(160, 200);
    p.Add(RoundRect(4, 4, 156, 196, 10), kRose);
    p.Add(RoundRect(14, 14, 146, 186, 6), kSlate);
    p.Add(Circle(80, 80, 40), kGold);
    p.Add(Circle(80, 80, 28), kGoldLight);
    p.Add(Circle(80, 80, 8), kInk);
    p.Add(RoundRect(40, 140, 120, 170, 6), kInk);
    return p;
}

// A lamp socket as it stands before its lamp lights, at the top left (x, y) of the lamp's
// 40 x 40 picture: a green glass for a winning lamp, a red siren dome for a failing one.
struct Socket {
    double x = 0;
    double y = 0;
    bool siren = false;
};

// The circuit board: a dark panel in a frame, the 3 × 2 cells of the grid at (80, 60) marked, a
// brass terminal with an arrow at the left end of each row where the current comes in, and the
// unlit lamps round the grid (the puzzle draws a lamp only once it lights, over its socket).
Picture Board(const std::vector<Socket>& sockets) {
    Picture p(480, 360);
    p.Add(RoundRect(0, 0, 480, 360, 0), kSlateEdge);
    p.Add(RoundRect(8, 8, 472, 352, 10), VerticalGradient(Colour(30, 52, 44), Colour(20, 36, 30), 8, 352));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            p.Add(RoundRect(80 + c * kCell + 3, 60 + r * kCell + 3, 80 + (c + 1) * kCell - 3,
                            60 + (r + 1) * kCell - 3, 6),
                  Colour(36, 64, 54));
    for (int r = 0; r < 2; ++r) {
        const double cy = 60 + r * kCell + kCell / 2.0;
        p.Add(RoundRect(28, cy - 13, 76, cy + 13, 5), kInk);
        p.Add(RoundRect(30, cy - 11, 74, cy + 11, 4), VerticalGradient(kGoldLight, kGold, cy - 11, cy + 11));
        p.Add(Polygon({{40, cy - 3},
                       {56, cy - 3},
                       {56, cy - 8},
                       {68, cy},
                       {56, cy + 8},
                       {56, cy + 3},
                       {40, cy + 3}}),
              kInk);
    }
    for (const Socket& s : sockets) {
        const double cx = s.x + 20;
        const double cy = s.y + 20;
        p.Add(Circle(cx, cy, 18), kInk);
        p.Add(Circle(cx, cy, 16.5), kGreyLight);
        if (s.siren) {
            p.Add(Circle(cx, cy, 13), Colour(118, 34, 32));
            p.Add(Polygon(
                      {{cx - 7, cy + 6}, {cx - 5, cy - 5}, {cx, cy - 9}, {cx + 5, cy - 5}, {cx + 7, cy + 6}}),
                  kRose);
            p.Add(RoundRect(cx - 9, cy + 5, cx + 9, cy + 9, 2), kInk);
        } else {
            p.Add(Circle(cx, cy, 13), Colour(44, 96, 56));
            p.Add(Circle(cx - 4, cy - 4, 4), Colour(110, 170, 116));
        }
    }
    return p;
}

// The middle of a side of the cell.
std::pair<double, double> SideMiddle(char side) {
    switch (side) {
    case 'N':
        return {kCell / 2.0, 0};
    case 'S':
        return {kCell / 2.0, kCell};
    case 'W':
        return {0, kCell / 2.0};
    default:
        return {kCell, kCell / 2.0};
    }
}

Picture Wire(const std::string& type, double halfWidth, const Rgba& colour) {
    Picture p(kCell, kCell);
    const auto [x0, y0] = SideMiddle(type[0]);
    const auto [x1, y1] = SideMiddle(type[1]);
    const double c = kCell / 2.0;
    p.Add(Union(Capsule(x0, y0, c, c, halfWidth), Capsule(c, c, x1, y1, halfWidth)), colour);
    return p;
}

Picture LitLamp(const Rgba& halo, const Rgba& core) {
    Picture p(40, 40);
    p.Add(Circle(20, 20, 19), halo);
    p.Add(Circle(20, 20, 12), core);
    return p;
}

} // namespace

std::vector<ArtFile> MakeWorkshopArt() {
    const std::string folder = "levels/sample_workshop/";
    std::vector<ArtFile> files = {
        Drawn(folder + "workshop.png", Workshop(), 2),
        Drawn(folder + "fuse_box.png", FuseBox()),
        Drawn(folder + "alarm_panel.png", AlarmPanel()),
        // The lamps of fuse_box.xml and alarm.xml: the winning lamp right of the top row, the
        // failing one below the third column or, on the alarm, the siren above the second.
        Drawn(folder + "wires/board_fuses.png", Board({{322, 80, false}, {260, 222, true}}), 2),
        Drawn(folder + "wires/board_alarm.png", Board({{322, 80, false}, {180, 12, true}}), 2),
    };
    for (const char* type : {"NS", "WE", "NE", "ES", "SW", "WN"}) {
        files.push_back(
            Drawn(folder + "wires/white_" + type + ".png", Wire(type, 9, Colour(150, 152, 162)), 3));
        files.push_back(
            Drawn(folder + "wires/white_" + type + "_on.png", Wire(type, 9, Colour(255, 246, 214)), 3));
        files.push_back(Drawn(folder + "wires/red_" + type + ".png", Wire(type, 4, Colour(128, 34, 34)), 3));
        files.push_back(
            Drawn(folder + "wires/red_" + type + "_on.png", Wire(type, 4, Colour(255, 90, 64)), 3));
    }
    files.push_back(
        Drawn(folder + "wires/lamp_ok.png", LitLamp(Colour(180, 255, 170, 0.45), Colour(236, 255, 226))));
    files.push_back(
        Drawn(folder + "wires/lamp_fail.png", LitLamp(Colour(255, 80, 60, 0.45), Colour(255, 200, 180))));
    return files;
}

} // namespace artgen
