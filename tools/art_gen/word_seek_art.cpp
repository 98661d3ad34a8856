/*
 * Builds each picture by stacking flat or graded shapes, where a later shape covers the earlier
 * ones, so the order of the Add calls is the paint order. An outline is not stroked: the same
 * shape, or a slightly larger one, goes down first in the rim colour and the fill leaves its edge
 * showing. The word pictures take their outline from one shape function and their colour from a
 * table with the same index. Each finished picture goes through Drawn into the list that is
 * returned.
 */
#include "tools/art_gen/word_seek_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

namespace {

// The five words' shapes inside a 96 × 72 picture: sun, moon, star, leaf, wave.
Shape WordShape(int index) {
    // Expects 0 to 4; any other index also gives the wave, so a new word needs its own case here,
    // a colour in kWordColours and a higher loop bound.
    switch (index) {
    case 0:
        return Union(Circle(48, 36, 18), Subtract(Circle(48, 36, 28), Circle(48, 36, 24)));
    case 1:
        return Subtract(Circle(48, 36, 26), Circle(60, 28, 22));
    case 2: {
        const double pi = std::acos(-1.0);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 10; ++i) {
            // Even points lie on the outer radius, odd ones on the inner. Starting at -pi/2 puts
            // the first tip on top, as y grows downwards: i = 0 gives (48, 8), i = 5 the notch at
            // (48, 50). The tips reach 30 up but only about 24 down, hence the centre at 38
            // instead of 36.
            const double radius = (i % 2 == 0) ? 30 : 12;
            const double angle = -pi / 2 + i * pi / 5;
            points.emplace_back(48 + radius * std::cos(angle), 38 + radius * std::sin(angle));
        }
        return Polygon(std::move(points));
    }
    case 3:
        return Union(Polygon({{20, 56}, {40, 14}, {76, 16}, {70, 48}}), Capsule(14, 62, 30, 48, 2.5));
    default:
        // The second row is the first moved down by 20; neighbouring strokes share an end point,
        // so their round ends join without a gap.
        return Union({Capsule(12, 30, 36, 22, 5), Capsule(36, 22, 60, 34, 5), Capsule(60, 34, 84, 24, 5),
                      Capsule(12, 50, 36, 42, 5), Capsule(36, 42, 60, 54, 5), Capsule(60, 54, 84, 44, 5)});
    }
}

// In the order of WordShape's indices.
const Rgba kWordColours[] = {Colour(236, 180, 60), Colour(150, 170, 220), Colour(236, 208, 150),
                             Colour(96, 160, 84), Colour(64, 150, 156)};

} // namespace

std::vector<ArtFile> MakeWordSeekArt() {
    std::vector<ArtFile> files;

    Picture background(1024, 768);
    // Overhangs the picture by 10 pixels on each side, so the rectangle's own edge never shows.
    background.Add(RoundRect(-10, -10, 1034, 778, 0), VerticalGradient(kHeatherLight, kHeatherDark, 0, 768));
    background.Add(RoundRect(92, 92, 548, 438, 12), kGold);
    background.Add(RoundRect(96, 96, 544, 434, 10), VerticalGradient(kParchment, kParchmentShade, 96, 434));
    background.Add(RoundRect(588, 92, 948, 560, 12), kSlateEdge);
    background.Add(RoundRect(592, 96, 944, 556, 10), VerticalGradient(kSlateTop, kSlate, 96, 556));
    background.Add(RoundRect(250, 456, 390, 496, 10), kParchmentShade);
    files.push_back(Drawn("minigames/wordseek/background.png", background, 2));

    for (int i = 0; i < 5; ++i) {
        Picture hidden(96, 72);
        // Both states use the same shape at the same place, so exchanging the pictures does not
        // shift the word.
        hidden.Add(Grow(WordShape(i), 1.5), kInk);
        hidden.Add(WordShape(i), kGrey);
        files.push_back(Drawn("minigames/wordseek/word_" + std::to_string(i) + "_hidden.png", hidden));
        Picture found(96, 72);
        found.Add(Grow(WordShape(i), 1.5), kInk);
        found.Add(WordShape(i), kWordColours[i]);
        files.push_back(Drawn("minigames/wordseek/word_" + std::to_string(i) + "_found.png", found));
    }

    Picture selection(48, 48);
    selection.Add(RoundRect(1, 1, 47, 47, 14), Colour(255, 255, 255, 0.9));
    selection.Add(RoundRect(5, 5, 43, 43, 11), Colour(255, 255, 255, 0.45));
    files.push_back(Drawn("minigames/wordseek/selection.png", selection));

    Picture frame(64, 64);
    frame.Add(Subtract(RoundRect(0, 0, 64, 64, 10), RoundRect(4, 4, 60, 60, 7)), kGoldLight);
    frame.Add(Subtract(RoundRect(1.5, 1.5, 62.5, 62.5, 9), RoundRect(3, 3, 61, 61, 8)), kGold);
    files.push_back(Drawn("interface/tooltip_mask.png", frame));

    Picture panel(540, 400);
    panel.Add(RoundRect(0, 0, 540, 400, 22), kGold);
    panel.Add(RoundRect(5, 5, 535, 395, 18), VerticalGradient(kSlateTop, kSlate, 5, 395));
    // The same rectangle as in the sample clue below; change both together.
    panel.Add(RoundRect(180, 30, 360, 166, 10), kParchmentShade);
    files.push_back(Drawn("interface/clues/panel.png", panel, 2));

    // The dialog draws a clue picture at the panel's top-left corner: the picture is as large as
    // the panel's top part and fills the panel's picture square (180, 30)-(360, 166) with the key,
    // clear elsewhere.
    Picture clue(360, 166);
    clue.Add(RoundRect(180, 30, 360, 166, 10), VerticalGradient(kParchment, kParchmentShade, 30, 166));
    clue.Add(Capsule(230, 98, 290, 98, 8), kGold);
    clue.Add(Subtract(Circle(302, 98, 22), Circle(302, 98, 12)), kGold);
    clue.Add(Union(Capsule(242, 98, 242, 118, 5), Capsule(260, 98, 260, 114, 5)), kGold);
    files.push_back(Drawn("interface/clues/sample_clue.png", clue));

    Picture cursor(32, 32);
    // The ink copy must repeat the strokes of the parchment beam exactly: grown by 1.2, the stem's
    // 1.4 becomes 2.6, leaving an even dark edge.
    cursor.Add(
        Grow(Union({Capsule(16, 6, 16, 26, 1.4), Capsule(12, 5, 20, 5, 1.2), Capsule(12, 27, 20, 27, 1.2)}),
             1.2),
        kInk);
    cursor.Add(Union({Capsule(16, 6, 16, 26, 1.4), Capsule(12, 5, 20, 5, 1.2), Capsule(12, 27, 20, 27, 1.2)}),
               kParchment);
    files.push_back(Drawn("interface/cursors/cursor_wordseek_text.png", cursor));
    return files;
}

} // namespace artgen
