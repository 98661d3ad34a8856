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
    for (int i = 0; i < 5; ++i) p.Add(Circle(12.5 + i * 3.75, 17.5 - (i % 2) * 2, 2), kGold);
    return p;
}

Picture Play() {
    Picture p = Badge(kTealLight, kTeal);
    p.Add(Circle(kMid, kMid, 11), kInk);
    p.Add(Circle(kMid, kMid, 9.8), Colour(250, 246, 236));
    p.Add(Subtract(Circle(kMid, kMid, 9.8), Union(RoundRect(0, 0, 40, 17, 0), RoundRect(0, 23, 40, 40, 0))), kRose);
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

} // namespace

std::vector<ArtFile> MakePetArt() {
    return {
        Drawn("tama/wish_hunger.png", Hunger()),
        Drawn("tama/wish_play.png", Play()),
        Drawn("tama/wish_health.png", Health()),
        Drawn("tama/wish_inactive.png", Inactive()),
    };
}

} // namespace artgen
