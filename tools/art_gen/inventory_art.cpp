#include "tools/art_gen/inventory_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>
#include <utility>

namespace artgen {

namespace {

// A header tab: rounded at the top, open at the bottom, with a small satchel in the middle.
Picture Header(const Rgba& top, const Rgba& bottom) {
    Picture tab(64, 32);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    tab.Add(RoundRect(0.5, 0.5, 63.5, 40, 9), hairline);
    tab.Add(RoundRect(1.5, 1.5, 62.5, 40, 8), kGold);
    tab.Add(RoundRect(3.5, 3.5, 60.5, 40, 6), VerticalGradient(top, bottom, 3, 32));
    // The satchel: a wide, low body under a flap with a buckle, and a carrying strap over it. It is
    // drawn wider than tall, with the strap as wide as the body, so that it does not read as a
    // padlock (a ring over a squarish body with a keyhole), which would tell a player the tab
    // is locked.
    const Shape strap =
        Union({Capsule(19, 14, 24, 6, 1.3), Capsule(24, 6, 40, 6, 1.3), Capsule(40, 6, 45, 14, 1.3)});
    tab.Add(strap, kGoldLight);
    tab.Add(RoundRect(15, 13, 49, 29, 4), kParchmentShade);
    tab.Add(Polygon({{15.5, 13}, {48.5, 13}, {48.5, 19}, {35, 23}, {29, 23}, {15.5, 19}}), kGold);
    tab.Add(RoundRect(29.5, 20, 34.5, 25, 1), kInk);
    tab.Add(RoundRect(30.8, 21.3, 33.2, 23.7, 0.5), kGoldLight);
    return tab;
}

// A sunken slot: a dark rim and a soft parchment well.
Picture Cell(int width, int height) {
    Picture cell(width, height);
    Rgba rim = kHeatherDark;
    rim.a = 0.6;
    Rgba well = kParchmentShade;
    well.a = 0.7;
    cell.Add(RoundRect(0.5, 0.5, width - 0.5, height - 0.5, 7), rim);
    cell.Add(RoundRect(2.5, 2.5, width - 2.5, height - 2.5, 5),
             VerticalGradient(well, kParchment, 2, height - 2));
    return cell;
}

// A round-ended plate with an arrow pointing left or right.
Picture Arrow(bool left, const Rgba& plate, const Rgba& arrow) {
    Picture button(36, 24);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    button.Add(RoundRect(0.5, 0.5, 35.5, 23.5, 11), hairline);
    button.Add(RoundRect(1.5, 1.5, 34.5, 22.5, 10), plate);
    const double tip = left ? 9 : 27;
    const double back = left ? 25 : 11;
    button.Add(Polygon({{tip, 12}, {back, 5}, {back, 19}}), arrow);
    return button;
}

} // namespace

std::vector<ArtFile> MakeInventoryArt() {
    std::vector<ArtFile> files;
    const std::string folder = "interface/tb_ispy/inventory/";
    files.push_back(Drawn(folder + "tab_normal.png", Header(kHeatherLight, kHeather)));
    files.push_back(Drawn(folder + "tab_down.png", Header(kHeather, kHeatherDark)));
    files.push_back(Drawn(folder + "cell_big.png", Cell(84, 60)));
    files.push_back(Drawn(folder + "cell_small.png", Cell(56, 48)));
    files.push_back(Drawn(folder + "scroll_left.png", Arrow(true, kHeather, kGoldLight)));
    files.push_back(Drawn(folder + "scroll_right.png", Arrow(false, kHeather, kGoldLight)));
    files.push_back(Drawn(folder + "scroll_left_off.png", Arrow(true, kGrey, kGreyLight)));
    files.push_back(Drawn(folder + "scroll_right_off.png", Arrow(false, kGrey, kGreyLight)));
    return files;
}

} // namespace artgen
