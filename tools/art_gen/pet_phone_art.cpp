#include "tools/art_gen/pet_phone_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

constexpr int kFrameW = 72;
constexpr int kFrameH = 117;
// The phone view places a frame's left-top at the phone's own corner plus a small offset and
// does not clip it, while the pet is drawn for the phone's screen (at 14, 30 in the phone): each
// frame is the drawing moved 14 pixels right and 30 down, and the drawing's top 7 rows, which
// would stand above the screen, stay empty.
constexpr int kPadX = 14;
constexpr int kPadY = 30;
constexpr int kAboveScreen = 7;
constexpr int kOutW = kFrameW + kPadX;
constexpr int kOutH = kFrameH + kPadY;

// The inside of both shapes (a region shape: only its sign counts).
Shape Within(Shape a, Shape b) {
    return Subtract(a, Subtract(a, b));
}

void Eyes(Picture& p, double cx, double eyeY, double eyeX, double r, bool blink) {
    for (const double x : {cx - eyeX, cx + eyeX}) {
        if (blink) {
            p.Add(Capsule(x - r * 0.13, eyeY, x + r * 0.13, eyeY, 1.2), kInk);
        } else {
            p.Add(Circle(x, eyeY, r * 0.15), kInk);
            p.Add(Circle(x + r * 0.05, eyeY - r * 0.05, r * 0.05), Colour(255, 255, 255));
        }
    }
}

// The cavy's face, as the laboratory draws the cavy (tools/art_gen/pet_art.cpp): a wide ginger
// head with a dark patch over one eye, a white blaze down to the pink nose and small pink petal
// ears low on its sides. Centred on (cx, cy), r its half height; the mouth open and the ears
// raised when `calling`, the eyes shut when `blink`.
void CavyHead(Picture& p, double cx, double cy, double r, bool calling, bool blink) {
    const Rgba ginger = Colour(214, 146, 78);
    const Rgba patch = Colour(110, 72, 44);
    const Rgba white = Colour(250, 246, 238);
    const Rgba pink = Colour(226, 140, 150);
    const double earY = cy - r * (calling ? 0.78 : 0.6);
    const Shape ears = Union(Circle(cx - r * 0.92, earY, r * 0.3), Circle(cx + r * 0.92, earY, r * 0.3));
    const Shape head = RoundRect(cx - r * 1.08, cy - r * 0.86, cx + r * 1.08, cy + r * 0.9, r * 0.8);
    p.Add(Grow(Union(ears, head), 1.5), kInk);
    p.Add(ears, pink);
    p.Add(head, ginger);
    p.AddRegion(Within(head, Circle(cx - r * 1.0, cy - r * 0.3, r * 0.72)), patch);
    p.AddRegion(Within(head, Union(Capsule(cx, cy - r * 0.9, cx, cy + r * 0.2, r * 0.2),
                                   Circle(cx, cy + r * 0.5, r * 0.42))),
                white);
    Eyes(p, cx, cy - r * 0.15, r * 0.48, r, blink);
    p.Add(Circle(cx, cy + r * 0.3, r * 0.12), Mix(pink, kInk, 0.2));
    if (calling)
        p.Add(Circle(cx, cy + r * 0.58, r * 0.15), Colour(150, 40, 50));
    else
        p.Add(Capsule(cx - r * 0.12, cy + r * 0.52, cx + r * 0.12, cy + r * 0.52, 1.2), kInk);
}

// The marten's face, as the laboratory draws the marten: a dark-brown head that narrows to a
// pointed muzzle, big round ears with cream insides, cream cheeks and throat and a black nose at
// the muzzle's tip.
void MartenHead(Picture& p, double cx, double cy, double r, bool calling, bool blink) {
    const Rgba fur = Colour(104, 66, 40);
    const Rgba cream = Colour(242, 206, 128);
    const double earY = cy - r * (calling ? 0.92 : 0.78);
    const Shape ears = Union(Circle(cx - r * 0.66, earY, r * 0.36), Circle(cx + r * 0.66, earY, r * 0.36));
    const Shape head =
        Grow(Polygon({{cx - r * 0.72, cy - r * 0.6}, {cx + r * 0.72, cy - r * 0.6}, {cx, cy + r * 0.72}}),
             r * 0.3);
    p.Add(Grow(Union(ears, head), 1.5), kInk);
    p.Add(ears, fur);
    p.Add(Circle(cx - r * 0.66, earY, r * 0.2), cream);
    p.Add(Circle(cx + r * 0.66, earY, r * 0.2), cream);
    p.Add(head, fur);
    p.AddRegion(
        Within(head,
               Polygon({{cx - r * 1.2, cy + r * 0.05}, {cx + r * 1.2, cy + r * 0.05}, {cx, cy + r * 1.2}})),
        cream);
    Eyes(p, cx, cy - r * 0.2, r * 0.36, r, blink);
    p.Add(Circle(cx, cy + r * 0.72, r * 0.13), kInk);
    if (calling) p.Add(Circle(cx, cy + r * 0.45, r * 0.14), Colour(150, 40, 50));
}

using HeadDrawing = void (*)(Picture&, double, double, double, bool, bool);

// The frames side by side in one strip.
ArtFile Strip(const std::string& path, const std::vector<Picture>& frames) {
    ArtFile strip;
    strip.path = path;
    strip.width = kOutW * static_cast<int>(frames.size());
    strip.height = kOutH;
    strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::vector<std::uint32_t> pixels = frames[i].Render();
        for (int y = kAboveScreen; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x)
                strip.pixels[static_cast<std::size_t>(y + kPadY) * strip.width + i * kOutW + kPadX + x] =
                    pixels[static_cast<std::size_t>(y) * kFrameW + x];
    }
    return strip;
}

// The head rises from below the frame to its middle.
ArtFile CallStrip(const std::string& path, HeadDrawing head) {
    std::vector<Picture> frames;
    for (int i = 0; i < 6; ++i) {
        Picture p(kFrameW, kFrameH);
        head(p, kFrameW / 2.0, 150.0 - i * 17.0, 27, i >= 4, false);
        frames.push_back(p);
    }
    return Strip(path, frames);
}

// The cavy, small, peeks up at the lower left, looks, blinks once and looks again.
ArtFile IdleStrip() {
    const double rise[8] = {0, 8, 16, 24, 30, 30, 30, 30};
    std::vector<Picture> frames;
    for (int i = 0; i < 8; ++i) {
        Picture p(kFrameW, kFrameH);
        CavyHead(p, 26, 140.0 - rise[i], 16, false, i == 6);
        frames.push_back(p);
    }
    return Strip("interface/tama/phone_anim_01/phone_anim_01.png", frames);
}

} // namespace

std::vector<ArtFile> MakePetPhoneArt() {
    return {
        CallStrip("tama/phone/cavy_call.png", CavyHead),
        CallStrip("tama/phone/marten_call.png", MartenHead),
        IdleStrip(),
    };
}

} // namespace artgen
