#include "tools/art_gen/scene_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>

namespace artgen {

namespace {

constexpr int kRoomWidth = 1024;
constexpr int kRoomHeight = 768;
constexpr int kFloorTop = 600;
// The door with its casing round three sides: the casing's width, then the whole picture.
constexpr int kCasing = 14;
constexpr int kDoorWidth = 200 + 2 * kCasing;
constexpr int kDoorHeight = 370 + kCasing;
constexpr int kKeyWidth = 96;
constexpr int kKeyHeight = 40;
// Four frames of the flame, then the lamp put out.
constexpr int kLampFrames = 5;
constexpr int kLampWidth = 48;
constexpr int kLampHeight = 64;
constexpr int kGlowWidth = 160;
constexpr int kGlowHeight = 120;
constexpr int kCoinSize = 28;

struct Rgb {
    int r, g, b;
};

std::uint32_t Opaque(const Rgb& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b);
}

Rgb Lerp(const Rgb& a, const Rgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Rgb Scale(const Rgb& c, double f) {
    auto s = [f](int x) { return std::clamp(static_cast<int>(std::lround(x * f)), 0, 255); };
    return {s(c.r), s(c.g), s(c.b)};
}

bool Inside(int x, int y, int x0, int y0, int x1, int y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// The room is made of axis-aligned pieces only, so it is painted pixel by pixel without
// samples: a striped wall with a rail, a window, a skirting board and a floor of staggered
// boards. The door brings its casing with it, so a scene sets it into the wall where its
// layout has room for it (and a scene without it has a plain wall).
Rgb RoomPixel(int x, int y) {
    if (y >= kFloorTop) {
        const int row = (y - kFloorTop) / 28;
        Rgb c = Lerp({112, 80, 54}, {150, 108, 70}, (y - kFloorTop) / 168.0);
        if ((y - kFloorTop) % 28 < 2 || (x + row * 97) % 200 < 2) c = Scale(c, 0.7);
        return c;
    }
    if (y >= 584) return y < 586 ? Rgb{96, 72, 56} : Rgb{64, 46, 36};
    // The window: frame, glass with the sky, the cross bars; the sill below it.
    if (Inside(x, y, 100, 380, 360, 394)) return y < 383 ? Rgb{220, 212, 196} : Rgb{190, 180, 160};
    if (Inside(x, y, 110, 140, 350, 380)) {
        const bool glass = Inside(x, y, 122, 152, 338, 368) && std::abs(x - 230) > 4 && std::abs(y - 260) > 4;
        return glass ? Lerp({120, 170, 220}, {196, 222, 240}, (y - 152) / 216.0) : Rgb{214, 204, 184};
    }
    if (Inside(x, y, 0, 420, kRoomWidth, 432)) return y < 422 ? Rgb{120, 94, 74} : Rgb{92, 70, 56};
    Rgb wall = Lerp({78, 70, 96}, {118, 104, 128}, y / 584.0);
    if (x % 64 < 20) wall = Scale(wall, 1.08);
    return wall;
}

ArtFile Room() {
    ArtFile file{"levels/demo_a/room.png", kRoomWidth, kRoomHeight, {}};
    file.pixels.reserve(static_cast<std::size_t>(kRoomWidth) * kRoomHeight);
    for (int y = 0; y < kRoomHeight; ++y)
        for (int x = 0; x < kRoomWidth; ++x)
            file.pixels.push_back(Opaque(RoomPixel(x, y)));
    return file;
}

// The casing round the door's opening: both sides and the lintel, open at the floor.
void AddCasing(Picture& p) {
    p.Add(Subtract(RoundRect(0, 0, kDoorWidth, kDoorHeight, 0),
                   RoundRect(kCasing, kCasing, kDoorWidth - kCasing, kDoorHeight + 1, 0)),
          Colour(84, 60, 46));
}

ArtFile DoorClosed() {
    Picture p(kDoorWidth, kDoorHeight);
    AddCasing(p);
    constexpr double c = kCasing;
    // The dark of the opening shows at the leaf's rounded corners.
    p.Add(RoundRect(c, c, kDoorWidth - c, kDoorHeight, 0), Colour(40, 32, 40));
    p.Add(RoundRect(c, c, kDoorWidth - c, kDoorHeight, 3),
          VerticalGradient(Colour(146, 96, 58), Colour(124, 80, 46), c, kDoorHeight));
    for (const auto& [top, bottom] : {std::pair{24.0, 168.0}, std::pair{194.0, 346.0}}) {
        p.Add(RoundRect(c + 20, c + top, c + 166, c + bottom, 6), Colour(94, 60, 34));
        p.Add(RoundRect(c + 24, c + top + 4, c + 162, c + bottom - 4, 4), Colour(116, 74, 42));
    }
    p.Add(Circle(c + 183, c + 204, 10), Colour(120, 92, 30));
    p.Add(Circle(c + 183, c + 204, 8), Colour(214, 178, 84));
    p.Add(Circle(c + 180, c + 201, 3), Colour(246, 222, 150));
    p.Add(Union(Circle(c + 183, c + 228, 3), RoundRect(c + 181.5, c + 228, c + 184.5, c + 238, 0.5)),
          Colour(30, 20, 14));
    return Drawn("levels/demo_a/door_closed.png", p, 3);
}

ArtFile DoorOpen() {
    Picture p(kDoorWidth, kDoorHeight);
    AddCasing(p);
    constexpr double c = kCasing;
    p.Add(RoundRect(c, c, kDoorWidth - c, kDoorHeight, 0),
          VerticalGradient(Colour(24, 20, 30), Colour(54, 46, 62), c, kDoorHeight));
    // Light from the next room falls across its floor.
    p.Add(Polygon({{c + 70, c + 370}, {c + 200, c + 370}, {c + 200, c + 292}, {c + 132, c + 292}}),
          Colour(226, 204, 150, 0.4));
    // The door leaf, swung away into the dark.
    p.Add(Polygon({{c, c}, {c + 38, c + 20}, {c + 38, c + 350}, {c, c + 370}}), Colour(104, 68, 40));
    p.Add(Polygon({{c + 38, c + 20}, {c + 44, c + 24}, {c + 44, c + 346}, {c + 38, c + 350}}),
          Colour(70, 46, 28));
    return Drawn("levels/demo_a/door_open.png", p, 3);
}

// The key on its own, or with two glints of light on it.
ArtFile Key(bool glint) {
    Picture p(kKeyWidth, kKeyHeight);
    const Shape body = Union({Subtract(Circle(20, 20, 14), Circle(20, 20, 6)), Capsule(32, 20, 86, 20, 4),
                              RoundRect(64, 20, 71, 33, 1), RoundRect(75, 20, 82, 30, 1)});
    p.Add(Grow(body, 1.5), Colour(86, 60, 18));
    p.Add(body, Colour(222, 182, 70));
    p.Add(Capsule(38, 18, 82, 18, 1), Colour(250, 228, 156, 0.8));
    if (glint) {
        auto star = [](double cx, double cy, double r) {
            const double w = r * 0.22;
            return Polygon({{cx, cy - r},
                            {cx + w, cy - w},
                            {cx + r, cy},
                            {cx + w, cy + w},
                            {cx, cy + r},
                            {cx - w, cy + w},
                            {cx - r, cy},
                            {cx - w, cy - w}});
        };
        p.Add(star(12, 12, 11), Colour(255, 252, 226, 0.95));
        p.Add(star(72, 16, 7), Colour(255, 252, 226, 0.9));
    }
    return Drawn(glint ? "levels/demo_a/key_glint.png" : "levels/demo_a/key.png", p, 4);
}

// One frame of the lamp: a brass foot and a glass chimney round a flame whose height and lean
// change from frame to frame; the last frame has a wisp of smoke instead of the flame.
Picture LampFrame(int frame) {
    static constexpr double kFlameHeight[kLampFrames - 1] = {17, 20, 15, 19};
    static constexpr double kFlameLean[kLampFrames - 1] = {0, 1.5, -1, -2};
    Picture p(kLampWidth, kLampHeight);
    p.Add(RoundRect(10, 54, 38, 64, 3), VerticalGradient(Colour(196, 150, 64), Colour(120, 84, 30), 54, 64));
    p.Add(RoundRect(18, 46, 30, 55, 2), Colour(170, 126, 50));
    p.Add(Subtract(RoundRect(12, 14, 36, 48, 10), RoundRect(15, 16, 33, 46, 8)), Colour(220, 230, 236, 0.55));
    p.Add(RoundRect(15, 16, 33, 46, 8), Colour(255, 236, 180, 0.18));
    if (frame == kLampFrames - 1) {
        p.Add(Capsule(24, 42, 23, 36, 0.8), Colour(40, 30, 20));
        p.Add(
            Union({Capsule(24, 34, 26, 28, 1.2), Capsule(26, 28, 23, 22, 1.2), Capsule(23, 22, 25, 17, 1.0)}),
            Colour(200, 200, 210, 0.45));
        return p;
    }
    const double top = 44 - kFlameHeight[frame];
    const double lean = kFlameLean[frame];
    p.Add(Polygon({{24 + lean, top}, {29, 38}, {27, 44}, {21, 44}, {19, 38}}), Colour(255, 176, 48, 0.95));
    p.Add(Polygon({{24 + lean * 0.6, top + 6}, {26.5, 39}, {25, 43}, {23, 43}, {21.5, 39}}),
          Colour(255, 244, 190));
    return p;
}

ArtFile LampStrip() {
    ArtFile file{
        "levels/demo_a/lamp_strip.png", kLampWidth * kLampFrames, kLampHeight,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kLampWidth) * kLampFrames * kLampHeight)};
    for (int frame = 0; frame < kLampFrames; ++frame) {
        const std::vector<std::uint32_t> pixels = LampFrame(frame).Render(4);
        for (int y = 0; y < kLampHeight; ++y)
            for (int x = 0; x < kLampWidth; ++x)
                file.pixels[static_cast<std::size_t>(y) * file.width + frame * kLampWidth + x] =
                    pixels[static_cast<std::size_t>(y) * kLampWidth + x];
    }
    return file;
}

// Warm light fading from the middle to nothing at an ellipse's edge, painted per pixel.
ArtFile LampGlow() {
    ArtFile file{"levels/demo_a/lamp_glow.png", kGlowWidth, kGlowHeight, {}};
    file.pixels.reserve(static_cast<std::size_t>(kGlowWidth) * kGlowHeight);
    for (int y = 0; y < kGlowHeight; ++y)
        for (int x = 0; x < kGlowWidth; ++x) {
            const double dx = (x + 0.5 - kGlowWidth / 2.0) / (kGlowWidth / 2.0);
            const double dy = (y + 0.5 - kGlowHeight / 2.0) / (kGlowHeight / 2.0);
            const double fall = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(150 * fall * fall));
            file.pixels.push_back(alpha == 0 ? 0u : alpha << 24 | 0xFFD890u);
        }
    return file;
}

ArtFile Coin() {
    Picture p(kCoinSize, kCoinSize);
    p.Add(Circle(14, 14, 13), Colour(150, 110, 30));
    p.Add(Circle(14, 14, 11), VerticalGradient(Colour(250, 216, 110), Colour(206, 160, 50), 3, 25));
    p.Add(Subtract(Circle(14, 14, 7), Circle(14, 14, 5.5)), Colour(170, 126, 40));
    p.Add(Capsule(9, 8, 12, 6, 1.2), Colour(255, 246, 200, 0.9));
    return Drawn("levels/demo_a/coin.png", p, 4);
}

} // namespace

std::vector<ArtFile> MakeSceneArt() {
    return {Room(), DoorClosed(), DoorOpen(), Key(false), Key(true), LampStrip(), LampGlow(), Coin()};
}

std::vector<TextFile> MakeSceneTexts() {
    return {{"animations/demo_a_lamp.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- The sample scene's oil lamp (written by tools/art_gen): five frames side by side in one\n"
             "     strip, the flame's four played in a loop, then the lamp put out. -->\n"
             "<Animation path=\"levels/demo_a/lamp_strip.png\" rows=\"1\" cols=\"5\" count=\"5\" "
             "range=\"0,3\" fps=\"8\"/>\n"}};
}

bool WriteTexts(const std::vector<TextFile>& files, const std::string& folder, std::string& error) {
    for (const TextFile& file : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / file.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file.text;
        if (!out.flush()) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace artgen
