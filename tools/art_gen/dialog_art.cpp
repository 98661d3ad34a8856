#include "tools/art_gen/dialog_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <utility>

namespace artgen {

namespace {

// A slate body in a gold rim with a heather inner line, filling the picture.
Picture Panel(int width, int height, double radius) {
    Picture p(width, height);
    const double w = width;
    const double h = height;
    p.Add(RoundRect(0, 0, w, h, radius), kInk);
    p.Add(RoundRect(1, 1, w - 1, h - 1, radius - 1), VerticalGradient(kGoldLight, kGold, 0, h));
    p.Add(RoundRect(6, 6, w - 6, h - 6, radius - 4), VerticalGradient(kSlateTop, kSlate, 6, h - 6));
    p.Add(Subtract(RoundRect(12, 12, w - 12, h - 12, radius - 7),
                   RoundRect(14, 14, w - 14, h - 14, radius - 8)),
          kHeather);
    return p;
}

// A round plus or minus button of the shop's pickers, 26 × 26.
Picture PickerButton(bool plus, const Rgba& body) {
    Picture p(26, 26);
    p.Add(Circle(13, 13, 12.5), kInk);
    p.Add(Circle(13, 13, 11.5), VerticalGradient(kGoldLight, kGold, 1, 25));
    p.Add(Circle(13, 13, 9), body);
    Shape sign = Capsule(8, 13, 18, 13, 1.6);
    if (plus) sign = Union(std::move(sign), Capsule(13, 8, 13, 18, 1.6));
    p.Add(std::move(sign), kParchment);
    return p;
}

} // namespace

std::vector<ArtFile> MakeDialogArt() {
    std::vector<ArtFile> files;
    files.push_back(Drawn("interface/dialog_panel.png", Panel(512, 288, 18)));
    files.push_back(Drawn("interface/menu_panel.png", Panel(280, 320, 18)));
    // The question asked over the pause menu: taller than the menu's panel, so that none of
    // the menu's rim shows round it.
    files.push_back(Drawn("interface/question_panel.png", Panel(512, 336, 18)));
    files.push_back(Drawn("interface/loading_panel.png", Panel(480, 120, 14)));

    Picture decal(48, 48);
    decal.Add(Polygon({{24, 1}, {47, 24}, {24, 47}, {1, 24}}), kInk);
    decal.Add(Polygon({{24, 3}, {45, 24}, {24, 45}, {3, 24}}), VerticalGradient(kGoldLight, kGold, 3, 45));
    decal.Add(Polygon({{24, 14}, {34, 24}, {24, 34}, {14, 24}}), kHeather);
    files.push_back(Drawn("interface/dialog_decal.png", decal));

    // The options panel carries the empty check boxes and the sliders' troughs: a checked box
    // draws only its tick over them, a slider only its filled part. The boxes stand in two
    // columns, so every label has room for its longest word (interface/options.xml).
    Picture options = Panel(512, 330, 18);
    for (const auto& [x, y] : {std::pair{40, 122}, {40, 166}, {40, 210}, {280, 122}, {280, 166}}) {
        const double bx = x;
        const double by = y;
        options.Add(RoundRect(bx, by, bx + 32, by + 32, 6), kInk);
        options.Add(RoundRect(bx + 1, by + 1, bx + 31, by + 31, 5),
                    VerticalGradient(kGoldLight, kGold, by + 1, by + 31));
        options.Add(RoundRect(bx + 4, by + 4, bx + 28, by + 28, 3),
                    VerticalGradient(kSlateTop, kSlate, by + 4, by + 28));
    }
    for (const double y : {36.0, 80.0}) {
        options.Add(RoundRect(200, y + 4, 456, y + 20, 8), kInk);
        options.Add(RoundRect(201, y + 5, 455, y + 19, 7), kHeatherDark);
    }
    files.push_back(Drawn("interface/options_panel.png", options));

    // The frame of the player-name field: a dark well in a heather rim, 4 pixels wider than the
    // field on every side (the field itself draws no background or outline).
    Picture field(328, 40);
    field.Add(RoundRect(0, 0, 328, 40, 8), kHeatherLight);
    field.Add(RoundRect(2, 2, 326, 38, 6), VerticalGradient(kInk, kSlate, 2, 38));
    files.push_back(Drawn("interface/edit_field.png", field));

    Picture tick(32, 32);
    tick.Add(Union(Capsule(8, 16, 14, 23, 2.5), Capsule(14, 23, 25, 8, 2.5)), kParchment);
    files.push_back(Drawn("interface/checkbox.png", tick));

    Picture track(256, 24);
    track.Add(RoundRect(0, 4, 256, 20, 8), kInk);
    track.Add(RoundRect(1, 5, 255, 19, 7), VerticalGradient(kTealLight, kTeal, 5, 19));
    files.push_back(Drawn("interface/slider_track.png", track));

    Picture thumb(20, 28);
    thumb.Add(RoundRect(0, 0, 20, 28, 5), kInk);
    thumb.Add(RoundRect(1, 1, 19, 27, 4), VerticalGradient(kGoldLight, kGold, 1, 27));
    thumb.Add(RoundRect(8, 6, 12, 22, 2), kHeatherDark);
    files.push_back(Drawn("interface/slider_thumb.png", thumb));

    // The shop: its panel (the four goods' rows end at the pickers' column at x 324), the
    // pickers' buttons, the bar a picker shows part of, and the note of relaxed mode.
    Picture shop = Panel(600, 440, 18);
    for (const double y : {123.0, 184.0, 244.0, 325.0})
        shop.Add(RoundRect(40, y - 4, 452, y + 30, 8), kHeatherDark);
    files.push_back(Drawn("interface/shop_panel.png", shop));
    files.push_back(Drawn("interface/btn_plus.png", PickerButton(true, kHeatherDark)));
    files.push_back(Drawn("interface/btn_plus_hover.png", PickerButton(true, kHeatherBright)));
    files.push_back(Drawn("interface/btn_minus.png", PickerButton(false, kHeatherDark)));
    files.push_back(Drawn("interface/btn_minus_hover.png", PickerButton(false, kHeatherBright)));
    Picture bar(54, 18);
    bar.Add(RoundRect(0, 0, 54, 18, 4), VerticalGradient(kTealLight, kTeal, 0, 18));
    files.push_back(Drawn("interface/shop_value.png", bar));
    Picture relaxed(240, 44);
    relaxed.Add(RoundRect(0, 0, 240, 44, 10), kInk);
    relaxed.Add(RoundRect(2, 2, 238, 42, 8), VerticalGradient(kTealLight, kTeal, 2, 42));
    relaxed.Add(Circle(24, 22, 9), kParchment);
    files.push_back(Drawn("interface/shop_relaxed.png", relaxed));
    return files;
}

} // namespace artgen
