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

// One frame of a pet: a round body with ears and eyes. Mood 0 sad (ears down, grey cast), 1
// calm, 2 happy (ears up, a smile); `step` moves the ears a little between the frames of an idle.
Picture PetFrame(const Rgba& fur, const Rgba& belly, int mood, int step) {
    constexpr double kW = 120;
    constexpr double kH = 120;
    Picture p(static_cast<int>(kW), static_cast<int>(kH));
    const Rgba body = mood == 0 ? Mix(fur, kGrey, 0.4) : fur;
    const double earY = (mood == 0 ? 44 : mood == 2 ? 22 : 32) + step * 3;
    p.Add(Grow(Circle(36, earY, 14), 1.5), kInk);
    p.Add(Grow(Circle(84, earY, 14), 1.5), kInk);
    p.Add(Circle(36, earY, 14), body);
    p.Add(Circle(84, earY, 14), body);
    const double bob = step * 2.0;
    p.Add(Grow(RoundRect(14, 34 + bob, 106, 116, 40), 1.5), kInk);
    p.Add(RoundRect(14, 34 + bob, 106, 116, 40), body);
    p.Add(RoundRect(36, 70 + bob, 84, 112, 22), belly);
    p.Add(Circle(46, 60 + bob, 6), kInk);
    p.Add(Circle(74, 60 + bob, 6), kInk);
    p.Add(Circle(48, 58 + bob, 2), Colour(255, 255, 255));
    p.Add(Circle(76, 58 + bob, 2), Colour(255, 255, 255));
    if (mood == 2)
        p.Add(Subtract(Circle(60, 74 + bob, 10), RoundRect(40, 56 + bob, 80, 74 + bob, 0)), kInk);
    else if (mood == 0)
        p.Add(Capsule(50, 82 + bob, 70, 82 + bob, 1.6), kInk);
    else
        p.Add(Capsule(52, 78 + bob, 68, 78 + bob, 1.6), kInk);
    return p;
}

// Eight frames side by side: calm (0, 1), sad (2, 3), happy (4, 5), then the transitions' first
// frames, between sad and calm (6) and between calm and happy (7).
ArtFile PetStrip(const std::string& path, const Rgba& fur, const Rgba& belly) {
    const int moods[8] = {1, 1, 0, 0, 2, 2, 0, 1};
    const int steps[8] = {0, 1, 0, 1, 0, 1, 2, 2};
    std::vector<Picture> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(PetFrame(fur, belly, moods[i], steps[i]));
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
        PetStrip("tb/laboratory/cavy_strip.png", Colour(196, 142, 88), Colour(244, 226, 196)),
        PetStrip("tb/laboratory/marten_strip.png", Colour(112, 76, 52), Colour(236, 212, 160)),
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
