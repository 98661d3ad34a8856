#include "tools/art_gen/pet_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

namespace artgen {

namespace {

constexpr int kSide = 40;
constexpr double kMid = kSide / 2.0;

// The round badge every wish icon sits on.
Picture Badge(const Rgba& light, const Rgba& dark) {
    Picture p(kSide, kSide);
    p.Add(Circle(kMid, kMid, 19), kInk);
    p.Add(Circle(kMid, kMid, 17.5), VerticalGradient(light, dark, 2, 38));
    return p;
}

Picture Hunger() {
    Picture p = Badge(kParchment, kParchmentShade);
    const Shape bowl = Subtract(Circle(kMid, 17, 12), RoundRect(4, 0, 36, 19, 0));
    p.Add(Grow(bowl, 1.2), kInk);
    p.Add(bowl, VerticalGradient(kRose, Colour(130, 40, 40), 19, 29));
    for (int i = 0; i < 5; ++i)
        p.Add(Circle(12.5 + i * 3.75, 17.5 - (i % 2) * 2, 2), kGold);
    return p;
}

Picture Play() {
    Picture p = Badge(kTealLight, kTeal);
    p.Add(Circle(kMid, kMid, 11), kInk);
    p.Add(Circle(kMid, kMid, 9.8), Colour(250, 246, 236));
    p.Add(Subtract(Circle(kMid, kMid, 9.8), Union(RoundRect(0, 0, 40, 17, 0), RoundRect(0, 23, 40, 40, 0))),
          kRose);
    p.Add(Circle(kMid - 4, kMid - 4, 2.2), Colour(255, 255, 255, 0.8));
    return p;
}

Picture Health() {
    Picture p = Badge(Colour(250, 250, 250), Colour(206, 208, 214));
    const Shape cross = Union(RoundRect(16, 9, 24, 31, 1.5), RoundRect(9, 16, 31, 24, 1.5));
    p.Add(Grow(cross, 1.2), kInk);
    p.Add(cross, VerticalGradient(Colour(236, 90, 86), kRose, 9, 31));
    return p;
}

Picture Inactive() {
    Picture p = Badge(kGreyLight, kGrey);
    p.Add(RoundRect(11, 18, 29, 22, 2), kParchmentDim);
    return p;
}

// The laboratory: a tiled floor under a pale wall with a long window on the right, a wall shelf
// on the left with a cushion where the cavy sits (the feeding tutorial's first tip points up at
// (320, 240) with its box below, so the cavy sits just above that box) and a floor cushion for
// the marten.
Picture LaboratoryBack() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0),
          VerticalGradient(Colour(214, 226, 222), Colour(168, 186, 182), 0, 470));
    p.Add(RoundRect(450, 70, 900, 300, 12), kInk);
    p.Add(RoundRect(456, 76, 894, 294, 9),
          VerticalGradient(Colour(170, 208, 236), Colour(226, 240, 246), 76, 294));
    for (int i = 1; i < 3; ++i)
        p.Add(RoundRect(456 + i * 146, 76, 460 + i * 146, 294, 0), kInk);
    // The shelf: a plank on two brackets, its cushion on top.
    const Rgba wood = Colour(150, 104, 64);
    for (const double x : {236.0, 392.0}) {
        const Shape bracket = Polygon({{x - 6, 268}, {x + 6, 268}, {x + 6, 308}});
        p.Add(Grow(bracket, 1.5), kInk);
        p.Add(bracket, Colour(122, 84, 52));
    }
    p.Add(Grow(RoundRect(206, 256, 434, 270, 3), 1.5), kInk);
    p.Add(RoundRect(206, 256, 434, 270, 3),
          VerticalGradient(Mix(wood, Colour(255, 255, 255), 0.2), wood, 256, 270));
    p.Add(Grow(RoundRect(254, 240, 386, 258, 9), 1.5), kInk);
    p.Add(RoundRect(254, 240, 386, 258, 9),
          VerticalGradient(Colour(196, 96, 104), Colour(150, 60, 70), 240, 258));
    p.Add(RoundRect(0, 470, 1024, 768, 0),
          VerticalGradient(Colour(150, 122, 92), Colour(104, 82, 60), 470, 768));
    for (int i = 0; i < 9; ++i)
        p.Add(RoundRect(0, 470 + i * 34, 1024, 472 + i * 34, 0), Colour(80, 62, 44, 0.6));
    p.Add(Circle(700, 620, 110), Colour(60, 96, 140));
    p.Add(Circle(700, 620, 96), Colour(84, 124, 176));
    return p;
}

// The inside of both shapes (a region shape: only its sign counts).
Shape Within(Shape a, Shape b) {
    return Subtract(a, Subtract(a, b));
}

// One frame of the cavy, a guinea pig lying on its cushion and facing right: a loaf of ginger
// fur with a white collar and a dark rump, a round head with a dark patch, small pink petal
// ears, a white blaze and a pink nose, no tail: the face the phone shows
// (tools/art_gen/pet_phone_art.cpp). Mood 0 sad (ears and head down, eye half shut, a grey cast), 1 calm,
// 2 happy (ears up, eye shut in a smile, mouth smiling); `step` bobs the body between the frames
// of an idle.
Picture CavyFrame(int mood, int step) {
    Picture p(120, 120);
    const Rgba grey = Colour(150, 150, 156);
    const auto cast = [&](const Rgba& colour) { return mood == 0 ? Mix(colour, grey, 0.45) : colour; };
    const Rgba ginger = cast(Colour(214, 146, 78));
    const Rgba white = cast(Colour(250, 246, 238));
    const Rgba rump = cast(Colour(110, 72, 44));
    const Rgba pink = cast(Colour(226, 140, 150));
    const double bob = step * 1.5;
    const double drop = mood == 0 ? 6 : 0;
    const double hx = 86;
    const double hy = 62 + bob + drop;
    const double earY = hy - (mood == 0 ? 14 : mood == 2 ? 25 : 21);
    const Shape body = RoundRect(8, 48 + bob, 98, 114, 30);
    const Shape head = Circle(hx, hy, 24);
    const Shape farEar = Circle(hx - 12, earY, 8);
    const Shape nearEar = Circle(hx + 10, earY + 2, 7.5);
    p.Add(Grow(Union({body, head, farEar, nearEar}), 1.5), kInk);
    p.Add(farEar, pink);
    p.Add(nearEar, pink);
    p.Add(Circle(hx - 12, earY, 4.5), Mix(pink, Colour(255, 255, 255), 0.3));
    p.Add(body, ginger);
    p.AddRegion(Within(body, Circle(10, 84 + bob, 34)), rump);
    p.AddRegion(Within(body, RoundRect(56, 50, 72, 120, 0)), white);
    p.Add(head, ginger);
    // The dark patch the phone shows over its far eye, seen from the side.
    p.AddRegion(Within(head, Circle(hx - 16, hy - 6, 14)), rump);
    p.AddRegion(Within(head, Capsule(hx + 4, hy - 22, hx + 18, hy + 8, 5.5)), white);
    // Feet under the loaf.
    p.Add(Circle(30, 114, 5), pink);
    p.Add(Circle(80, 114, 5), pink);
    const double ex = hx + 6;
    const double ey = hy - 4;
    if (mood == 2) {
        p.Add(Subtract(Circle(ex, ey + 2, 4.5), Circle(ex, ey + 5, 4.5)), kInk);
    } else if (mood == 0) {
        p.Add(Capsule(ex - 4, ey + 1, ex + 4, ey + 1, 1.6), kInk);
    } else {
        p.Add(Circle(ex, ey, 4.5), kInk);
        p.Add(Circle(ex + 1.5, ey - 1.5, 1.5), Colour(255, 255, 255));
    }
    p.Add(Circle(hx + 21, hy + 6, 3.5), Mix(pink, kInk, 0.2));
    if (mood == 2)
        p.Add(Subtract(Circle(hx + 17, hy + 11, 4), Circle(hx + 17, hy + 8, 4)), kInk);
    else if (mood == 0)
        p.Add(Capsule(hx + 13, hy + 15, hx + 19, hy + 13, 1.2), kInk);
    else
        p.Add(Capsule(hx + 14, hy + 13, hx + 19, hy + 13, 1.2), kInk);
    return p;
}

// One frame of the marten, sitting up on its cushion: a slender dark-brown body with a cream
// bib, a long bushy tail curled up at its side, and the face the phone shows
// (tools/art_gen/pet_phone_art.cpp): a head that narrows to a pointed muzzle, big round ears with
// cream insides, cream cheeks and throat running into the bib, a black nose at the muzzle's tip.
// Moods and steps as for the cavy.
Picture MartenFrame(int mood, int step) {
    Picture p(120, 120);
    const Rgba grey = Colour(120, 120, 126);
    const auto cast = [&](const Rgba& colour) { return mood == 0 ? Mix(colour, grey, 0.45) : colour; };
    const Rgba fur = cast(Colour(104, 66, 40));
    const Rgba dark = cast(Colour(70, 44, 28));
    const Rgba bib = cast(Colour(242, 206, 128));
    const double bob = step * 1.5;
    const double drop = mood == 0 ? 6 : 0;
    const double hx = 52;
    const double hy = 34 + bob + drop;
    const double r = 20;
    const double earY = hy - (mood == 0 ? 12 : mood == 2 ? 20 : 16);
    const Shape tail = Union({Capsule(66, 108, 96, 104, 10), Capsule(96, 104, 108, 82, 10.5),
                              Capsule(108, 82, 104, 56, 9.5), Circle(101, 50, 8)});
    const Shape body = RoundRect(30, 50 + bob, 76, 116, 22);
    const Shape head =
        Grow(Polygon({{hx - r * 0.72, hy - r * 0.6}, {hx + r * 0.72, hy - r * 0.6}, {hx, hy + r * 0.72}}),
             r * 0.3);
    const Shape ears = Union(Circle(hx - r * 0.66, earY, r * 0.36), Circle(hx + r * 0.66, earY, r * 0.36));
    p.Add(Grow(tail, 1.5), kInk);
    p.Add(tail, dark);
    p.Add(Grow(Union({body, head, ears}), 1.5), kInk);
    p.Add(ears, fur);
    p.Add(Circle(hx - r * 0.66, earY, r * 0.2), bib);
    p.Add(Circle(hx + r * 0.66, earY, r * 0.2), bib);
    p.Add(body, fur);
    p.Add(RoundRect(38, 50 + bob, 66, 94 + bob, 14), bib);
    p.Add(head, fur);
    p.AddRegion(
        Within(head,
               Polygon({{hx - r * 1.2, hy + r * 0.05}, {hx + r * 1.2, hy + r * 0.05}, {hx, hy + r * 1.2}})),
        bib);
    // Paws.
    p.Add(Circle(42, 114, 6), dark);
    p.Add(Circle(64, 114, 6), dark);
    const double ey = hy - r * 0.2;
    for (const double ex : {hx - r * 0.36, hx + r * 0.36}) {
        if (mood == 2) {
            p.Add(Subtract(Circle(ex, ey + 2, 3.5), Circle(ex, ey + 4.5, 3.5)), kInk);
        } else if (mood == 0) {
            p.Add(Capsule(ex - 3, ey + 1, ex + 3, ey + 1, 1.4), kInk);
        } else {
            p.Add(Circle(ex, ey, 3.2), kInk);
            p.Add(Circle(ex + 1, ey - 1, 1.1), Colour(255, 255, 255));
        }
    }
    p.Add(Circle(hx, hy + r * 0.72, 2.8), kInk);
    if (mood == 2)
        p.Add(Subtract(Circle(hx, hy + r * 0.42, 3.5), Circle(hx, hy + r * 0.42 - 2.5, 3.5)), kInk);
    return p;
}

// Eight frames side by side: calm (0, 1), sad (2, 3), happy (4, 5), then the transitions' first
// frames, between sad and calm (6) and between calm and happy (7).
ArtFile PetStrip(const std::string& path, Picture (*frame)(int mood, int step)) {
    const int moods[8] = {1, 1, 0, 0, 2, 2, 0, 1};
    const int steps[8] = {0, 1, 0, 1, 0, 1, 2, 2};
    std::vector<Picture> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(frame(moods[i], steps[i]));
    ArtFile strip;
    strip.path = path;
    strip.width = 120 * 8;
    strip.height = 120;
    strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 0);
    for (int i = 0; i < 8; ++i) {
        const std::vector<std::uint32_t> pixels = frames[static_cast<std::size_t>(i)].Render();
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                strip.pixels[static_cast<std::size_t>(y) * strip.width + i * 120 + x] =
                    pixels[static_cast<std::size_t>(y) * 120 + x];
    }
    return strip;
}

Picture Bar(const Rgba& top, const Rgba& bottom) {
    Picture p(100, 12);
    p.Add(RoundRect(0, 0, 100, 12, 5), kInk);
    p.Add(RoundRect(1.5, 1.5, 98.5, 10.5, 4), VerticalGradient(top, bottom, 1, 11));
    return p;
}

Picture TooltipFrame() {
    Picture p(64, 64);
    p.Add(RoundRect(0, 0, 64, 64, 10), kInk);
    p.Add(RoundRect(2, 2, 62, 62, 8), VerticalGradient(kParchment, kParchmentShade, 2, 62));
    return p;
}

// The pet tooltip's arrows are drawn as they point for a bubble above or left of the spot: the
// vertical one (bubbles above or below a pet) points down, its tip at the bottom middle, and is
// turned for a bubble below; the other (bubbles beside the spot) points right and is mirrored
// for a bubble on the right.
Picture TooltipArrow(bool vertical) {
    Picture p(vertical ? 28 : 16, vertical ? 16 : 28);
    if (vertical)
        p.Add(Polygon({{0, 0}, {28, 0}, {14, 16}}), kInk);
    else
        p.Add(Polygon({{0, 0}, {16, 14}, {0, 28}}), kInk);
    return p;
}

} // namespace

std::vector<ArtFile> MakePetArt() {
    return {
        Drawn("tama/wish_hunger.png", Hunger()),
        Drawn("tama/wish_play.png", Play()),
        Drawn("tama/wish_health.png", Health()),
        Drawn("tama/wish_inactive.png", Inactive()),
        Drawn("tb/laboratory/back.png", LaboratoryBack(), 2),
        PetStrip("tb/laboratory/cavy_strip.png", CavyFrame),
        PetStrip("tb/laboratory/marten_strip.png", MartenFrame),
        Drawn("tama/bar_back.png", Bar(kGreyLight, kGrey)),
        Drawn("tama/bar_front.png", Bar(Colour(236, 110, 120), kRose)),
        Drawn("tama/wish_progress_back.png", Bar(kGreyLight, kGrey)),
        Drawn("tama/wish_progress_front.png", Bar(kTealLight, kTeal)),
        Drawn("tama/tooltip_frame.png", TooltipFrame()),
        Drawn("tama/tooltip_arrow.png", TooltipArrow(false)),
        Drawn("tama/tooltip_arrow_v.png", TooltipArrow(true)),
    };
}

} // namespace artgen
