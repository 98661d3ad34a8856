#include "tools/art_gen/phone_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <utility>

namespace artgen {

namespace {

// The phone's outline and its screen window, in the 120 × 200 picture.
Shape Outline() {
    return RoundRect(2, 2, 118, 198, 18);
}
Shape ScreenWindow() {
    return RoundRect(14, 30, 106, 140, 3);
}

// A handset: two round ends joined by a bent grip.
Shape Handset(double cx, double cy) {
    return Union({Capsule(cx - 9, cy + 2, cx - 4, cy - 4, 3.2), Capsule(cx - 4, cy - 4, cx + 4, cy - 4, 2.2),
                  Capsule(cx + 4, cy - 4, cx + 9, cy + 2, 3.2)});
}

} // namespace

std::vector<ArtFile> MakePhoneArt() {
    std::vector<ArtFile> files;
    Rgba hairline = kInk;
    hairline.a = 0.9;

    // The body: a dark rim, the slate shell with a lighter top, a gold bezel round the window,
    // the speaker slot and a keypad of six round keys.
    Picture front(120, 200);
    const Shape body = Subtract(Outline(), ScreenWindow());
    front.Add(Subtract(body, Grow(Outline(), -1.5)), hairline);
    front.Add(Subtract(Grow(Outline(), -1.5), Grow(ScreenWindow(), 1)),
              VerticalGradient(kSlateTop, kSlate, 2, 198));
    front.Add(Subtract(Grow(ScreenWindow(), 3), ScreenWindow()), kGold);
    front.Add(Capsule(48, 16, 72, 16, 2.5), kInk);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const double x = 34 + col * 26;
            const double y = 160 + row * 22;
            front.Add(Circle(x, y, 8), kSlateEdge);
            front.Add(Circle(x, y - 1, 6.5), kGreyLight);
        }
    files.push_back(Drawn("interface/tb_ispy/phone/front.png", front));

    // The click mask: the whole outline, window included, fully opaque.
    Picture mask(120, 200);
    mask.Add(Outline(), Colour(255, 255, 255));
    files.push_back(Drawn("interface/tb_ispy/phone/mask.png", mask, 1));

    // The answer button: a green pill with a light handset.
    const Rgba green = Colour(70, 160, 90);
    const Rgba greenDark = Colour(40, 110, 60);
    Picture answer(60, 26);
    answer.Add(RoundRect(0.5, 0.5, 59.5, 25.5, 12.5), hairline);
    answer.Add(RoundRect(1.5, 1.5, 58.5, 24.5, 11.5), VerticalGradient(green, greenDark, 1, 25));
    answer.Add(Handset(30, 14), kParchment);
    files.push_back(Drawn("interface/tb_ispy/phone/answer.png", answer));

    // Its blink: a bright rim and a lighter fill, drawn over the button with a varying alpha.
    Picture blink(60, 26);
    Rgba glow = kTealLight;
    glow.a = 0.55;
    blink.Add(Subtract(RoundRect(0.5, 0.5, 59.5, 25.5, 12.5), RoundRect(3, 3, 57, 23, 10)),
              Colour(236, 255, 236));
    blink.Add(RoundRect(3, 3, 57, 23, 10), glow);
    blink.Add(Handset(30, 14), Colour(255, 255, 255));
    files.push_back(Drawn("interface/tb_ispy/phone/answer_blink.png", blink));

    // A sound wave: a ring, the effects scale and fade it.
    Picture wave(40, 40);
    wave.Add(Subtract(Circle(20, 20, 18), Circle(20, 20, 14)), kTealLight);
    wave.Add(Subtract(Circle(20, 20, 13), Circle(20, 20, 11)), Colour(150, 222, 214, 0.5));
    files.push_back(Drawn("interface/tb_ispy/phone/wave.png", wave));

    // The caller: a head and shoulders on a heather ground, the size of the phone's screen.
    // A level's call places its picture at the phone's top left, so the second copy carries
    // the screen's offset in the phone (14, 30) as a transparent margin.
    const auto drawCaller = [](Picture& p, double ox, double oy) {
        p.Add(RoundRect(ox, oy, ox + 92, oy + 110, 2),
              VerticalGradient(kHeatherLight, kHeatherDark, oy, oy + 110));
        // The shoulders run past the bottom: the picture's edge cuts them.
        p.Add(Union(Circle(ox + 46, oy + 42, 18), RoundRect(ox + 14, oy + 70, ox + 78, oy + 130, 26)),
              kParchmentShade);
        p.Add(Circle(ox + 40, oy + 40, 2.2), kInk);
        p.Add(Circle(ox + 52, oy + 40, 2.2), kInk);
        p.Add(Capsule(ox + 40, oy + 50, ox + 52, oy + 50, 1.2), kRose);
    };
    Picture caller(92, 110);
    drawCaller(caller, 0, 0);
    files.push_back(Drawn("interface/tb_ispy/phone/caller.png", caller));
    Picture callerInPhone(106, 140);
    drawCaller(callerInPhone, 14, 30);
    files.push_back(Drawn("interface/tb_ispy/phone/caller_in_phone.png", callerInPhone));

    return files;
}

} // namespace artgen
