#include "tools/art_gen/parking_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

namespace artgen {

namespace {

constexpr int kCell = 80;
constexpr int kGridX = 272;
constexpr int kGridY = 144;
constexpr int kCells = 6;
constexpr int kExitRow = 2;

const Rgba kAsphalt = Colour(58, 62, 70);
const Rgba kAsphaltDark = Colour(40, 43, 50);
const Rgba kPaint = Colour(226, 222, 204);

// The car park: dark ground, the grid's asphalt with painted bay lines, a kerb around it that
// opens at the exit row's left end, and the road that leads out.
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kHeatherDark, kInk, 0, 768));
    const int right = kGridX + kCells * kCell;
    const int bottom = kGridY + kCells * kCell;
    p.Add(RoundRect(kGridX - 16, kGridY - 16, right + 16, bottom + 16, 14), kGreyLight);
    p.Add(RoundRect(kGridX, kGridY, right, bottom, 4),
          VerticalGradient(kAsphalt, kAsphaltDark, kGridY, bottom));
    const int exitTop = kGridY + kExitRow * kCell;
    p.Add(RoundRect(40, exitTop, kGridX + 4, exitTop + kCell, 0), kAsphalt);
    for (int i = 1; i < kCells; ++i) {
        const double x = kGridX + i * kCell;
        const double y = kGridY + i * kCell;
        p.Add(RoundRect(x - 1.5, kGridY + 6, x + 1.5, bottom - 6, 1), Colour(226, 222, 204, 0.35));
        p.Add(RoundRect(kGridX + 6, y - 1.5, right - 6, y + 1.5, 1), Colour(226, 222, 204, 0.35));
    }
    // Dashes down the middle of the way out.
    for (int x = 60; x < kGridX - 20; x += 48)
        p.Add(RoundRect(x, exitTop + kCell / 2 - 3, x + 26, exitTop + kCell / 2 + 3, 2), kPaint);
    return p;
}

// The gate beside the exit: a post and a striped bar raised out of the way.
Picture Exit() {
    Picture p(64, 80);
    p.Add(RoundRect(44, 4, 60, 76, 4), kGold);
    p.Add(Circle(52, 40, 10), kGoldLight);
    for (int i = 0; i < 4; ++i)
        p.Add(RoundRect(48 - i * 12, 8, 56 - i * 12, 20, 2), i % 2 == 0 ? kRose : kParchment);
    return p;
}

// A car seen from above, `cells` long, lying to the right of its first cell.
Picture Car(int cells, const Rgba& body, const Rgba& roof) {
    const int width = cells * kCell;
    Picture p(width, kCell);
    p.Add(RoundRect(6, 10, width - 6, kCell - 10, 16), Colour(0, 0, 0, 0.35));
    p.Add(RoundRect(4, 8, width - 8, kCell - 12, 16), body);
    p.Add(RoundRect(width * 0.28, 16, width * 0.72, kCell - 20, 10), roof);
    p.Add(RoundRect(width * 0.18, 18, width * 0.27, kCell - 22, 4), Colour(170, 210, 230, 0.9));
    p.Add(RoundRect(width * 0.74, 18, width * 0.8, kCell - 22, 4), Colour(170, 210, 230, 0.9));
    p.Add(Circle(12, 18, 5), kParchment);
    p.Add(Circle(12, kCell - 22, 5), kParchment);
    return p;
}

} // namespace

std::vector<ArtFile> MakeParkingArt() {
    return {
        Drawn("minigames/movepuzzle/background.png", Background(), 2),
        Drawn("minigames/movepuzzle/exit.png", Exit()),
        Drawn("minigames/movepuzzle/car_target.png", Car(2, kRose, Colour(150, 50, 50))),
        Drawn("minigames/movepuzzle/car_green.png", Car(2, Colour(84, 160, 96), Colour(60, 120, 70))),
        Drawn("minigames/movepuzzle/van_blue.png", Car(3, Colour(70, 110, 180), Colour(50, 80, 140))),
    };
}

} // namespace artgen
