#include "tools/art_gen/top_secret_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

const Rgba kManila = Colour(222, 196, 140);
const Rgba kManilaShade = Colour(190, 162, 108);
const Rgba kManilaEdge = Colour(150, 120, 72);
const Rgba kWax = Colour(160, 40, 40);

// A card with handwriting: a few lines under a small sketch.
Picture Card(const Shape& sketch, const Rgba& sketchColour) {
    Picture p(104, 136);
    p.Add(RoundRect(0, 0, 104, 136, 4), kParchmentShade);
    p.Add(RoundRect(2, 2, 102, 134, 3), kParchment);
    p.Add(RoundRect(12, 10, 92, 66, 2), kParchmentShade);
    p.Add(sketch, sketchColour);
    for (int i = 0; i < 5; ++i) {
        const double end = i % 2 == 0 ? 90 : 74;
        p.Add(Capsule(14, 80 + i * 10, end, 80 + i * 10, 1.2), kInk);
    }
    return p;
}

// A pencil line along a circle from angle a0 to a1 (radians; y grows downward, so negative
// angles are above the centre), as short strokes.
Shape Arc(double cx, double cy, double radius, double a0, double a1) {
    std::vector<Shape> strokes;
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        const double t0 = a0 + (a1 - a0) * i / steps;
        const double t1 = a0 + (a1 - a0) * (i + 1) / steps;
        strokes.push_back(Capsule(cx + radius * std::cos(t0), cy + radius * std::sin(t0),
                                  cx + radius * std::cos(t1), cy + radius * std::sin(t1), 1.0));
    }
    return Union(std::move(strokes));
}

// The sketchbook's open sheet: four pencil sketches of the story's places on a ruled page,
// each with a caption line under it: the lantern, the cottage on the hill, the sailboat and the
// moor with the light standing over it.
Picture SketchSheet() {
    const Rgba pencil = Colour(70, 72, 84);
    const Rgba pencilLight = Colour(70, 72, 84, 0.45);
    Picture p(512, 288);
    p.Add(RoundRect(0, 0, 512, 288, 10), kParchmentShade);
    p.Add(RoundRect(3, 3, 509, 285, 8), kParchment);
    // The spiral binding down the middle.
    for (int i = 0; i < 11; ++i)
        p.Add(Subtract(Circle(256, 22 + i * 24, 6), Circle(256, 22 + i * 24, 3.5)), kGrey);
    // The lantern: a ring on top, the glass between two plates, a glow around it.
    const double lx = 128, ly = 70;
    p.Add(Subtract(Circle(lx, ly - 36, 8), Circle(lx, ly - 36, 5)), pencil);
    p.Add(RoundRect(lx - 22, ly - 28, lx + 22, ly - 22, 2), pencil);
    p.Add(Subtract(RoundRect(lx - 16, ly - 22, lx + 16, ly + 22, 3),
                   RoundRect(lx - 13, ly - 19, lx + 13, ly + 19, 2)),
          pencil);
    p.Add(Circle(lx, ly, 7), kGold);
    p.Add(RoundRect(lx - 22, ly + 22, lx + 22, ly + 28, 2), pencil);
    // The cottage on its hill, a tree beside it.
    const double cx = 384, cy = 88;
    p.Add(Arc(cx, cy + 156, 140, -2.2, -0.95), pencil);
    p.Add(Subtract(RoundRect(cx - 30, cy - 24, cx + 30, cy + 16, 0),
                   RoundRect(cx - 28, cy - 22, cx + 28, cy + 14, 0)),
          pencil);
    p.Add(Polygon({{cx - 38, cy - 22}, {cx, cy - 52}, {cx + 38, cy - 22}}), pencil);
    p.Add(RoundRect(cx - 6, cy - 6, cx + 6, cy + 16, 1), pencil);
    p.Add(Capsule(cx + 62, cy + 14, cx + 62, cy - 10, 2), pencil);
    p.Add(Subtract(Circle(cx + 62, cy - 22, 14), Circle(cx + 62, cy - 22, 12)), pencil);
    // The sailboat under a low sun.
    const double bx = 128, by = 206;
    p.Add(Subtract(Circle(bx + 44, by - 40, 14), Circle(bx + 44, by - 40, 12)), pencil);
    p.Add(Polygon({{bx - 2, by - 50}, {bx - 2, by + 4}, {bx - 34, by + 4}}), pencil);
    p.Add(Capsule(bx, by - 56, bx, by + 8, 1.5), pencil);
    p.Add(Polygon({{bx - 44, by + 8}, {bx + 40, by + 8}, {bx + 28, by + 20}, {bx - 32, by + 20}}), pencil);
    for (int i = 0; i < 3; ++i)
        p.Add(Capsule(bx - 70 + i * 12, by + 32 + i * 6, bx + 60 - i * 12, by + 32 + i * 6, 0.9),
              pencilLight);
    // The moor: a long line of hills and the light standing still over it.
    const double mx = 384, my = 220;
    p.Add(Arc(mx - 40, my + 130, 120, -2.0, -1.2), pencil);
    p.Add(Arc(mx + 70, my + 150, 130, -1.95, -1.25), pencil);
    p.Add(Circle(mx + 10, my - 38, 6), kGold);
    p.Add(Subtract(Circle(mx + 10, my - 38, 14), Circle(mx + 10, my - 38, 12)), pencilLight);
    // A caption under each sketch.
    for (const double x : {128.0, 384.0})
        for (const double y : {136.0, 270.0})
            p.Add(Capsule(x - 44, y, x + 44, y, 1.2), kInk);
    return p;
}

Picture CloseButton() {
    Picture p(40, 40);
    p.Add(Circle(20, 20, 19), kGold);
    p.Add(Circle(20, 20, 16), kHeather);
    p.Add(Union(Capsule(13, 13, 27, 27, 2.5), Capsule(27, 13, 13, 27, 2.5)), kParchment);
    return p;
}

} // namespace

std::vector<ArtFile> MakeTopSecretArt() {
    std::vector<ArtFile> files;

    Picture folder(512, 288);
    folder.Add(RoundRect(0, 0, 512, 288, 10), kManilaEdge);
    folder.Add(RoundRect(3, 3, 509, 285, 8), VerticalGradient(kManila, kManilaShade, 3, 285));
    folder.Add(RoundRect(254, 6, 258, 282, 2), kManilaEdge);
    folder.Add(RoundRect(16, 14, 240, 30, 3), kRose);
    folder.Add(RoundRect(272, 14, 496, 30, 3), kRose);
    files.push_back(Drawn("tb/topsecret/folder.png", folder));

    // Harbour: a sail over water. Key: bow, shaft and bit. Map: a coast and a cross. Portrait:
    // a head and shoulders.
    files.push_back(
        Drawn("tb/topsecret/note1.png",
              Card(Union(Polygon({{52, 18}, {52, 54}, {28, 54}}), RoundRect(14, 56, 90, 64, 0)), kTeal)));
    files.push_back(
        Drawn("tb/topsecret/note2.png",
              Card(Union({Subtract(Circle(32, 38, 12), Circle(32, 38, 6)), Capsule(44, 38, 80, 38, 3),
                          RoundRect(66, 38, 72, 50, 1), RoundRect(76, 38, 80, 46, 1)}),
                   kGold)));
    files.push_back(Drawn("tb/topsecret/note3.png",
                          Card(Union({Polygon({{14, 20}, {50, 16}, {62, 34}, {44, 62}, {14, 60}}),
                                      Capsule(70, 26, 82, 38, 2), Capsule(82, 26, 70, 38, 2)}),
                               kRose)));
    files.push_back(Drawn("tb/topsecret/note4.png",
                          Card(Union(Circle(52, 30, 11), RoundRect(34, 44, 70, 66, 10)), kHeather)));

    Picture locked(104, 136);
    locked.Add(RoundRect(0, 0, 104, 136, 4), kGrey);
    locked.Add(RoundRect(2, 2, 102, 134, 3), kGreyLight);
    locked.Add(Circle(52, 68, 18), kWax);
    locked.Add(Subtract(Circle(52, 68, 12), Circle(52, 68, 9)), kRose);
    files.push_back(Drawn("tb/topsecret/note_locked.png", locked));

    files.push_back(Drawn("tb/topsecret/close.png", CloseButton()));
    files.push_back(Drawn("tb/topsecret/sketches.png", SketchSheet()));
    return files;
}

} // namespace artgen
