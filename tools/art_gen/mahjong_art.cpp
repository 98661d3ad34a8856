/*
 * Paints the mahjong tiles and their table. A tile comes in separate layers, face, thickness and
 * shadow, whose sizes all derive from the same tile size and edge, so they keep fitting when those
 * constants change. The look picks the colours of the face and the thickness; the shapes stay the
 * same in every look. The exported function pairs kinds and looks with file names and collects the
 * results.
 */
#include "tools/art_gen/mahjong_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <string>
#include <utility>

namespace artgen {

namespace {

constexpr int kTileWidth = 80;
constexpr int kTileHeight = 104;
// The tile's thickness in pixels. The depth picture is larger than a face by one edge each way (86
// × 110), the shadow by two (92 × 116).
constexpr int kEdge = 6;

enum class Look { Plain, Locked, Selected };

const Rgba kIvory = Colour(246, 240, 224);
const Rgba kIvoryShade = Colour(222, 212, 188);
const Rgba kLockedGround = Colour(176, 172, 164);
const Rgba kSelectedGround = Colour(255, 228, 150);
const Rgba kFelt = Colour(36, 92, 70);
const Rgba kFeltDark = Colour(20, 58, 44);
const Rgba kWood = Colour(120, 78, 44);
const Rgba kWoodDark = Colour(78, 48, 26);

// A symbol's colour as it is, or dimmed for a blocked tile.
Rgba Ink(const Rgba& colour, Look look) {
    return look == Look::Locked ? Mix(colour, kGrey, 0.6) : colour;
}

// A five-pointed star around (cx, cy).
Shape Star(double cx, double cy, double outer, double inner) {
    std::vector<std::pair<double, double>> points;
    // Even corners take the outer radius and odd ones the inner, in steps of 36 degrees starting
    // straight up.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2.0 + i * M_PI / 5.0;
        const double r = i % 2 == 0 ? outer : inner;
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return Polygon(points);
}

// One face: the ground, its rim, and the kind's symbol in the middle.
ArtFile Face(int kind, Look look, const std::string& path) {
    Picture p(kTileWidth, kTileHeight);
    const Rgba ground = look == Look::Locked     ? kLockedGround
                        : look == Look::Selected ? kSelectedGround
                                                 : kIvory;
    const Rgba rim = look == Look::Selected ? kGold : look == Look::Locked ? kGrey : kIvoryShade;
    p.Add(RoundRect(1, 1, kTileWidth - 1, kTileHeight - 1, 8), rim);
    p.Add(RoundRect(4, 4, kTileWidth - 4, kTileHeight - 4, 6), ground);
    const double cx = kTileWidth / 2.0;
    const double cy = kTileHeight / 2.0;
    switch (kind) {
    case 0:
        p.Add(Circle(cx, cy, 22), Ink(kRose, look));
        p.Add(Circle(cx, cy, 10), Ink(kParchment, look));
        break;
    case 1:
        for (int i = -1; i <= 1; ++i)
            p.Add(Capsule(cx + i * 16, cy - 26, cx + i * 16, cy + 26, 5), Ink(Colour(58, 140, 72), look));
        break;
    case 2:
        p.Add(Polygon({{cx, cy - 32}, {cx + 24, cy}, {cx, cy + 32}, {cx - 24, cy}}),
              Ink(Colour(52, 96, 184), look));
        break;
    default:
        // A star with its point up reaches further above its centre than below: 28 against about
        // 23. Moving it down by 2 makes it span y 26 to 77, close to even about the tile's middle
        // at 52.
        p.Add(Star(cx, cy + 2, 28, 12), Ink(Colour(214, 150, 30), look));
        break;
    }
    return Drawn(path, p, 4);
}

// The thickness: the face's outline moved down by the edge, under a face drawn right-aligned.
ArtFile Depth(Look look, const std::string& path) {
    Picture p(kTileWidth + kEdge, kTileHeight + kEdge);
    const Rgba side = look == Look::Locked ? kGrey : look == Look::Selected ? kGold : kParchmentShade;
    // The shape fills x 0 to 80 and y 6 to 110. With the face over it at (6, 0), a strip 6 pixels
    // wide stays visible at the left and the bottom.
    p.Add(RoundRect(0, kEdge, kTileWidth, kTileHeight + kEdge, 8), Mix(side, kInk, 0.25));
    return Drawn(path, p, 4);
}

ArtFile Shadow() {
    Picture p(kTileWidth + 2 * kEdge, kTileHeight + 2 * kEdge);
    // Shifted by two edges where the thickness is shifted by one, so with their top right corners
    // together the shadow shows 6 pixels beyond it. One picture serves all looks.
    p.Add(RoundRect(0, 2 * kEdge, kTileWidth, kTileHeight + 2 * kEdge, 10), Colour(0, 0, 0, 0.35));
    return Drawn("minigames/mahjong/shadow.png", p, 4);
}

// The table: green felt in a wooden frame around the fields' place (88, 160)–(728, 560), left of
// the scene interface's task panel (which starts at x 774).
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kWoodDark, kInk, 0, 768));
    p.Add(RoundRect(64, 136, 752, 584, 18), kWood);
    // The felt reaches 8 pixels beyond the fields on each side, and the wood 16 beyond the felt.
    // The frame therefore ends at x 752, 22 short of the task panel.
    p.Add(RoundRect(80, 152, 736, 568, 10), VerticalGradient(kFelt, kFeltDark, 152, 568));
    return p;
}

} // namespace

std::vector<ArtFile> MakeMahjongArt() {
    std::vector<ArtFile> files;
    for (int kind = 0; kind < 4; ++kind) {
        // File names count from 1: kind 0 is written as kind1.png, kind1_locked.png and
        // kind1_selected.png.
        const std::string stem = "minigames/mahjong/kind" + std::to_string(kind + 1);
        files.push_back(Face(kind, Look::Plain, stem + ".png"));
        files.push_back(Face(kind, Look::Locked, stem + "_locked.png"));
        files.push_back(Face(kind, Look::Selected, stem + "_selected.png"));
    }
    files.push_back(Depth(Look::Plain, "minigames/mahjong/depth.png"));
    files.push_back(Depth(Look::Locked, "minigames/mahjong/depth_locked.png"));
    files.push_back(Depth(Look::Selected, "minigames/mahjong/depth_selected.png"));
    files.push_back(Shadow());
    files.push_back(Drawn("minigames/mahjong/background.png", Background(), 1));
    return files;
}

} // namespace artgen
