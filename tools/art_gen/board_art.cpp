#include "tools/art_gen/board_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>
#include <utility>

namespace artgen {

namespace {

struct Look {
    const char* suffix;
    Rgba rim;
    Rgba top;
    Rgba bottom;
    Rgba sign;
};

const Look kLooks[] = {
    {"", kGold, kHeatherLight, kHeather, kParchment},
    {"_hover", kGoldLight, kHeatherBright, kHeatherLight, kParchment},
    {"_disabled", kGreyLight, kGreyLight, kGrey, kParchmentDim},
};

// The plate and the plaque the count is written on (its centre lies at (39, 9) of the image,
// where the board writes the count), the plaque over the plate's rim so it shows whole.
Picture Plate(const Look& look) {
    Picture p(78, 48);
    p.Add(Circle(22, 26, 21.5), kInk);
    p.Add(Circle(22, 26, 20), look.rim);
    p.Add(Circle(22, 26, 17.5), VerticalGradient(look.top, look.bottom, 8, 44));
    p.Add(RoundRect(28, 0.5, 50, 17.5, 6), kInk);
    p.Add(RoundRect(29.5, 2, 48.5, 16, 5), look.bottom);
    return p;
}

} // namespace

std::vector<ArtFile> MakeBoardArt() {
    std::vector<ArtFile> files;
    for (const Look& look : kLooks) {
        Picture hint = Plate(look);
        // A lantern: the glass, its cap and its handle.
        hint.Add(RoundRect(16, 20, 28, 36, 3), look.sign);
        hint.Add(RoundRect(14, 16, 30, 20, 1.5), look.rim);
        hint.Add(RoundRect(14, 36, 30, 39, 1.5), look.rim);
        hint.Add(Subtract(Circle(22, 15, 4), Circle(22, 15, 2.5)), look.rim);
        files.push_back(Drawn(std::string("interface/interface_general_hint") + look.suffix + ".png", hint));

        Picture shuffle = Plate(look);
        // Two crossed arrows.
        shuffle.Add(Capsule(11, 34, 31, 18, 1.8), look.sign);
        shuffle.Add(Capsule(11, 18, 31, 34, 1.8), look.sign);
        shuffle.Add(Polygon({{34, 15.5}, {26, 15.5}, {32, 22}}), look.sign);
        shuffle.Add(Polygon({{34, 36.5}, {26, 36.5}, {32, 30}}), look.sign);
        files.push_back(Drawn(std::string("interface/interface_shuffle") + look.suffix + ".png", shuffle));
    }
    return files;
}

} // namespace artgen
