#include "platform/raster3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::BlendOp;
using platform::DeviceVertex;
using platform::PrimitiveType;
using platform::RasterState;

constexpr std::uint32_t kBlack = 0xFF000000u;

// A small render target filled with one colour.
struct Target {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    Target(int w, int h, std::uint32_t fill = kBlack)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    [[nodiscard]] platform::PixelView View() { return {pixels.data(), width, height, width}; }
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    void Draw(const RasterState& state, PrimitiveType type, const std::vector<DeviceVertex>& v) {
        platform::RasterizePrimitive(View(), state, type, v.data(), v.size());
    }
    // The pixels as rows of characters: '.' for the fill colour, '#' for anything else.
    [[nodiscard]] std::string Mask(std::uint32_t fill = kBlack) const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                out += At(x, y) == fill ? '.' : '#';
            out += '\n';
        }
        return out;
    }
};

DeviceVertex V(float x, float y, std::uint32_t colour = 0xFFFFFFFFu, float u = 0, float v = 0) {
    return DeviceVertex{x, y, 0, 1, colour, 0, u, v};
}

// A quad as a four-vertex strip: left-top, left-bottom, right-top, right-bottom.
std::vector<DeviceVertex> Quad(float x0, float y0, float x1, float y1, std::uint32_t colour = 0xFFFFFFFFu,
                               float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    return {V(x0, y0, colour, u0, v0), V(x0, y1, colour, u0, v1), V(x1, y0, colour, u1, v0),
            V(x1, y1, colour, u1, v1)};
}

RasterState Additive() {
    RasterState s;
    s.blend = BlendOp::Additive;
    return s;
}

TEST(Raster3D, QuadEdgesFollowIntegerPixelCentres) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        const char* mask;
    };
    const Case cases[] = {
        {"blit corners (half-pixel offset) cover whole pixels", 0.5f, 0.5f, 3.5f, 2.5f,
         "......\n.###..\n.###..\n......\n"},
        {"integer corners: left and top edges in, right and bottom out", 1, 1, 3, 3,
         "......\n.##...\n.##...\n......\n"},
        {"a quarter-pixel shift changes nothing", 0.75f, 0.75f, 3.25f, 2.25f,
         "......\n.###..\n.###..\n......\n"},
        {"narrower than a pixel centre-to-centre: nothing", 1.1f, 1.1f, 1.9f, 3.9f,
         "......\n......\n......\n......\n"},
        {"off the target on the left and top", -10, -10, 2, 1, "##....\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t(6, 4);
        t.Draw(Additive(), PrimitiveType::TriangleStrip, Quad(c.x0, c.y0, c.x1, c.y1));
        EXPECT_EQ(t.Mask(), c.mask);
    }
}

// Additive blending of (1, 1, 1) counts how often each pixel was drawn.
TEST(Raster3D, TrianglesSharingEdgesDrawEveryPixelOnce) {
    Target t(24, 24, 0xFF000000u);
    // A fan of triangles around an off-grid centre, with vertices on and off pixel centres.
    const float cx = 11.3f, cy = 12.0f;
    std::vector<DeviceVertex> fan = {V(cx, cy, 0xFF010101u)};
    const int n = 13;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        // Every other rim vertex lands exactly on a pixel centre.
        float x = static_cast<float>(cx + 10 * std::cos(a));
        float y = static_cast<float>(cy + 10 * std::sin(a));
        if (i % 2 == 0) {
            x = std::round(x);
            y = std::round(y);
        }
        if (i == n) {
            x = fan[1].x;
            y = fan[1].y;
        }
        fan.push_back(V(x, y, 0xFF010101u));
    }
    t.Draw(Additive(), PrimitiveType::TriangleFan, fan);
    int covered = 0;
    for (std::uint32_t p : t.pixels) {
        ASSERT_LE(p & 0xFF, 1u) << "a pixel was drawn twice";
        covered += static_cast<int>(p & 0xFF);
    }
    EXPECT_GT(covered, 250); // roughly the polygon's area (about 300)
    EXPECT_LT(covered, 330);
    // Both windings draw: the same fan reversed covers the same pixels once more.
    std::vector<DeviceVertex> reversed(fan.rbegin(), fan.rend() - 1);
    reversed.insert(reversed.begin(), fan[0]);
    Target r(24, 24);
    r.Draw(Additive(), PrimitiveType::TriangleFan, reversed);
    EXPECT_EQ(r.pixels, t.pixels);
}

TEST(Raster3D, StripsAndListsAndFansMakeTheSameQuad) {
    Target strip(5, 5), list(5, 5), fan(5, 5);
    strip.Draw(Additive(), PrimitiveType::TriangleStrip, Quad(0.5f, 0.5f, 3.5f, 4.5f));
    const auto q = Quad(0.5f, 0.5f, 3.5f, 4.5f);
    list.Draw(Additive(), PrimitiveType::TriangleList, {q[0], q[1], q[2], q[1], q[2], q[3]});
    fan.Draw(Additive(), PrimitiveType::TriangleFan, {q[0], q[1], q[3], q[2]});
    EXPECT_EQ(strip.Mask(), ".....\n.###.\n.###.\n.###.\n.###.\n");
    EXPECT_EQ(list.pixels, strip.pixels);
    EXPECT_EQ(fan.pixels, strip.pixels);
    // Incomplete trailing primitives are ignored; degenerate ones draw nothing.
    Target extra(5, 5);
    extra.Draw(Additive(), PrimitiveType::TriangleList, {q[0], q[1], q[2], q[1], q[2], q[3], q[0], q[3]});
    EXPECT_EQ(extra.pixels, strip.pixels);
    Target flat(5, 5);
    flat.Draw(Additive(), PrimitiveType::TriangleList, {V(0, 0), V(4, 4), V(2, 2)});
    EXPECT_EQ(flat.Mask(), ".....\n.....\n.....\n.....\n.....\n");
}

TEST(Raster3D, BlendModes) {
    struct Case {
        const char* name;
        BlendOp blend;
        std::uint32_t dst, src, expected;
    };
    // Per channel: alpha blend (s a + d (255 - a)) / 255, additive min(255, d + s a / 255),
    // both rounded; every written pixel is opaque.
    const Case cases[] = {
        {"alpha 128 over black", BlendOp::AlphaBlend, 0xFF000000, 0x80FF8040, 0xFF804020},
        {"alpha 128 over white", BlendOp::AlphaBlend, 0xFFFFFFFF, 0x80000000, 0xFF7F7F7F},
        {"opaque replaces", BlendOp::AlphaBlend, 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
        {"alpha 0 keeps the target", BlendOp::AlphaBlend, 0xFF123456, 0x00ABCDEF, 0xFF123456},
        {"alpha 64 mix", BlendOp::AlphaBlend, 0xFF204060, 0x40C08040, 0xFF485058},
        {"additive saturates", BlendOp::Additive, 0xFFF08010, 0xFF204060, 0xFFFFC070},
        {"additive scales by alpha", BlendOp::Additive, 0xFF101010, 0x80FFFFFF, 0xFF909090},
        {"additive alpha 0 adds nothing", BlendOp::Additive, 0xFF101010, 0x00FFFFFF, 0xFF101010},
        {"replace ignores alpha", BlendOp::Replace, 0xFF101010, 0x20FFEEDD, 0xFFFFEEDD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t(1, 1, c.dst);
        RasterState s;
        s.blend = c.blend;
        t.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 0.5f, 0.5f, c.src));
        EXPECT_EQ(t.At(0, 0), c.expected) << std::hex << t.At(0, 0);
    }
}

// A 2 × 2 texture: red, green / blue, white (half transparent).
const std::uint32_t kTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
const platform::TexelView kTexture{kTexels, 2, 2, 2, false};

TEST(Raster3D, PointSamplingAtTexelCentresCopiesTheTexture) {
    Target t(4, 4, 0xFF000000u);
    RasterState s;
    s.blend = BlendOp::Replace;
    s.texture = &kTexture;
    // A texel-exact blit at (1, 1): corners minus one half.
    t.Draw(s, PrimitiveType::TriangleStrip, Quad(0.5f, 0.5f, 2.5f, 2.5f));
    EXPECT_EQ(t.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(t.At(2, 1), 0xFF00FF00u);
    EXPECT_EQ(t.At(1, 2), 0xFF0000FFu);
    EXPECT_EQ(t.At(2, 2), 0xFFFFFFFFu); // replace writes opaque pixels
    EXPECT_EQ(t.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t.At(3, 3), 0xFF000000u);
}

TEST(Raster3D, TextureModulatedByVertexColour) {
    Target t(2, 2, 0xFF000000u);
    RasterState s;
    s.texture = &kTexture;
    // Half-bright, alpha 255: colour channels halve; the texel alpha 128 stays 128 × 255 / 255.
    t.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF808080u));
    EXPECT_EQ(t.At(0, 0), 0xFF800000u);
    EXPECT_EQ(t.At(1, 0), 0xFF008000u);
    EXPECT_EQ(t.At(0, 1), 0xFF000080u);
    // White × half-bright = 0x80 per channel, alpha 128 × 255 / 255 = 128; blended at alpha
    // 128 over black: 0x80 × 128 / 255 = 0x40.
    EXPECT_EQ(t.At(1, 1), 0xFF404040u);
    // A vertex alpha of 0 makes the textured quad invisible.
    Target u(2, 2, 0xFF336699u);
    u.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 1.5f, 1.5f, 0x00FFFFFFu));
    EXPECT_EQ(u.Mask(0xFF336699u), "..\n..\n");
}

TEST(Raster3D, BilinearFilteringClampsAtTheEdges) {
    // A 2 × 1 texture of black and white magnified to 4 × 1: texel coordinates at the pixel
    // centres are 0.25, 0.75, 1.25, 1.75, so the weights of white are 0, 0.25, 0.75, 1
    // (the outer pixels clamp to the edge texels).
    const std::uint32_t texels[2] = {0xFF000000u, 0xFFFFFFFFu};
    const platform::TexelView texture{texels, 2, 1, 2, false};
    Target t(4, 1);
    RasterState s;
    s.blend = BlendOp::Replace;
    s.texture = &texture;
    s.linearFilter = true;
    t.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 3.5f, 0.5f));
    EXPECT_EQ(t.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t.At(1, 0), 0xFF404040u);
    EXPECT_EQ(t.At(2, 0), 0xFFBFBFBFu);
    EXPECT_EQ(t.At(3, 0), 0xFFFFFFFFu);
    // Point sampling of the same draw takes the nearest texel.
    s.linearFilter = false;
    Target p(4, 1);
    p.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 3.5f, 0.5f));
    EXPECT_EQ(p.At(0, 0), 0xFF000000u);
    EXPECT_EQ(p.At(1, 0), 0xFF000000u);
    EXPECT_EQ(p.At(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.At(3, 0), 0xFFFFFFFFu);
    // Coordinates far outside the texture clamp to the edge texels.
    Target c(2, 1);
    c.Draw(s, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFFu, -5, 0, 7, 1));
    EXPECT_EQ(c.At(0, 0), 0xFF000000u);
    EXPECT_EQ(c.At(1, 0), 0xFFFFFFFFu);
    // An opaque (X8R8G8B8) texture samples with alpha 255.
    const std::uint32_t clear[1] = {0x00FF0000u};
    const platform::TexelView x8{clear, 1, 1, 1, true};
    RasterState o;
    o.texture = &x8;
    Target q(1, 1);
    q.Draw(o, PrimitiveType::TriangleStrip, Quad(-0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(q.At(0, 0), 0xFFFF0000u);
}

TEST(Raster3D, VertexColoursAreInterpolated) {
    // Black on the left, white on the right over five pixels: 0, 64, 128, 191, 255 (rounded).
    Target t(5, 1);
    RasterState s;
    s.blend = BlendOp::Replace;
    t.Draw(s, PrimitiveType::TriangleStrip,
           {V(0, -0.5f, 0xFF000000u), V(0, 0.5f, 0xFF000000u), V(4, -0.5f, 0xFFFFFFFFu),
            V(4, 0.5f, 0xFFFFFFFFu)});
    // The right edge (x = 4) is excluded by the fill rule.
    EXPECT_EQ(t.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t.At(1, 0), 0xFF404040u);
    EXPECT_EQ(t.At(2, 0), 0xFF808080u);
    EXPECT_EQ(t.At(3, 0), 0xFFBFBFBFu);
    EXPECT_EQ(t.At(4, 0), 0xFF000000u);
}

TEST(Raster3D, LinesLeaveOutTheirLastPixel) {
    struct Case {
        const char* name;
        PrimitiveType type;
        std::vector<DeviceVertex> v;
        const char* mask;
    };
    const Case cases[] = {
        {"horizontal", PrimitiveType::LineList, {V(0, 1), V(4, 1)}, "....\n####\n....\n....\n"},
        {"with the half-pixel tail the end pixel is covered",
         PrimitiveType::LineStrip,
         {V(0, 1), V(2, 1), V(2.5f, 1.5f)},
         "....\n###.\n....\n....\n"},
        {"right to left", PrimitiveType::LineList, {V(3, 2), V(0, 2)}, "....\n....\n.###\n....\n"},
        {"vertical", PrimitiveType::LineList, {V(1, 0), V(1, 3)}, ".#..\n.#..\n.#..\n....\n"},
        {"diagonal", PrimitiveType::LineList, {V(0, 0), V(3, 3)}, "#...\n.#..\n..#.\n....\n"},
        {"line list pairs",
         PrimitiveType::LineList,
         {V(0, 0), V(1, 0), V(3, 3), V(3, 1), V(0, 3)},
         "#...\n....\n...#\n...#\n"},
        {"points", PrimitiveType::PointList, {V(0, 0), V(2.4f, 1.6f), V(9, 9)}, "#...\n....\n..#.\n....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t(4, 4);
        t.Draw(Additive(), c.type, c.v);
        EXPECT_EQ(t.Mask(), c.mask);
    }
}

TEST(Raster3D, WireframeDrawsTheEdges) {
    Target t(5, 5);
    RasterState s = Additive();
    s.wireframe = true;
    t.Draw(s, PrimitiveType::TriangleList, {V(0, 0), V(4, 0), V(0, 4)});
    EXPECT_EQ(t.Mask(), "#####\n#..#.\n#.#..\n##...\n#....\n");
}

TEST(Raster3D, NonFiniteAndHugeCoordinatesAreSafe) {
    Target t(4, 4);
    const float nan = std::nanf("");
    t.Draw(Additive(), PrimitiveType::TriangleList, {V(nan, 0), V(4, 0), V(0, 4)});
    t.Draw(Additive(), PrimitiveType::LineList, {V(0, 0), V(INFINITY, 0)});
    EXPECT_EQ(t.Mask(), "....\n....\n....\n....\n");
    // A triangle reaching far beyond the target still covers it exactly.
    t.Draw(Additive(), PrimitiveType::TriangleList, {V(-1e9f, -10), V(1e9f, -10), V(0, 1e9f)});
    EXPECT_EQ(t.Mask(), "####\n####\n####\n####\n");
    Target l(4, 4);
    l.Draw(Additive(), PrimitiveType::LineList, {V(-1e9f, 1), V(1e9f, 1)});
    EXPECT_EQ(l.Mask(), "....\n####\n....\n....\n");
}

} // namespace
