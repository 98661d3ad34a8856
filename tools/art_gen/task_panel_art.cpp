#include "tools/art_gen/task_panel_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <utility>

namespace artgen {

std::vector<ArtFile> MakeTaskPanelArt() {
    std::vector<ArtFile> files;

    // The sheet below a transparent strip where the tab headers sit.
    Picture page(240, 300);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    page.Add(RoundRect(0.5, 32.5, 239.5, 299.5, 10), hairline);
    page.Add(RoundRect(1.5, 33.5, 238.5, 298.5, 9), kGold);
    page.Add(RoundRect(4.5, 36.5, 235.5, 295.5, 7), VerticalGradient(kParchment, kParchmentShade, 36, 296));
    files.push_back(Drawn("interface/tb_ispy/note_pages/page.png", page));

    // The border between two tasks: a thin line fading out at both ends.
    Picture border(180, 6);
    Rgba ink = kHeatherDark;
    ink.a = 0.7;
    border.Add(Capsule(6, 3, 174, 3, 1.2), ink);
    border.Add(Circle(90, 3, 2.5), kGold);
    files.push_back(Drawn("interface/tb_ispy/note_pages/border.png", border));

    // The stroke drawn through a finished task, a little uneven like a pen line.
    Picture strike(200, 10);
    strike.Add(Union(Capsule(4, 6, 100, 4.5, 2), Capsule(100, 4.5, 196, 5.5, 2)), kRose);
    files.push_back(Drawn("interface/tb_ispy/strike_line.png", strike));

    return files;
}

} // namespace artgen
