/*
 * Builds the images of a 64 x 64 clock dial and two 456 x 456 end scenes, each layered back to
 * front from shapes on a Picture and turned into an ArtFile by Drawn. The dial parts are
 * concentric with matching radii, so they fit when stacked. The end scenes share one frame and
 * valley, painted first, and one medallion, painted last so that it covers what lies behind it.
 */
#include "tools/art_gen/match3_hud_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDial = 64;
constexpr double kDialMid = kDial / 2.0;
// The end pictures cover the board exactly: the size of the grid's frame (trafaret.png, 456 x 456),
// so their gold border lies on the frame's. The scenes are drawn on a 480 x 360 sketch and
// scaled onto that square.
constexpr int kEndWidth = 456;
constexpr int kEndHeight = 456;
// The axes scale differently, 0.95 across and about 1.27 down, so only positions go through
// Sketch. Radii are given in picture pixels, which keeps the sun and the medallion round.
constexpr double kSketchX = kEndWidth / 480.0;
constexpr double kSketchY = kEndHeight / 360.0;

// A point of the 480 x 360 sketch on the picture.
std::pair<double, double> Sketch(double x, double y) {
    return {x * kSketchX, y * kSketchY};
}

Shape Ring(double cx, double cy, double outer, double inner) {
    return Subtract(Circle(cx, cy, outer), Circle(cx, cy, inner));
}

// A five-pointed star round (cx, cy), first point up.
Shape Star(double cx, double cy, double outer, double inner) {
    std::vector<std::pair<double, double>> points;
    // Ten corners 36 degrees apart alternate between tips (even) and notches (odd). With y growing
    // downwards, the starting angle of -90 degrees puts corner 0 straight above the centre.
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -kPi / 2 + i * kPi / 5;
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return Polygon(std::move(points));
}

std::vector<ArtFile> DialArt() {
    Rgba hairline = kInk;
    hairline.a = 0.85;
    std::vector<ArtFile> files;

    Picture rim(kDial, kDial);
    // The dark ring is 1 pixel wider than the gold on each side (31.5 against 30.5, 27 against
    // 28), which leaves a thin outline along both edges.
    rim.Add(Ring(kDialMid, kDialMid, 31.5, 27.0), hairline);
    rim.Add(Ring(kDialMid, kDialMid, 30.5, 28.0), VerticalGradient(kGoldLight, kGold, 2, 62));
    files.push_back(Drawn("interface/clock/circle3.png", rim));

    Picture bezel(kDial, kDial);
    // 28 is the gold ring's inner radius and 24.5 the radius of the face: change one of them and
    // its neighbour must follow, or the stacked images gap or overlap.
    bezel.Add(Ring(kDialMid, kDialMid, 28.0, 24.5), VerticalGradient(kSlateEdge, kSlate, 4, 60));
    files.push_back(Drawn("interface/clock/circle2.png", bezel));

    Picture face(kDial, kDial);
    face.Add(Circle(kDialMid, kDialMid, 24.5), VerticalGradient(kSlateTop, kInk, 8, 56));
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        // Every third tick, at 0, 90, 180 and 270 degrees, starts nearer the centre and is 4
        // pixels long instead of 2.
        const double inner = (i % 3 == 0) ? 18.5 : 20.5;
        face.Add(Capsule(kDialMid + inner * std::cos(a), kDialMid + inner * std::sin(a),
                         kDialMid + 22.5 * std::cos(a), kDialMid + 22.5 * std::sin(a), 0.8),
                 kParchmentShade);
    }
    files.push_back(Drawn("interface/clock/circle1.png", face));

    Picture glow(kDial, kDial);
    Rgba soft = kHeatherDark;
    soft.a = 0.6;
    glow.Add(Circle(kDialMid, kDialMid, 15.0), soft);
    files.push_back(Drawn("interface/clock/center.png", glow));

    Picture arrow(kDial, kDial);
    const Shape pointer = Polygon({{kDialMid - 4.5, 3.0}, {kDialMid + 4.5, 3.0}, {kDialMid, 11.0}});
    arrow.Add(Grow(pointer, 1.0), hairline);
    arrow.Add(pointer, VerticalGradient(kGoldLight, kGold, 3, 11));
    files.push_back(Drawn("interface/clock/arrow.png", arrow));
    return files;
}

// The frame and the valley the two end pictures share; the sky is the caller's.
void Valley(Picture& p, const Rgba& skyTop, const Rgba& skyBottom, const Rgba& far, const Rgba& near) {
    Rgba hairline = kInk;
    hairline.a = 0.9;
    p.Add(RoundRect(0, 0, kEndWidth, kEndHeight, 16), hairline);
    p.Add(RoundRect(2, 2, kEndWidth - 2, kEndHeight - 2, 14),
          VerticalGradient(kGoldLight, kGold, 2, kEndHeight - 2));
    p.Add(RoundRect(12, 12, kEndWidth - 12, kEndHeight - 12, 8),
          VerticalGradient(skyTop, skyBottom, 12, Sketch(0, 250).second));
    // These edges are picture pixels, 12 in from the border like the sky, while ridge heights come
    // from the sketch, so both hills end exactly at the gold frame. Sketch height 250 lands at
    // about 317, where the sky's gradient ends too.
    const double left = 12;
    const double right = kEndWidth - 12;
    const double bottom = kEndHeight - 12;
    p.Add(Polygon({{left, Sketch(0, 250).second},
                   Sketch(90, 180),
                   Sketch(170, 230),
                   Sketch(260, 160),
                   Sketch(360, 220),
                   Sketch(430, 175),
                   {right, Sketch(0, 205).second},
                   {right, bottom},
                   {left, bottom}}),
          far);
    p.Add(Polygon({{left, Sketch(0, 300).second},
                   Sketch(120, 255),
                   Sketch(240, 290),
                   Sketch(350, 250),
                   {right, Sketch(0, 285).second},
                   {right, bottom},
                   {left, bottom}}),
          near);
}

void Medallion(Picture& p, double cx, double cy, double radius) {
    p.Add(Circle(cx, cy, radius + 1.5), kInk);
    p.Add(Circle(cx, cy, radius), VerticalGradient(kGoldLight, kGold, cy - radius, cy + radius));
    // Sizes are fractions of the radius, so the star stays inside the ring at any scale: at 40 the
    // ring spans 27.2 to 31.2 and the star's tips reach 24.
    p.Add(Ring(cx, cy, radius * 0.78, radius * 0.68), kGold);
    p.Add(Star(cx, cy, radius * 0.6, radius * 0.26), kHeather);
}

std::vector<ArtFile> EndPictures() {
    std::vector<ArtFile> files;

    Picture found(kEndWidth, kEndHeight);
    Valley(found, Colour(236, 168, 120), Colour(120, 96, 140), kHeather, kHeatherDark);
    const std::pair<double, double> sun = Sketch(360, 120);
    found.Add(Circle(sun.first, sun.second, 34), Colour(250, 214, 150, 0.8)); // the setting sun
    const std::pair<double, double> resting = Sketch(200, 262);
    Medallion(found, resting.first, resting.second, 40);
    files.push_back(Drawn("minigames/match3/end_pic_0.png", found));

    Picture shining(kEndWidth, kEndHeight);
    Valley(shining, Colour(24, 30, 64), Colour(64, 60, 110), kHeatherDark, kInk);
    Rgba ray = kGoldLight;
    ray.a = 0.35;
    const std::pair<double, double> centre = Sketch(240, 150);
    for (int i = 0; i < 12; ++i) {
        // Wedges 30 degrees apart and 0.24 radians (about 14 degrees) wide touch only at the
        // centre, so the translucent colour does not build up between neighbours. The 15 degree
        // offset puts gaps, not rays, on the horizontal and vertical axes.
        const double a = 2 * kPi * i / 12 + kPi / 12;
        shining.Add(
            Polygon({centre,
                     {centre.first + 132 * std::cos(a - 0.12), centre.second + 132 * std::sin(a - 0.12)},
                     {centre.first + 132 * std::cos(a + 0.12), centre.second + 132 * std::sin(a + 0.12)}}),
            ray);
    }
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{60, 50}, {110, 90}, {400, 60}, {430, 120}, {330, 40}}) {
        const std::pair<double, double> star = Sketch(x, y);
        shining.Add(Star(star.first, star.second, 5, 2), kParchment);
    }
    Medallion(shining, centre.first, centre.second, 56);
    files.push_back(Drawn("minigames/match3/end_pic_1.png", shining));
    return files;
}

} // namespace

std::vector<ArtFile> MakeMatch3HudArt() {
    std::vector<ArtFile> files = DialArt();
    for (ArtFile& f : EndPictures())
        files.push_back(std::move(f));
    return files;
}

} // namespace artgen
