#include "tools/art_gen/journal_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <numbers>
#include <string>

namespace artgen {

namespace {

const Rgba kLeather = Colour(110, 62, 44);
const Rgba kLeatherDark = Colour(78, 42, 30);

Picture Plate(const Rgba& rim, const Rgba& face, const Shape& mark, const Rgba& markColour) {
    Picture p(48, 48);
    p.Add(Circle(24, 24, 23), rim);
    p.Add(Circle(24, 24, 20), face);
    p.Add(mark, markColour);
    return p;
}

Shape Arrow(double tipX, double direction) {
    return Polygon({{tipX, 24}, {tipX - 12 * direction, 13}, {tipX - 12 * direction, 35}});
}

void AddButton(std::vector<ArtFile>& files, const std::string& name, const Shape& mark) {
    const std::string base = "interface/journal/" + name;
    files.push_back(Drawn(base + ".png", Plate(kGold, kHeather, mark, kGoldLight)));
    files.push_back(Drawn(base + "_hover.png", Plate(kGoldLight, kHeatherBright, mark, kParchment)));
    // Disabled: washed into the parchment, a faint outline with no strong edge, so that it
    // does not read as a button to press.
    files.push_back(
        Drawn(base + "_disabled.png", Plate(Colour(150, 132, 108, 0.55), Colour(226, 214, 188, 0.55), mark,
                                            Colour(150, 132, 108, 0.6))));
}

} // namespace

std::vector<ArtFile> MakeJournalArt() {
    std::vector<ArtFile> files;

    Picture book(800, 560);
    book.Add(RoundRect(0, 0, 800, 560, 18), kLeatherDark);
    book.Add(RoundRect(6, 6, 794, 554, 14), kLeather);
    book.Add(RoundRect(24, 20, 398, 540, 6), VerticalGradient(kParchment, kParchmentShade, 20, 540));
    book.Add(RoundRect(402, 20, 776, 540, 6), VerticalGradient(kParchment, kParchmentShade, 20, 540));
    book.Add(RoundRect(396, 16, 404, 544, 3), kLeatherDark);
    files.push_back(Drawn("interface/journal/book.png", book));

    // The turning page: full, half turned (narrow, shaded), nearly over.
    const double widths[] = {360, 140, 300};
    for (int i = 0; i < 3; ++i) {
        Picture page(400, 520);
        const double w = widths[i];
        page.Add(RoundRect(i == 2 ? 400 - w : 0, 0, i == 2 ? 400 : w, 520, 6),
                 VerticalGradient(kParchment, i == 1 ? kParchmentDim : kParchmentShade, 0, 520));
        files.push_back(Drawn("interface/journal/flip_" + std::to_string(i + 1) + ".png", page));
    }

    AddButton(files, "close", Union(Capsule(15, 15, 33, 33, 3), Capsule(33, 15, 15, 33, 3)));
    AddButton(files, "prev", Arrow(12, -1));
    AddButton(files, "next", Arrow(36, 1));
    AddButton(files, "back4", Union(Arrow(8, -1), Arrow(20, -1)));
    AddButton(files, "forward4", Union(Arrow(28, 1), Arrow(40, 1)));

    // The loading ring: four frames, a quarter more filled each.
    Picture strip(256, 64);
    strip.AddRegion(
        [](double x, double y) {
            const int frame = static_cast<int>(x / 64);
            const double dx = x - (frame * 64 + 32);
            const double dy = y - 32;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r < 18 || r > 26) return 1.0;
            double angle = std::atan2(dx, -dy);
            if (angle < 0) angle += 2 * std::numbers::pi;
            return angle <= (frame + 1) / 4.0 * 2 * std::numbers::pi ? -1.0 : 1.0;
        },
        kGoldLight);
    files.push_back(Drawn("interface/journal/loading_strip.png", strip));

    Picture box(220, 56);
    box.Add(RoundRect(0, 0, 220, 56, 12), kGold);
    box.Add(RoundRect(3, 3, 217, 53, 10), kHeatherDark);
    files.push_back(Drawn("interface/journal/loading_box.png", box));

    // The plate that settles under the book when a load is over: an ornament on the leather,
    // flat and without a rim, so that nobody takes it for something to press.
    Picture menu(120, 44);
    menu.Add(Polygon({{0, 22}, {14, 8}, {106, 8}, {120, 22}, {106, 36}, {14, 36}}), kLeatherDark);
    menu.Add(Capsule(22, 22, 98, 22, 1.2), kGold);
    menu.Add(Polygon({{60, 13}, {69, 22}, {60, 31}, {51, 22}}), kGold);
    files.push_back(Drawn("interface/journal/menu.png", menu));

    // A harbour sketch: water, a quay and a sail.
    Picture harbour(200, 140);
    harbour.Add(RoundRect(0, 0, 200, 140, 4), kParchmentShade);
    harbour.Add(RoundRect(0, 90, 200, 140, 0), kTeal);
    harbour.Add(RoundRect(0, 80, 70, 96, 0), kGrey);
    harbour.Add(Polygon({{120, 84}, {170, 84}, {160, 96}, {128, 96}}), kLeather);
    harbour.Add(Polygon({{144, 30}, {144, 82}, {112, 82}}), kParchment);
    harbour.Add(Capsule(145, 26, 145, 86, 1.5), kInk);
    files.push_back(Drawn("interface/journal/harbour.png", harbour));
    return files;
}

} // namespace artgen
