#include "tools/art_gen/jigsaw_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <string>

namespace artgen {

namespace {

constexpr double kCellW = 200;
constexpr double kCellH = 150;
constexpr int kMargin = 32;
constexpr double kTabOffset = 10;
constexpr double kTabRadius = 18;
// The socket is cut a little smaller than the tab, so that the socket's side lies opaque under
// the tab's soft edge: two soft edges over each other let the table show through as a seam on
// the finished picture.
constexpr double kSocketOverlap = 1.5;

Shape Intersect(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

// The picture's own coordinates mapped onto the target: a point (x, y) of the target reads the
// picture at ((x − dx) / k, (y − dy) / k).
struct Place {
    double dx = 0;
    double dy = 0;
    double k = 1;
    [[nodiscard]] Shape operator()(Shape s) const {
        return [s = std::move(s), p = *this](double x, double y) {
            return s((x - p.dx) / p.k, (y - p.dy) / p.k) * p.k;
        };
    }
    [[nodiscard]] Paint operator()(Paint paint) const {
        return [paint = std::move(paint), p = *this](double x, double y) {
            return paint((x - p.dx) / p.k, (y - p.dy) / p.k);
        };
    }
};

// The 400 × 300 scene, every layer cut to `clip` (target coordinates).
void AddScene(Picture& picture, const Place& at, const Shape& clip) {
    const auto add = [&](Shape s, Paint paint) {
        picture.Add(Intersect(at(std::move(s)), clip), at(std::move(paint)));
    };
    add(RoundRect(0, 0, 400, 300, 0), VerticalGradient(Colour(120, 176, 222), Colour(236, 226, 196), 0, 220));
    add(Circle(312, 72, 34), Solid(Colour(250, 206, 92)));
    add(Circle(312, 72, 26), Solid(Colour(255, 232, 150)));
    add(Circle(110, 430, 230), Solid(Colour(108, 160, 92)));
    add(Circle(340, 500, 280), VerticalGradient(Colour(84, 136, 74), Colour(52, 94, 54), 220, 300));
    add(RoundRect(90, 168, 176, 236, 2), Solid(kParchment));
    add(Polygon({{80, 172}, {133, 126}, {186, 172}}), Solid(kRose));
    add(RoundRect(122, 198, 144, 236, 2), Solid(Colour(120, 84, 56)));
    add(RoundRect(100, 182, 116, 198, 2), Solid(Colour(150, 200, 228)));
    add(RoundRect(152, 182, 168, 198, 2), Solid(Colour(150, 200, 228)));
    add(Capsule(262, 200, 262, 250, 5), Solid(Colour(110, 76, 50)));
    add(Circle(262, 186, 28), Solid(Colour(70, 122, 64)));
    add(Circle(250, 176, 14), Solid(Colour(96, 150, 84)));
}

// The tabs between neighbours: a circle owned by one side, cut from the other. Row 0's
// vertical seam and column 0's horizontal seam bulge right and down, the others left and up.
struct Tab {
    double x;
    double y;
    int owner; // piece index c + 2r
    int other;
};

std::vector<Tab> Tabs() {
    return {
        {kCellW + kTabOffset, kCellH / 2, 0, 1},
        {kCellW - kTabOffset, kCellH + kCellH / 2, 3, 2},
        {kCellW / 2, kCellH + kTabOffset, 0, 2},
        {kCellW + kCellW / 2, kCellH - kTabOffset, 3, 1},
    };
}

// The piece's outline in picture coordinates.
Shape PieceShape(int c, int r) {
    const int index = c + 2 * r;
    Shape shape = RoundRect(c * kCellW, r * kCellH, (c + 1) * kCellW, (r + 1) * kCellH, 0);
    for (const Tab& tab : Tabs()) {
        if (tab.owner == index)
            shape = Union(shape, Circle(tab.x, tab.y, kTabRadius));
        else if (tab.other == index)
            shape = Subtract(shape, Circle(tab.x, tab.y, kTabRadius - kSocketOverlap));
    }
    return shape;
}

Place PieceOrigin(int c, int r) {
    return Place{kMargin - c * kCellW, kMargin - r * kCellH, 1};
}

Picture Piece(int c, int r) {
    Picture p(static_cast<int>(kCellW) + 2 * kMargin, static_cast<int>(kCellH) + 2 * kMargin);
    const Place at = PieceOrigin(c, r);
    AddScene(p, at, at(PieceShape(c, r)));
    return p;
}

Picture Shadow(int c, int r) {
    Picture p(static_cast<int>(kCellW) + 2 * kMargin, static_cast<int>(kCellH) + 2 * kMargin);
    p.Add(PieceOrigin(c, r)(PieceShape(c, r)), Colour(12, 10, 8, 0.45));
    return p;
}

// A wooden table with a lighter band of lamplight.
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(Colour(112, 78, 52), Colour(64, 42, 30), 0, 768));
    for (int i = 0; i < 9; ++i)
        p.Add(RoundRect(0, 40 + i * 84, 1024, 42 + i * 84, 0), Colour(50, 32, 22, 0.35));
    return p;
}

// The recessed tray the assembled picture belongs in.
Picture Tray() {
    Picture p(432, 332);
    p.Add(RoundRect(0, 0, 432, 332, 10), Colour(70, 48, 34));
    p.Add(RoundRect(14, 14, 418, 318, 4), Colour(40, 28, 22));
    p.Add(RoundRect(16, 16, 416, 316, 3), Colour(60, 44, 34));
    return p;
}

// A card with the picture on it, smaller.
Picture HintCard() {
    Picture p(180, 140);
    p.Add(RoundRect(0, 0, 180, 140, 8), kParchment);
    const Place at{10, 10, 0.4};
    AddScene(p, at, RoundRect(10, 10, 170, 130, 0));
    return p;
}

} // namespace

std::vector<ArtFile> MakeJigsawArt() {
    std::vector<ArtFile> files{
        Drawn("minigames/jigsaw/background.png", Background(), 2),
        Drawn("minigames/jigsaw/tray.png", Tray(), 2),
        Drawn("minigames/jigsaw/hint_card.png", HintCard(), 3),
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const std::string name = std::to_string(c) + std::to_string(r);
            files.push_back(Drawn("minigames/jigsaw/piece_" + name + ".png", Piece(c, r), 3));
            files.push_back(Drawn("minigames/jigsaw/shadow_" + name + ".png", Shadow(c, r), 3));
        }
    return files;
}

} // namespace artgen
