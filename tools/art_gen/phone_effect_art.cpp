#include "tools/art_gen/phone_effect_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

namespace artgen {

namespace {

// A slate shell with a dark rim and a gold bezel round a transparent screen window.
Picture BigPhone() {
    Picture p(592, 464);
    const Shape outline = RoundRect(2, 2, 590, 462, 40);
    const Shape window = RoundRect(40, 40, 552, 424, 0);
    p.Add(Subtract(outline, window), kInk);
    p.Add(Subtract(Grow(outline, -3), Grow(window, 6)), VerticalGradient(kSlateTop, kSlate, 2, 462));
    p.Add(Subtract(Grow(window, 4), window), kGold);
    // The speaker slot on the left, the round key on the right.
    p.Add(Capsule(20, 190, 20, 274, 3.5), kInk);
    p.Add(Circle(572, 232, 11), kSlateEdge);
    p.Add(Circle(572, 231, 8.5), kGreyLight);
    return p;
}

// The icon: a standing phone with a dark screen and two keys.
Picture SmallPhone() {
    Picture p(112, 128);
    const Shape outline = RoundRect(2, 2, 110, 126, 14);
    p.Add(outline, kInk);
    p.Add(Grow(outline, -2), VerticalGradient(kSlateTop, kSlate, 2, 126));
    p.Add(RoundRect(14, 18, 98, 88, 3), kGold);
    p.Add(RoundRect(17, 21, 95, 85, 2), VerticalGradient(Colour(40, 70, 80), Colour(20, 36, 44), 21, 85));
    p.Add(Circle(40, 106, 8), kSlateEdge);
    p.Add(Circle(72, 106, 8), kSlateEdge);
    return p;
}

// The first pet cut-scene's caller, the size of the phone's screen: a head with round
// spectacles on a teal ground.
Picture Caller() {
    Picture p(92, 110);
    p.Add(RoundRect(0, 0, 92, 110, 2), VerticalGradient(kTealLight, kTeal, 0, 110));
    // The shoulders run past the bottom: the picture's edge cuts them.
    p.Add(Union(Circle(46, 44, 19), RoundRect(12, 72, 80, 130, 26)), kParchment);
    p.Add(Subtract(Circle(39, 42, 6), Circle(39, 42, 4.5)), kInk);
    p.Add(Subtract(Circle(53, 42, 6), Circle(53, 42, 4.5)), kInk);
    p.Add(Capsule(44, 42, 48, 42, 0.8), kInk);
    p.Add(Capsule(40, 54, 52, 54, 1.2), kRose);
    return p;
}

} // namespace

std::vector<ArtFile> MakePhoneEffectArt() {
    return {
        Drawn("tama/phone_big.png", BigPhone(), 2),
        Drawn("tama/phone_small.png", SmallPhone()),
        Drawn("tama/phone_caller.png", Caller()),
    };
}

} // namespace artgen
