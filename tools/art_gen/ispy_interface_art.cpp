/*
 * Draws the penalty mark, two hint strips and the play-area mask from simple shapes, and supplies
 * the XML that describes how the strips play. Each drawing function fills its own Picture layer by
 * layer, later layers over earlier ones, and hands it to Drawn with its output path. The strips
 * take their motion from tables with one entry per frame, so a frame's pose depends on its index
 * alone. Frame counts and paths are repeated as literal text in the XML and must be kept in step
 * with the drawing code by hand.
 */
#include "tools/art_gen/ispy_interface_art.h"

#include "tools/art_gen/art_palette.h"

#include <array>
#include <cstddef>
#include <string>

namespace artgen {

namespace {

constexpr int kClawFrame = 96;
constexpr int kArrowWidth = 96;
constexpr int kArrowHeight = 64;
// Sizes the motion tables and the strip widths. Raising it without extending the tables leaves
// zeros in the new frames, and the XML's cols and count have to change with it.
constexpr int kFrames = 8;

// The colour with its alpha scaled.
Rgba Faded(Rgba colour, double alpha) {
    // Multiplying keeps any transparency the colour already has: an alpha of 0.5 faded by 0.8
    // becomes 0.4.
    colour.a *= alpha;
    return colour;
}

ArtFile Penalty() {
    Picture p(64, 64);
    const Shape ring = Subtract(Circle(32, 32, 28), Circle(32, 32, 21));
    const Shape cross = Union(Capsule(20, 20, 44, 44, 4), Capsule(44, 20, 20, 44, 4));
    // Ring and cross are joined before growing, so the translucent outline is one layer and does
    // not darken where they meet.
    p.Add(Grow(Union(ring, cross), 2), Faded(kInk, 0.8));
    p.Add(ring, kRose);
    p.Add(cross, kRose);
    p.Add(Subtract(Circle(32, 32, 27), Circle(32, 32, 25.5)), Colour(255, 255, 255, 0.35));
    return Drawn("interface/penalty.png", p, 4);
}

// A paw with three claws, coming down over the first frames, scratching, then lifting away.
ArtFile ClawStrip() {
    constexpr std::array<double, kFrames> kDrop = {-22, -12, -4, 0, 6, 10, 4, -8};
    constexpr std::array<double, kFrames> kPawAlpha = {0.6, 0.85, 1, 1, 1, 1, 0.85, 0.6};
    constexpr std::array<double, kFrames> kScratch = {0, 0, 0, 0, 12, 24, 30, 30};
    constexpr std::array<double, kFrames> kScratchAlpha = {0, 0, 0, 0, 1, 1, 0.8, 0.45};
    Picture p(kClawFrame * kFrames, kClawFrame);
    for (int f = 0; f < kFrames; ++f) {
        const auto i = static_cast<std::size_t>(f);
        const double left = f * kClawFrame;
        // Added to y, so negative values lift the paw: at -22 the claw tips end at y 32, at 0 they
        // reach y 54, where the scratches begin.
        const double drop = kDrop[i];
        // A pale halo behind the paw, so it stands out on dark and busy scenes alike.
        p.Add(Circle(left + 48, 30 + drop * 0.5, 40), Faded(kGoldLight, 0.45 * kPawAlpha[i]));
        p.Add(Circle(left + 48, 30 + drop * 0.5, 30), Faded(kGoldLight, 0.35 * kPawAlpha[i]));
        // The scratches stay where the claws bit in.
        if (kScratch[i] > 0)
            for (int c = -1; c <= 1; ++c) {
                // Scratch positions leave out the drop, which keeps their upper ends fixed while
                // the paw moves. In frame 5 they run from y 54 to 78.
                const double x = left + 48 + c * 16 - 4;
                p.Add(Capsule(x, 54, x - 5, 54 + kScratch[i], 2.2), Faded(kRose, kScratchAlpha[i]));
            }
        std::vector<Shape> claws;
        for (int c = -1; c <= 1; ++c) {
            const double x = left + 48 + c * 16;
            claws.push_back(Capsule(x, 24 + drop, x - 3, 44 + drop, 4));
            claws.push_back(Capsule(x - 3, 44 + drop, x - 7, 54 + drop, 2));
        }
        const Shape clawShape = Union(claws);
        const Shape paw = Union(Circle(left + 48, 16 + drop, 20),
                                RoundRect(left + 24, drop - 20, left + 72, 18 + drop, 12));
        const double alpha = kPawAlpha[i];
        p.Add(Grow(Union(clawShape, paw), 1.5), Faded(kInk, 0.9 * alpha));
        p.Add(paw, Faded(kHeatherDark, alpha));
        p.Add(Circle(left + 48, 14 + drop, 9), Faded(kHeather, alpha));
        // Painted after the paw because the claws start inside it, at y 24 against the paw's lower
        // edge at 36 when the drop is 0.
        p.Add(clawShape, Faded(kParchment, alpha));
    }
    return Drawn("interface/tb_ispy/anim_claws/clawhint.png", p, 4);
}

// A gold arrow pointing right, nudging forward and back.
ArtFile ArrowStrip() {
    constexpr std::array<double, kFrames> kNudge = {-6, -2, 2, 6, 8, 6, 2, -2};
    Picture p(kArrowWidth * kFrames, kArrowHeight);
    for (int f = 0; f < kFrames; ++f) {
        // The largest nudge, 8, puts the tip at 94 and its outline at about 96, the frame's full
        // width; a larger one would spill into the next frame.
        const double x = f * kArrowWidth + kNudge[static_cast<std::size_t>(f)];
        const Shape arrow = Polygon({{x + 10, 24},
                                     {x + 58, 24},
                                     {x + 58, 10},
                                     {x + 86, 32},
                                     {x + 58, 54},
                                     {x + 58, 40},
                                     {x + 10, 40}});
        p.Add(Grow(arrow, 2), kInk);
        p.Add(arrow, VerticalGradient(kGoldLight, kGold, 10, 54));
        p.Add(Capsule(x + 14, 28, x + 56, 28, 1.2), Colour(255, 255, 255, 0.45));
    }
    return Drawn("interface/tb_ispy/anim_goto_arrow/goto_arrow.png", p, 4);
}

// The plain scene board's play-area mask: clear over the scene (the sample scenes have objects
// down to y 734), opaque over the band at the bottom of the screen where a panel would sit
// (alpha 128 or more is outside the play area).
ArtFile PlayAreaMask() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 738, 1024, 768, 0), Colour(0, 0, 0, 1.0));
    return Drawn("interface/ispy_new_mask.png", p, 1);
}

} // namespace

std::vector<ArtFile> MakeIspyInterfaceArt() {
    return {Penalty(), ClawStrip(), ArrowStrip(), PlayAreaMask()};
}

// At 6 frames per second the 8 frames last 8 / 6, about 1.3 s.
std::vector<TextFile> MakeIspyInterfaceTexts() {
    return {
        {"interface/tb_ispy/anim_claws/clawhint.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- The claw hint over an object (written by tools/art_gen): eight frames side by side in one\n"
         "     strip, a paw on a pale halo coming down, scratching and lifting away, played once over\n"
         "     1.3 s; the hint's fade (globals.xml) then keeps it in sight a while longer. -->\n"
         "<Animation path=\"interface/tb_ispy/anim_claws/clawhint.png\" rows=\"1\" cols=\"8\" count=\"8\" "
         "fps=\"6\" once=\"1\"/>\n"},
        {"interface/tb_ispy/anim_goto_arrow/goto_arrow.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- The arrow hint pointing the way to another place (written by tools/art_gen): eight frames\n"
         "     side by side in one strip, the arrow nudging forward and back, played once over 1.3 s. -->\n"
         "<Animation path=\"interface/tb_ispy/anim_goto_arrow/goto_arrow.png\" rows=\"1\" cols=\"8\" "
         "count=\"8\" fps=\"6\" once=\"1\"/>\n"}};
}

} // namespace artgen
