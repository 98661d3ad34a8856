#include "tools/art_gen/hud_button_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

// The plate with an arrow: a shaft and a head pointing right, right of the label's room. The
// room (x 4 to 131) holds the caption "Continue" (91 pixels in the interface font) with a
// margin on both sides once the interface files shift it 16 pixels left of the centre.
Picture ContinuePlate(const Rgba& rim, const Rgba& face, const Rgba& arrow) {
    Picture p(170, 44);
    p.Add(RoundRect(1, 1, 169, 43, 12), rim);
    p.Add(RoundRect(4, 4, 166, 40, 9), face);
    p.Add(Union(Capsule(135, 22, 148, 22, 3), Polygon({{144, 12}, {158, 22}, {144, 32}})), arrow);
    return p;
}

Shape MenuSign() {
    return Union({Capsule(15, 16, 33, 16, 2.5), Capsule(15, 24, 33, 24, 2.5), Capsule(15, 32, 33, 32, 2.5)});
}

Shape HelpSign() {
    // A hook of a question mark drawn as three strokes, and its dot.
    return Union({Capsule(17, 17, 24, 12, 2.6), Capsule(24, 12, 31, 17, 2.6), Capsule(31, 17, 24, 25, 2.6),
                  Capsule(24, 25, 24, 28, 2.6), Circle(24, 35, 3)});
}

Shape CloseSign() {
    return Union(Capsule(16, 16, 32, 32, 3), Capsule(32, 16, 16, 32, 3));
}

Shape JournalSign() {
    return Subtract(RoundRect(14, 11, 34, 37, 3),
                    Union(RoundRect(18, 14, 31, 34, 2), Capsule(14, 11, 14, 37, 1)));
}

Picture RoundPlate(const Shape& sign, const Rgba& rim, const Rgba& face, const Rgba& ink) {
    Picture p(48, 48);
    p.Add(Circle(24, 24, 23), rim);
    p.Add(Circle(24, 24, 20), face);
    p.Add(sign, ink);
    return p;
}

} // namespace

std::vector<ArtFile> MakeHudButtonArt() {
    std::vector<ArtFile> files = {
        Drawn("interface/tb_ispy/continue/normal.png", ContinuePlate(kGold, kHeather, kGoldLight)),
        Drawn("interface/tb_ispy/continue/hover.png", ContinuePlate(kGoldLight, kHeatherBright, kParchment)),
        Drawn("interface/tb_ispy/continue/pressed.png", ContinuePlate(kGold, kHeatherDark, kGold)),
        Drawn("interface/tb_ispy/continue/disabled.png", ContinuePlate(kGrey, kInk, kGreyLight)),
    };
    const struct {
        const char* name;
        Shape sign;
    } signs[] = {
        {"menu", MenuSign()}, {"help", HelpSign()}, {"close", CloseSign()}, {"journal", JournalSign()}};
    for (const auto& s : signs) {
        const std::string base = std::string("interface/tb_ispy/buttons/") + s.name;
        files.push_back(Drawn(base + ".png", RoundPlate(s.sign, kGold, kHeather, kGoldLight)));
        files.push_back(
            Drawn(base + "_hover.png", RoundPlate(s.sign, kGoldLight, kHeatherBright, kParchment)));
    }
    return files;
}

} // namespace artgen
