#include "tools/art_gen/photo_robot_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

constexpr int kSlideWidth = 240;
constexpr int kSlideHeight = 70;
const Rgba kLight = Colour(255, 236, 180);
const Rgba kFaceInk = Colour(60, 44, 40);

// The study: a dark wall, the screen's frame and cloth, the projector's table and body with the
// slot on top, and the remote control's panel.
// The dark room with the screen and the projector table; with the remote control's frame for the
// puzzle itself, without it for the study that only shows the room (its task panel stands there).
Picture Background(bool withRemote) {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kHeatherDark, kInk, 0, 768));
    p.Add(RoundRect(296, 64, 728, 426, 6), kGrey);
    p.Add(RoundRect(306, 74, 718, 416, 2), Colour(206, 204, 196));
    p.Add(RoundRect(380, 586, 644, 606, 4), kGold);
    p.Add(RoundRect(420, 470, 604, 586, 14), kSlateEdge);
    p.Add(RoundRect(432, 480, 592, 508, 6), kInk);
    p.Add(Circle(512, 548, 26), kGrey);
    p.Add(Circle(512, 548, 16), Colour(150, 190, 210));
    if (withRemote) {
        p.Add(RoundRect(796, 300, 964, 560, 18), kSlate);
        p.Add(Subtract(RoundRect(796, 300, 964, 560, 18), RoundRect(800, 304, 960, 556, 16)), kGold);
    }
    p.Add(RoundRect(100, 640, 360, 652, 4), kGold);
    return p;
}

// The projector's button: a plate with a lamp, the lamp's colour telling the look.
Picture ProjectorButton(const Rgba& plate, const Rgba& lamp) {
    Picture p(84, 48);
    p.Add(RoundRect(0, 0, 84, 48, 10), plate);
    p.Add(Circle(24, 24, 12), lamp);
    p.Add(RoundRect(44, 18, 74, 30, 5), kInk);
    return p;
}

// The light on the screen with the outline of a head.
Picture ScreenLight() {
    Picture p(412, 342);
    p.Add(RoundRect(0, 0, 412, 342, 2), Colour(255, 236, 180, 0.85));
    p.Add(Subtract(Grow(Circle(206, 171, 150), 0), Circle(206, 171, 144)), kFaceInk);
    p.Add(RoundRect(196, 150, 216, 200, 8), Colour(150, 110, 90, 0.6));
    return p;
}

Picture FoundFrame() {
    Picture p(432, 362);
    p.Add(Subtract(RoundRect(0, 0, 432, 362, 10), RoundRect(10, 10, 422, 352, 6)), kGoldLight);
    return p;
}

// Three pairs of eyes (round, narrow, behind glasses) drawn into a picture at (x, y), scaled by
// `scale` from the slide's own size.
void AddEyes(Picture& p, int kind, double x, double y, double scale) {
    const auto at = [&](double v, double origin) { return origin + v * scale; };
    for (const double cx : {70.0, 170.0}) {
        if (kind == 0) {
            p.Add(Circle(at(cx, x), at(35, y), 22 * scale), kParchment);
            p.Add(Circle(at(cx, x), at(35, y), 10 * scale), kFaceInk);
        } else if (kind == 1) {
            p.Add(RoundRect(at(cx - 28, x), at(28, y), at(cx + 28, x), at(42, y), 7 * scale), kParchment);
            p.Add(Circle(at(cx, x), at(35, y), 6 * scale), kFaceInk);
        } else {
            p.Add(
                Subtract(Circle(at(cx, x), at(35, y), 28 * scale), Circle(at(cx, x), at(35, y), 23 * scale)),
                kFaceInk);
            p.Add(Circle(at(cx, x), at(35, y), 8 * scale), kFaceInk);
        }
    }
    if (kind == 2) p.Add(Capsule(at(98, x), at(35, y), at(142, x), at(35, y), 2.5 * scale), kFaceInk);
}

// Three mouths (a smile, a straight line, an open "O") drawn as AddEyes draws the eyes.
void AddMouth(Picture& p, int kind, double x, double y, double scale) {
    const auto at = [&](double v, double origin) { return origin + v * scale; };
    const Rgba lips = Colour(170, 60, 60);
    if (kind == 0)
        p.Add(Subtract(Circle(at(120, x), at(10, y), 50 * scale), Circle(at(120, x), at(2, y), 50 * scale)),
              lips);
    else if (kind == 1)
        p.Add(Capsule(at(70, x), at(35, y), at(170, x), at(35, y), 5 * scale), lips);
    else
        p.Add(Subtract(Circle(at(120, x), at(35, y), 24 * scale), Circle(at(120, x), at(35, y), 14 * scale)),
              lips);
}

Picture Eyes(int kind) {
    Picture p(kSlideWidth, kSlideHeight);
    AddEyes(p, kind, 0, 0, 1);
    return p;
}

Picture Mouth(int kind) {
    Picture p(kSlideWidth, kSlideHeight);
    AddMouth(p, kind, 0, 0, 1);
    return p;
}

// A box of slides with the part's picture on its label.
Picture Stock(bool eyes) {
    Picture p(110, 80);
    p.Add(RoundRect(0, 0, 110, 80, 8), kHeatherLight);
    p.Add(RoundRect(10, 10, 100, 50, 4), kParchment);
    if (eyes) {
        p.Add(Circle(38, 30, 9), kFaceInk);
        p.Add(Circle(72, 30, 9), kFaceInk);
    } else {
        p.Add(Subtract(Circle(55, 18, 24), Circle(55, 12, 24)), Colour(170, 60, 60));
    }
    for (int i = 0; i < 4; ++i)
        p.Add(RoundRect(12 + 24 * i, 58, 28 + 24 * i, 72, 2), kHeatherDark);
    return p;
}

Picture StockShadow() {
    Picture p(110, 80);
    p.Add(RoundRect(0, 0, 110, 80, 10), Colour(0, 0, 0, 0.45));
    return p;
}

// The remote control's icon of a part, white so the board's colour shows as it is.
Picture RemoteIcon(bool eyes) {
    Picture p(80, 40);
    if (eyes) {
        p.Add(Circle(26, 20, 10), Colour(255, 255, 255));
        p.Add(Circle(54, 20, 10), Colour(255, 255, 255));
    } else {
        p.Add(Subtract(Circle(40, 4, 26), Circle(40, -2, 26)), Colour(255, 255, 255));
    }
    return p;
}

Picture Arrow(bool left, const Rgba& plate, const Rgba& mark) {
    Picture p(40, 40);
    p.Add(Circle(20, 20, 19), plate);
    if (left)
        p.Add(Polygon({{12, 20}, {26, 10}, {26, 30}}), mark);
    else
        p.Add(Polygon({{28, 20}, {14, 10}, {14, 30}}), mark);
    return p;
}

// What a part shows once it has been right: a small card on the wall beside the screen with the
// part's right slide drawn on it at half size. A board keeps it shown once shown, whatever the
// slide turns to later, so it must say "this is how it looked" rather than "this is right now"
// (a tick beside a part turned away again told the player the face was right when it was not).
Picture RememberedCard(bool eyes) {
    Picture p(140, 52);
    Rgba rim = kInk;
    rim.a = 0.85;
    p.Add(RoundRect(0.5, 0.5, 139.5, 51.5, 6), rim);
    p.Add(RoundRect(2, 2, 138, 50, 5), Colour(120, 110, 134));
    if (eyes)
        AddEyes(p, 1, 10, 8.5, 0.5);
    else
        AddMouth(p, 2, 10, 8.5, 0.5);
    return p;
}

} // namespace

std::vector<ArtFile> MakePhotoRobotArt() {
    const std::string folder = "minigames/photorobot/";
    std::vector<ArtFile> files = {
        Drawn(folder + "background.png", Background(true), 2),
        Drawn("levels/sample_study/study.png", Background(false), 2),
        Drawn(folder + "projector.png", ProjectorButton(kSlateEdge, kRose)),
        Drawn(folder + "projector_hover.png", ProjectorButton(kGreyLight, Colour(236, 110, 100))),
        Drawn(folder + "projector_pressed.png", ProjectorButton(kSlate, Colour(150, 50, 50))),
        Drawn(folder + "projector_on.png", ProjectorButton(kSlateEdge, Colour(110, 210, 120))),
        Drawn(folder + "screen_light.png", ScreenLight(), 2),
        Drawn(folder + "found_frame.png", FoundFrame(), 2),
        Drawn(folder + "stock_eyes.png", Stock(true)),
        Drawn(folder + "stock_mouth.png", Stock(false)),
        Drawn(folder + "stock_shadow.png", StockShadow()),
        Drawn(folder + "rc_eyes.png", RemoteIcon(true)),
        Drawn(folder + "rc_mouth.png", RemoteIcon(false)),
        Drawn(folder + "arrow_left.png", Arrow(true, kSlateEdge, kParchment)),
        Drawn(folder + "arrow_left_hover.png", Arrow(true, kGreyLight, kGoldLight)),
        Drawn(folder + "arrow_left_off.png", Arrow(true, kSlate, kGrey)),
        Drawn(folder + "arrow_right.png", Arrow(false, kSlateEdge, kParchment)),
        Drawn(folder + "arrow_right_hover.png", Arrow(false, kGreyLight, kGoldLight)),
        Drawn(folder + "arrow_right_off.png", Arrow(false, kSlate, kGrey)),
        Drawn(folder + "remembered_eyes.png", RememberedCard(true)),
        Drawn(folder + "remembered_mouth.png", RememberedCard(false)),
    };
    for (int i = 0; i < 3; ++i) {
        files.push_back(Drawn(folder + "eyes_" + std::to_string(i + 1) + ".png", Eyes(i)));
        files.push_back(Drawn(folder + "mouth_" + std::to_string(i + 1) + ".png", Mouth(i)));
    }
    return files;
}

} // namespace artgen
