/*
 * Builds each picture by stacking flat or gradient shapes in pixel coordinates, larger backing
 * shapes first so that the later, smaller ones leave them showing as rims. Each finished picture
 * goes through Drawn with its path and is appended to the one list returned. Pictures meant to
 * overlap repeat the same coordinates, so moving a groove, rim or face in one means moving it in
 * its partners too.
 */
#include "tools/art_gen/recharge_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace artgen {

namespace {

// The hint button's lens: a ring with a handle.
Shape Lens(double cx, double cy) {
    // The handle starts about 12.7 from the centre, inside the ring's band of 9 to 13, so the two
    // join without a gap and its rounded end stays out of the hole.
    return Union(
        {Subtract(Circle(cx, cy, 13), Circle(cx, cy, 9)), Capsule(cx + 9, cy + 9, cx + 19, cy + 19, 3)});
}

Picture HintPlate(const Rgba& rim, const Rgba& face, const Rgba& lens) {
    Picture p(96, 56);
    p.Add(RoundRect(1, 1, 95, 55, 14), rim);
    // Inset by 3 with the corner radius also cut by 3, which keeps the rim equally wide round the
    // corners.
    p.Add(RoundRect(4, 4, 92, 52, 11), face);
    p.Add(Lens(42, 24), lens);
    return p;
}

// Two arrow heads pointing right.
Shape DoubleArrow(double x, double cy) {
    return Union(Polygon({{x, cy - 10}, {x + 12, cy}, {x, cy + 10}}),
                 Polygon({{x + 12, cy - 10}, {x + 24, cy}, {x + 12, cy + 10}}));
}

} // namespace

std::vector<ArtFile> MakeRechargeArt() {
    std::vector<ArtFile> files;

    files.push_back(Drawn("interface/tb_ispy/hint/button.png", HintPlate(kGold, kHeather, kGoldLight)));
    files.push_back(
        Drawn("interface/tb_ispy/hint/button_hover.png", HintPlate(kGoldLight, kHeatherBright, kParchment)));
    files.push_back(Drawn("interface/tb_ispy/hint/button_disabled.png", HintPlate(kGrey, kInk, kGreyLight)));

    // The line progress: a groove along the bottom of the plate and its filling.
    Picture barBack(96, 56);
    barBack.Add(RoundRect(1, 1, 95, 55, 14), kGrey);
    barBack.Add(RoundRect(4, 4, 92, 52, 11), kInk);
    barBack.Add(RoundRect(10, 42, 86, 50, 4), kSlateEdge);
    files.push_back(Drawn("interface/tb_ispy/hint/bar_bg.png", barBack));
    Picture barLine(96, 56);
    // Same rectangle as the groove in barBack, so the filling covers it exactly when both are
    // drawn at one origin.
    barLine.Add(RoundRect(10, 42, 86, 50, 4), VerticalGradient(kTealLight, kTeal, 42, 50));
    files.push_back(Drawn("interface/tb_ispy/hint/bar_line.png", barLine));
    Picture barText(96, 56);
    barText.Add(Lens(42, 22), kGreyLight);
    files.push_back(Drawn("interface/tb_ispy/hint/bar_text.png", barText));

    // The animated progress: 16 cells of a ring that fills clockwise from the top.
    Picture sheet(96, 96);
    sheet.AddRegion(
        [](double x, double y) {
            const int column = static_cast<int>(x / 24);
            const int row = static_cast<int>(y / 24);
            const double dx = x - (column * 24 + 12);
            const double dy = y - (row * 24 + 12);
            const double r = std::sqrt(dx * dx + dy * dy);
            // The outer radius of 10 leaves 2 pixels to the cell's edge, so neighbouring rings
            // never touch.
            if (r < 6 || r > 10) return 1.0;
            // Swapped arguments put zero at the top and grow clockwise, as y runs down: a point to
            // the right gives a quarter turn, one to the left gives minus a quarter, wrapped to
            // three quarters.
            double angle = std::atan2(dx, -dy);
            if (angle < 0) angle += 2 * std::numbers::pi;
            // Cells count row by row, from 1/16 in the first to a full ring in the last; row 1,
            // column 2 fills 7/16.
            const double filled = (row * 4 + column + 1) / 16.0 * 2 * std::numbers::pi;
            return angle <= filled ? -1.0 : 1.0;
        },
        kGoldLight);
    files.push_back(Drawn("interface/tb_ispy/hint/progress.png", sheet));

    // The skip button: a plate with a double arrow, its groove, filling and rim.
    Picture skipNormal(140, 44);
    skipNormal.Add(RoundRect(1, 1, 139, 43, 12), kGold);
    skipNormal.Add(RoundRect(4, 4, 136, 40, 9), kHeather);
    skipNormal.Add(DoubleArrow(102, 22), kGoldLight);
    files.push_back(Drawn("interface/tb_ispy/skip/normal.png", skipNormal));
    Picture skipHover(140, 44);
    skipHover.Add(RoundRect(1, 1, 139, 43, 12), kGoldLight);
    skipHover.Add(RoundRect(4, 4, 136, 40, 9), kHeatherBright);
    skipHover.Add(DoubleArrow(102, 22), kParchment);
    files.push_back(Drawn("interface/tb_ispy/skip/hover.png", skipHover));
    Picture skipBack(140, 44);
    skipBack.Add(RoundRect(4, 4, 136, 40, 9), kInk);
    files.push_back(Drawn("interface/tb_ispy/skip/bg.png", skipBack));
    // The size of the plate's inner face, 4 to 136 by 4 to 40, but drawn from its own origin
    // without the 4-pixel margin.
    Picture skipFill(132, 36);
    skipFill.Add(RoundRect(0, 0, 132, 36, 9), VerticalGradient(kHeatherLight, kHeatherDark, 0, 36));
    files.push_back(Drawn("interface/tb_ispy/skip/progress.png", skipFill));
    Picture skipFront(140, 44);
    // The middle is cut out, so whatever lies beneath shows through round the arrow.
    skipFront.Add(Subtract(RoundRect(1, 1, 139, 43, 12), RoundRect(4, 4, 136, 40, 9)), kGrey);
    skipFront.Add(DoubleArrow(102, 22), kGreyLight);
    files.push_back(Drawn("interface/tb_ispy/skip/fg.png", skipFront));

    // The objectives page: a note sheet under a transparent strip for the tab header.
    Picture page(240, 180);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    // Only a one-pixel edge of this stays uncovered by the gold; the 32 rows above remain empty.
    page.Add(RoundRect(0.5, 32.5, 239.5, 179.5, 10), hairline);
    page.Add(RoundRect(1.5, 33.5, 238.5, 178.5, 9), kGold);
    page.Add(RoundRect(4.5, 36.5, 235.5, 175.5, 7), VerticalGradient(kParchment, kParchmentShade, 36, 176));
    files.push_back(Drawn("interface/tb_ispy/objectives/page.png", page));

    return files;
}

} // namespace artgen
