#include "tools/art_gen/widget_kit_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>
#include <utility>

namespace artgen {

namespace {

// One gem cel: a gold ring round a teal stone whose highlight grows with `glow` (0..1).
void Gem(Picture& p, double ox, double oy, double glow) {
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(Circle(ox + 24, oy + 24, 22.5), hairline);
    p.Add(Circle(ox + 24, oy + 24, 21.5), VerticalGradient(kGoldLight, kGold, oy + 4, oy + 44));
    p.Add(Circle(ox + 24, oy + 24, 17),
          VerticalGradient(Mix(kTeal, kTealLight, glow), kTeal, oy + 8, oy + 40));
    Rgba shine = kTealLight;
    shine.a = 0.35 + 0.6 * glow;
    p.Add(Circle(ox + 19, oy + 18, 4 + 4 * glow), shine);
}

// A header `width` pixels wide: a rounded top tab, flat at the bottom.
void Header(Picture& p, const Rgba& rim, const Rgba& top, const Rgba& bottom, double width = 112) {
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(RoundRect(0.5, 0.5, width - 0.5, 40, 12), hairline);
    p.Add(RoundRect(1.5, 1.5, width - 1.5, 40, 11), rim);
    p.Add(RoundRect(3.5, 3.5, width - 3.5, 40, 9), VerticalGradient(top, bottom, 4, 32));
}

// The four header pictures (back, back under the pointer, the normal and pressed shapes) of
// `width` pixels, named `prefix` + "back.png" and so on.
void Headers(std::vector<ArtFile>& files, const std::string& prefix, int width) {
    Picture back(width, 32);
    Header(back, kGold, kHeather, kHeatherDark, width);
    files.push_back(Drawn(prefix + "back.png", back));
    Picture over(width, 32);
    Header(over, kGoldLight, kHeatherBright, kHeatherLight, width);
    files.push_back(Drawn(prefix + "back_over.png", over));
    Picture normal(width, 32);
    normal.Add(RoundRect(0.5, 0.5, width - 0.5, 40, 12), Colour(255, 255, 255));
    files.push_back(Drawn(prefix + "normal.png", normal));
    Picture down(width, 32);
    Header(down, kGold, kHeatherDark, kHeather, width);
    files.push_back(Drawn(prefix + "down.png", down));
}

} // namespace

std::vector<ArtFile> MakeWidgetKitArt() {
    std::vector<ArtFile> files;

    // Top row: the gem brightening (hover), bottom row: dimming back (pressed).
    Picture sheet(192, 96);
    for (int column = 0; column < 4; ++column) {
        Gem(sheet, column * 48.0, 0, column / 3.0);
        Gem(sheet, column * 48.0, 48, 1.0 - column / 3.0);
    }
    files.push_back(Drawn("interface/kit/gem_button.png", sheet));

    // The click mask: opaque ring, transparent middle (clicks there fall through).
    Picture mask(48, 48);
    mask.Add(Subtract(Circle(24, 24, 22.5), Circle(24, 24, 9)), Colour(255, 255, 255));
    files.push_back(Drawn("interface/kit/gem_button_mask.png", mask));

    // The page's body under a transparent strip where the headers of all pages sit: the strip
    // lets clicks through to the headers of the pages behind.
    Picture page(320, 232);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    page.Add(RoundRect(0.5, 32.5, 319.5, 231.5, 14), hairline);
    page.Add(RoundRect(1.5, 33.5, 318.5, 230.5, 13), kGold);
    page.Add(RoundRect(3.5, 35.5, 316.5, 228.5, 11), VerticalGradient(kSlateTop, kSlate, 36, 228));
    files.push_back(Drawn("interface/kit/tab_page.png", page));

    Headers(files, "interface/kit/tab_", 112);
    // Narrower headers for pages that share a row of three with the inventory's icon header.
    Headers(files, "interface/kit/tab_narrow_", 88);

    // The small-hint band's tab, hanging under the band.
    Picture tab(72, 18);
    tab.Add(RoundRect(0.5, -12, 71.5, 17.5, 9), hairline);
    tab.Add(RoundRect(1.5, -12, 70.5, 16.5, 8), kGold);
    tab.Add(RoundRect(3.5, -12, 68.5, 14.5, 6), kSlate);
    tab.Add(Polygon({{28, 5}, {44, 5}, {36, 11}}), kGoldLight);
    files.push_back(Drawn("interface/kit/smallhint_open.png", tab));
    return files;
}

} // namespace artgen
