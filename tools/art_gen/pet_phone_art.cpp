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

// A round head at (cx, cy) of radius r with two ears, eyes (shut when `blink`), and a mouth
// that is open when `calling`.
void Head(Picture& p, double cx, double cy, double r, const Rgba& fur, const Rgba& face, bool calling,
          bool blink) {
    const double earR = r * 0.45;
    const double earY = cy - r * (calling ? 0.95 : 0.8);
    p.Add(Grow(Circle(cx - r * 0.62, earY, earR), 1.5), kInk);
    p.Add(Grow(Circle(cx + r * 0.62, earY, earR), 1.5), kInk);
    p.Add(Circle(cx - r * 0.62, earY, earR), fur);
    p.Add(Circle(cx + r * 0.62, earY, earR), fur);
    p.Add(Grow(Circle(cx, cy, r), 1.5), kInk);
    p.Add(Circle(cx, cy, r), fur);
    p.Add(Circle(cx, cy + r * 0.35, r * 0.55), face);
    const double eyeY = cy - r * 0.15;
    if (blink) {
        p.Add(Capsule(cx - r * 0.48, eyeY, cx - r * 0.22, eyeY, 1.2), kInk);
        p.Add(Capsule(cx + r * 0.22, eyeY, cx + r * 0.48, eyeY, 1.2), kInk);
    } else {
        p.Add(Circle(cx - r * 0.35, eyeY, r * 0.16), kInk);
        p.Add(Circle(cx + r * 0.35, eyeY, r * 0.16), kInk);
        p.Add(Circle(cx - r * 0.31, eyeY - r * 0.05, r * 0.05), Colour(255, 255, 255));
        p.Add(Circle(cx + r * 0.39, eyeY - r * 0.05, r * 0.05), Colour(255, 255, 255));
    }
    if (calling)
        p.Add(Circle(cx, cy + r * 0.42, r * 0.17), Colour(150, 40, 50));
    else
        p.Add(Capsule(cx - r * 0.15, cy + r * 0.42, cx + r * 0.15, cy + r * 0.42, 1.2), kInk);
}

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
ArtFile CallStrip(const std::string& path, const Rgba& fur, const Rgba& face) {
    std::vector<Picture> frames;
    for (int i = 0; i < 6; ++i) {
        Picture p(kFrameW, kFrameH);
        Head(p, kFrameW / 2.0, 150.0 - i * 17.0, 27, fur, face, i >= 4, false);
        frames.push_back(p);
    }
    return Strip(path, frames);
}

// A small pet peeks up at the lower left, looks, blinks once and looks again.
ArtFile IdleStrip() {
    const double rise[8] = {0, 8, 16, 24, 30, 30, 30, 30};
    std::vector<Picture> frames;
    for (int i = 0; i < 8; ++i) {
        Picture p(kFrameW, kFrameH);
        Head(p, 26, 140.0 - rise[i], 19, Colour(176, 176, 184), Colour(246, 242, 232), false, i == 6);
        frames.push_back(p);
    }
    return Strip("interface/tama/phone_anim_01/phone_anim_01.png", frames);
}

} // namespace

std::vector<ArtFile> MakePetPhoneArt() {
    return {
        CallStrip("tama/phone/cavy_call.png", Colour(196, 142, 88), Colour(244, 226, 196)),
        CallStrip("tama/phone/marten_call.png", Colour(112, 76, 52), Colour(236, 212, 160)),
        IdleStrip(),
    };
}

} // namespace artgen
