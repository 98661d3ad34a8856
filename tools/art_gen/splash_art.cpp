#include "tools/art_gen/splash_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"
#include "tools/art_gen/stroke_font.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A ring of `points` spikes round (cx, cy), first spike up.
Shape Spikes(double cx, double cy, double outer, double inner, int points) {
    const double pi = std::acos(-1.0);
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -pi / 2 + i * pi / points;
        corners.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return Polygon(std::move(corners));
}

ArtFile Screen(const char* path, const Rgba& top, const Rgba& bottom,
               const std::vector<std::pair<Shape, Rgba>>& marks) {
    Picture p(kWidth, kHeight);
    p.Add(RoundRect(-10, -10, kWidth + 10, kHeight + 10, 0), VerticalGradient(top, bottom, 0, kHeight));
    for (const auto& [shape, colour] : marks)
        p.Add(shape, colour);
    return Drawn(path, p, 2);
}

} // namespace

std::vector<ArtFile> MakeSplashArt() {
    std::vector<ArtFile> files;
    Rgba glow = kGoldLight;
    glow.a = 0.25;
    // The studio: a gold ring and a heather diamond on slate.
    files.push_back(Screen("images/splash/studio.png", kSlateTop, kInk,
                           {{Subtract(Circle(512, 360, 150), Circle(512, 360, 136)), kGold},
                            {Polygon({{512, 250}, {610, 360}, {512, 470}, {414, 360}}), kHeatherLight},
                            {Polygon({{512, 290}, {570, 360}, {512, 430}, {454, 360}}), kHeatherDark},
                            {RoundRect(362, 560, 662, 572, 6), kGold}}));
    // The sponsor: teal waves on heather.
    files.push_back(Screen("images/splash/sponsor.png", kHeatherLight, kHeatherDark,
                           {{Capsule(300, 330, 724, 330, 18), kTeal},
                            {Capsule(340, 390, 684, 390, 14), kTealLight},
                            {Capsule(380, 440, 644, 440, 10), kParchment}}));
    // The title screen's backdrop: a parchment glow behind where the logo spins.
    files.push_back(Screen("images/splash/title_screen.png", kInk, kHeatherDark,
                           {{Circle(542, 384, 190), glow}, {RoundRect(112, 690, 912, 700, 5), kSlateEdge}}));
    // The exit screen's backdrop: the same night with the glow in the middle of the screen, behind
    // the clip it plays there.
    files.push_back(Screen("images/splash/exit_screen.png", kInk, kHeatherDark,
                           {{Circle(512, 384, 190), glow}, {RoundRect(112, 690, 912, 700, 5), kSlateEdge}}));

    Picture logo(220, 220);
    logo.Add(Circle(110, 110, 104), kGold);
    logo.Add(Circle(110, 110, 94), kSlate);
    logo.Add(Spikes(110, 110, 88, 30, 8), VerticalGradient(kGoldLight, kGold, 22, 198));
    logo.Add(Circle(110, 110, 18), kHeather);
    files.push_back(Drawn("images/splash/logo.png", logo));

    // The game's title (the text table's TITLE_NAME, its first words) lettered in parchment
    // strokes on the plate, with a dark edge and a soft shadow.
    Picture title(480, 96);
    title.Add(RoundRect(4, 8, 476, 88, 20), kGold);
    title.Add(RoundRect(10, 14, 470, 82, 16), VerticalGradient(kHeatherLight, kHeatherDark, 14, 82));
    {
        const std::string name = "Moor Glimse";
        const double size = 28;
        const double left = (480 - StrokeTextWidth(name) * size) / 2;
        const double baseline = 70;
        Rgba shadow = kInk;
        shadow.a = 0.55;
        title.Add(StrokeText(name, left + 1.5, baseline + 2, size, 3.4), shadow);
        title.Add(StrokeText(name, left, baseline, size, 3.6), kHeatherDark);
        title.Add(StrokeText(name, left, baseline, size, 2.4), kParchment);
    }
    files.push_back(Drawn("images/splash/title.png", title));

    Picture loader(420, 28);
    loader.Add(RoundRect(0, 0, 420, 28, 14), kGold);
    loader.Add(RoundRect(4, 4, 416, 24, 10), kInk);
    files.push_back(Drawn("images/splash/loader.png", loader));

    Picture thumb(48, 14);
    thumb.Add(RoundRect(0, 0, 48, 14, 7), VerticalGradient(kTealLight, kTeal, 0, 14));
    files.push_back(Drawn("images/splash/thumb.png", thumb));
    return files;
}

} // namespace artgen
