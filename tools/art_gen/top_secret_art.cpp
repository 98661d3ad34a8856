#include "tools/art_gen/top_secret_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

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
    return files;
}

} // namespace artgen
