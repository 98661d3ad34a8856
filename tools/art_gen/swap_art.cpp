/*
 * Renders one landscape and slices its pixels into six squares, each stored twice: once with a
 * dark border and once without. Since both versions copy from the same rendered image, a piece
 * changes only in its border when it is swapped for its finished form. The board background is
 * drawn separately, with a frame sized to the assembled picture.
 */
#include "tools/art_gen/swap_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kSide = 160;
constexpr int kEdge = 2;

// The whole picture: sky, sun, hills, the lake with the sun's reflection, a small boat.
Picture WholePicture() {
    Picture p(kWidth, kHeight);
    p.Add(RoundRect(0, 0, kWidth, kHeight, 0),
          VerticalGradient(Colour(250, 196, 120), Colour(214, 96, 92), 0, 190));
    p.Add(Circle(330, 150, 46), Colour(255, 236, 170));
    p.Add(Circle(90, 330, 190), VerticalGradient(kHeatherLight, kHeatherDark, 150, 260));
    p.Add(Circle(420, 360, 200), VerticalGradient(kHeather, kHeatherDark, 170, 260));
    // Covers the hills below row 210, which gives them a straight shoreline.
    p.Add(RoundRect(0, 210, kWidth, kHeight, 0), VerticalGradient(kTeal, Colour(24, 60, 80), 210, kHeight));
    // Each bar is 12 pixels wider than the one above but stays centred on x = 330, straight below
    // the sun.
    for (int i = 0; i < 5; ++i)
        p.Add(RoundRect(300 - i * 6, 222 + i * 16, 360 + i * 6, 226 + i * 16, 2), Colour(255, 236, 170, 0.7));
    p.Add(Polygon({{120, 246}, {184, 246}, {172, 260}, {132, 260}}), kInk);
    p.Add(Capsule(152, 246, 152, 206, 1.5), kInk);
    p.Add(Polygon({{155, 208}, {155, 242}, {180, 242}}), kParchment);
    return p;
}

// `index` runs from 0 to 5, and `whole` must be three tiles wide and two high. Index 4 is column 1
// of row 1, so its first pixel is 160 * 480 + 160 = 76960.
ArtFile Cut(const ArtFile& whole, int index, bool edge, const std::string& path) {
    ArtFile file{path, kSide, kSide, {}};
    const int ox = (index % 3) * kSide;
    const int oy = (index / 3) * kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool border = x < kEdge || y < kEdge || x >= kSide - kEdge || y >= kSide - kEdge;
            file.pixels.push_back(
                edge && border ? 0xFF181A22u
                               : whole.pixels[static_cast<std::size_t>((oy + y) * whole.width + ox + x)]);
        }
    return file;
}

// The board behind the picture: a dusk gradient and a gold frame around the picture's place at
// (272, 184).
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kHeatherDark, kInk, 0, 768));
    // The inner rectangle is cut out so that the translucent panel added next darkens the dusk and
    // not gold. The panel leaves 4 pixels around the 480 × 320 picture.
    p.Add(Subtract(RoundRect(260, 172, 764, 516, 12), RoundRect(268, 180, 756, 508, 6)), kGold);
    p.Add(RoundRect(268, 180, 756, 508, 6), Colour(24, 26, 34, 0.8));
    return p;
}

} // namespace

std::vector<ArtFile> MakeSwapArt() {
    const ArtFile whole = Drawn("", WholePicture(), 3);
    std::vector<ArtFile> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(Cut(whole, i, true, "minigames/swap/tile" + std::to_string(i + 1) + ".png"));
        files.push_back(Cut(whole, i, false, "minigames/swap/placed" + std::to_string(i + 1) + ".png"));
    }
    files.push_back(Drawn("minigames/swap/background.png", Background(), 1));
    return files;
}

} // namespace artgen
