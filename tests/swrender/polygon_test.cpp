// The polygon entry: strip walk, clipping, fixed-point conversion, the fan and the choice of
// the filler; and the clamp that keeps every span inside the clip.

#include "test_support.h"

#include "swrender/clip_polygon.h"
#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace swtri_test;

// What one filler call received.
struct Call {
    // The table position comes from the template argument of the recorder that ran, because a
    // filler is not told which entry it was reached through.
    int index;
    // The corners are copied by value, since the pointer handed to a filler is only good for the
    // length of the call. The tests read them after the whole strip has been drawn.
    SWTri_FixedVertex v[3];
    SWTri_ColorARGB color;
    SWTri_TextureInfo texture;
    SWTri_PixelClip clip;
    std::uint32_t pitch;
};
// A filler is a plain function pointer with no room for a context argument, so the recorders need
// a global to write to. The fixture empties it before each test, and a test that draws more than
// once clears it itself.
std::vector<Call> gCalls;

// Each index yields a distinct function, which is how one body can stand in for the whole table.
// It dereferences the texture, colour and clip pointers without a check, so the polygon entry must
// pass valid records even for an untextured triangle. The destination is ignored and nothing is
// written to it.
template <int Index>
void Record(const SWTri_FixedVertex* v, void*, std::uint32_t pitch, const SWTri_TextureInfo* tex,
            const SWTri_ColorARGB* color, const SWTri_PixelClip* clip) {
    gCalls.push_back({Index, {v[0], v[1], v[2]}, *color, *tex, *clip, pitch});
}
// The fold over the comma operator stores one recorder per index in the pack. The sequence must be
// exactly SWTri_DrawFuncCount long: a shorter one leaves old entries in place, a longer one writes
// past the table.
template <std::size_t... I> void InstallCallRecorders(std::index_sequence<I...>) {
    ((SWTri_DrawFuncs[I].store(&Record<static_cast<int>(I)>)), ...);
}

// The polygon entry with every table entry replaced by a recorder.
class SWTriPolygonCalls : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        InstallCallRecorders(std::make_index_sequence<SWTri_DrawFuncCount>());
    }
    // The table belongs to the whole process, so the recorders have to be replaced by the real
    // fillers before another test draws.
    void TearDown() override { SWTri_InitDrawFuncs(); }

    // One pixel is enough as a destination because the recorders write nothing. The same call with
    // real fillers installed would run past it, since the clip spans 100 by 100 pixels and the
    // pitch is 400 bytes.
    static void Draw(const std::vector<Kit::TriVertex>& v, const SWTri_TextureView* tex = nullptr,
                     Kit::Color color = Kit::Color::White, int format = 0x8888, std::uint8_t linear = 0,
                     std::uint8_t vertexColors = 0, Kit::Rect clip = Kit::Rect(0, 0, 100, 100)) {
        std::uint32_t pixel = 0;
        SWTri_DrawPolygon(clip, color, v.data(), static_cast<int>(v.size()), tex, &pixel, 400, format, linear,
                          vertexColors);
    }
};

// Counterpart of the recording fixture: the real fillers are installed, so these tests judge the
// pixels that come out.
class SWTriPolygon : public ::testing::Test {
protected:
    void SetUp() override { SWTri_InitDrawFuncs(); }
};

// Compares the fixed-point values exactly, with no tolerance. Texel coordinates and colours are
// left out, so callers may build the expected vertex from a position alone.
bool SamePosition(const SWTri_FixedVertex& a, const SWTri_FixedVertex& b) {
    return a.x == b.x && a.y == b.y;
}
// Truncates to 16.16 as the tests expect the polygon entry to do. The positions passed in are
// small multiples of 1/4, which float and 16.16 both hold exactly, so the exact comparison is
// sound.
SWTri_FixedVertex At(float x, float y) {
    SWTri_FixedVertex v;
    v.x = static_cast<std::int32_t>(x * 65536.0f);
    v.y = static_cast<std::int32_t>(y * 65536.0f);
    return v;
}

// A strip of n vertices gives n - 2 triangles. The second one takes its last two corners in
// swapped order, 1, 3, 2, so that it turns the same way as its neighbours: with the points below,
// all three have a cross product of +16.
TEST_F(SWTriPolygonCalls, StripAlternatesItsWinding) {
    const std::vector<Kit::TriVertex> v = {
        {1, 1, 0, 0}, {5, 1, 0, 0}, {1, 5, 0, 0}, {5, 5, 0, 0}, {1, 9, 0, 0}};
    // Counts below 3, the negative one included, must produce no call at all. The vertex array
    // stays the same for each case; only the count passed along changes.
    const std::pair<int, std::vector<std::vector<int>>> cases[] = {
        {5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
        {4, {{0, 1, 2}, {1, 3, 2}}},
        {3, {{0, 1, 2}}},
        {2, {}},
        {0, {}},
        {-1, {}},
    };
    for (const auto& [count, triangles] : cases) {
        SCOPED_TRACE(count);
        gCalls.clear();
        std::uint32_t pixel = 0;
        SWTri_DrawPolygon(Kit::Rect(0, 0, 100, 100), Kit::Color::White, v.data(), count, nullptr, &pixel, 400,
                          0, 0, 1);
        // The sizes must match before the loop indexes gCalls, so a mismatch has to end the test
        // here instead of reading past the vector.
        ASSERT_EQ(gCalls.size(), triangles.size());
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const Kit::TriVertex& expected =
                    v[static_cast<std::size_t>(triangles[t][static_cast<std::size_t>(k)])];
                EXPECT_TRUE(SamePosition(gCalls[t].v[k], At(expected.x, expected.y)))
                    << "triangle " << t << " corner " << k;
            }
        }
    }
}

// The expected index is a format group (0, 32, 64 or 96) plus one bit per property: 1 bilinear, 2
// modulated, 4 vertex colours, 8 alpha, 16 textured. For example 0x59 is 64 + 16 + 8 + 1: a
// textured, alpha, bilinear filler in the 0x565 group.
TEST_F(SWTriPolygonCalls, ChoosesTheFillerFromItsArguments) {
    std::vector<std::uint32_t> texels(4, 0xFFFFFFFFu);
    // The three views differ only in their last two flags. Either flag alone must set the alpha
    // bit, and linear blending sets it too when a texture is present, even if both are false.
    const SWTri_TextureView plain{texels.data(), 2, 2, false, false};
    const SWTri_TextureView withTrans{texels.data(), 2, 2, false, true};
    const SWTri_TextureView withAlpha{texels.data(), 2, 2, true, false};
    struct Case {
        const char* name;
        const SWTri_TextureView* tex;
        Kit::Color color;
        int format;
        // Any non-zero byte counts as set; the last case passes 2 for the vertex colours and still
        // expects the plain bit 4.
        std::uint8_t linear, vertexColors;
        int index;
    };
    const Kit::Color white = Kit::Color::White;
    const Case cases[] = {
        {"untextured, no vertex colours: the empty entry", nullptr, Kit::Color(1, 2, 3, 4), 0x8888, 1, 0,
         2 | 1},
        {"untextured with vertex colours: no alpha even with linear blend", nullptr, white, 0x8888, 1, 1,
         4 | 1},
        {"opaque texture", &plain, white, 0x8888, 0, 0, 16},
        {"opaque texture on 0x888", &plain, white, 0x888, 0, 0, 32 + 16},
        {"fully transparent pixels give alpha", &withTrans, white, 0x8888, 0, 0, 16 | 8},
        {"partly transparent pixels give alpha", &withAlpha, white, 0x8888, 0, 0, 16 | 8},
        {"linear blend gives alpha and bilinear", &plain, white, 0x565, 1, 0, 0x59},
        {"any colour but opaque white modulates", &plain, Kit::Color(255, 255, 255, 254), 0x555, 0, 0,
         96 + 16 + 2},
        {"vertex colours", &plain, white, 0x8888, 0, 2, 16 | 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // The triangle lies well inside the default clip, so it is not cut and exactly one call is
        // expected. A clipped one could arrive as several fan triangles.
        Draw({{1, 1, 0, 0}, {5, 1, 1, 0}, {1, 5, 0, 1}}, c.tex, c.color, c.format, c.linear, c.vertexColors);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].index, c.index);
    }
}

TEST_F(SWTriPolygonCalls, ConvertsToFixedPoint) {
    std::vector<std::uint32_t> texels(12, 0xFFFFFFFFu);
    const SWTri_TextureView tex{texels.data(), 3, 4, false, false};
    Draw({{1.5f, 2.25f, 0.5f, 0.25f, 0x80FF4020u}, {5, 1, 1, 1, 0}, {1, 5, -0.5f, 2, 0}}, &tex,
         Kit::Color(10, 20, 30, 40), 0x8888, 0, 1, Kit::Rect(0, 0, 100, 100));
    ASSERT_EQ(gCalls.size(), 1u);
    const Call& call = gCalls[0];
    EXPECT_EQ(call.v[0].x, 0x18000);
    EXPECT_EQ(call.v[0].y, 0x24000);
    EXPECT_EQ(call.v[0].u, 0x18000); // 0.5 × 3 texels
    EXPECT_EQ(call.v[0].v, 0x10000); // 0.25 × 4 texels
    EXPECT_EQ(call.v[2].u, -0x18000);
    // Vertex colour bytes become 8.16 values, the byte shifted left by 16: 0x80 gives 0x800000.
    // The tint of 10, 20, 30, 40 is not multiplied in here; it travels separately in the colour
    // record, and the filler applies it.
    EXPECT_EQ(call.v[0].a, 0x800000);
    EXPECT_EQ(call.v[0].r, 0xFF0000);
    EXPECT_EQ(call.v[0].g, 0x400000);
    EXPECT_EQ(call.v[0].b, 0x200000);
    EXPECT_EQ(call.texture.width, 3u);
    EXPECT_EQ(call.texture.count, 12u);
    EXPECT_EQ(call.texture.bits, texels.data());
    EXPECT_EQ(call.color.a, 40);
    EXPECT_EQ(call.color.r, 10);
    EXPECT_EQ(call.color.g, 20);
    EXPECT_EQ(call.color.b, 30);
    EXPECT_EQ(call.pitch, 400u);
    // The pixel clip has an exclusive right bound, 0 + 100. Vertices, by contrast, are cut at the
    // last column inside the rectangle, which would be 99.
    EXPECT_EQ(call.clip.right, 100);
}

TEST_F(SWTriPolygonCalls, TexelCoordinatesSaturate) {
    // u × width × 65536 beyond the int range saturates; in range it truncates as before.
    std::vector<std::uint32_t> texels(1024, 0xFFFFFFFFu);
    const SWTri_TextureView tex{texels.data(), 1024, 1, false, false};
    Draw({{1, 1, 1e6f, -1e6f}, {5, 1, 0.3f, std::nanf("")}, {1, 5, 1.0f, 0}}, &tex);
    ASSERT_EQ(gCalls.size(), 1u);
    // The product is 1e6 × 1024 × 65536, about 6.7e13. Converting such a float straight to a
    // 32-bit integer is undefined in C++, so the range has to be checked before the cast.
    EXPECT_EQ(gCalls[0].v[0].u, INT32_MAX);
    EXPECT_EQ(gCalls[0].v[0].v, INT32_MIN);
    // Scaling by powers of two loses no float precision, so both sides start from the same
    // product, 20132660, and any difference would come from the conversion.
    EXPECT_EQ(gCalls[0].v[1].u, static_cast<std::int32_t>(0.3f * 1024.0f * 65536.0f));
    EXPECT_EQ(gCalls[0].v[1].v, 0); // not a number
    EXPECT_EQ(gCalls[0].v[2].u, 1024 * 65536);
}

TEST_F(SWTriPolygonCalls, ClippingSplitsOnlyWhatCrosses) {
    // Entirely inside, or touching a bound from inside: one call with the vertices unchanged.
    Draw({{0, 0, 0, 0}, {9, 0, 0, 0}, {0, 9, 0, 0}}, nullptr, Kit::Color::White, 0, 0, 1,
         Kit::Rect(0, 0, 10, 10));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_TRUE(SamePosition(gCalls[0].v[0], At(0, 0)));
    EXPECT_TRUE(SamePosition(gCalls[0].v[1], At(9, 0)));
    EXPECT_TRUE(SamePosition(gCalls[0].v[2], At(0, 9)));

    // Crossing a corner and three sides: a heptagon drawn as five fan triangles.
    gCalls.clear();
    Draw({{11.5f, 4.5f, 0, 0}, {3.5f, -7.5f, 0, 0}, {-5.5f, 14.5f, 0, 0}}, nullptr, Kit::Color::White, 0, 0,
         1, Kit::Rect(0, 0, 10, 10));
    // The corner count grows by one in each pass: left gives 4, right 5, top 6 and bottom 7. A fan
    // over 7 corners has 7 - 2 = 5 triangles.
    ASSERT_EQ(gCalls.size(), 5u);
    for (std::size_t i = 0; i < gCalls.size(); ++i) {
        // The first corner is the pivot of the whole fan, and each triangle begins where the
        // previous one ended. Together the two checks show that the pieces share edges, leaving
        // neither gap nor overlap.
        EXPECT_TRUE(SamePosition(gCalls[i].v[0], gCalls[0].v[0]));
        if (i > 0) {
            EXPECT_TRUE(SamePosition(gCalls[i].v[1], gCalls[i - 1].v[2]));
        }
    }
    // The pivot is where the edge from (11.5, 4.5) to (3.5, -7.5) meets the line x = 9: 2.5 to the
    // left at a slope of 1.5 gives y = 4.5 - 3.75 = 0.75.
    EXPECT_TRUE(SamePosition(gCalls[0].v[0], At(9, 0.75f)));

    // Entirely outside: nothing.
    gCalls.clear();
    Draw({{20, 20, 0, 0}, {30, 20, 0, 0}, {20, 30, 0, 0}}, nullptr, Kit::Color::White, 0, 0, 1,
         Kit::Rect(0, 0, 10, 10));
    EXPECT_TRUE(gCalls.empty());
}

TEST(SWTriClip, PassesRunLeftRightTopBottom) {
    // Clip lines 0 and 9. The left pass starts the list with the crossings of the left side;
    // top-first would start it elsewhere.
    const SWTri_ClipBounds bounds{0, 9, 0, 9};
    // Each of the four passes can add one corner to a convex polygon, so a triangle may grow to
    // seven. The output array must be sized with this constant, not for three vertices.
    Kit::TriVertex out[SWTri_MaxClipVertices];
    const int n = SWTri_ClipPolygon({1, 14, 0, 0}, {-2, 10, 0, 0}, {6, -6, 0, 0}, bounds, out);
    const float expected[][2] = {{0, 9}, {0, 6}, {3, 0}, {4.5f, 0}, {2.25f, 9}};
    ASSERT_EQ(n, 5);
    // Order matters as much as position, because the first vertex becomes the fan's pivot and so
    // decides how the polygon is split. The point (0, 9) comes first: the left pass cut the first
    // edge at about (0, 12.67), and the bottom pass then moved that end up to the line.
    for (int i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(out[i].y, expected[i][1]) << i;
    }
}

TEST(SWTriClip, CrossingsInterpolateEveryField) {
    // From the outside vertex towards the inside one; colour bytes truncated.
    const Kit::TriVertex outside{-2, 0, 0, 1, 0xFF000010u};
    const Kit::TriVertex inside{2, 8, 1, 0, 0x00FF0021u};
    const Kit::TriVertex at = SWTri_LerpAtX(outside, inside, 0);
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, 4);
    EXPECT_FLOAT_EQ(at.u, 0.5f);
    EXPECT_FLOAT_EQ(at.v, 0.5f);
    EXPECT_EQ(at.color, 0x7F7F0018u); // 255 → 0: 127.5; 0x10 → 0x21: 24.5
    // y = 2 lies a quarter of the way from 0 to 8, so x is -2 + 1 = -1. Alpha falls from 255 to
    // 191.25 and red rises to 63.75, truncated to 0xBF and 0x3F; blue goes from 16 to 20.25,
    // giving 0x14.
    const Kit::TriVertex atY = SWTri_LerpAtY(outside, inside, 2);
    EXPECT_FLOAT_EQ(atY.x, -1);
    EXPECT_EQ(atY.color, 0xBF3F0014u);
}

// A triangle that lies wholly beyond one line must give 0, not a leftover of one or two points.
// The bounds themselves count as inside, which is why the last triangle, with corners on 0 and 9,
// keeps all three.
TEST(SWTriClip, DropsWhatLeavesTooFewVertices) {
    const SWTri_ClipBounds bounds{0, 9, 0, 9};
    Kit::TriVertex out[SWTri_MaxClipVertices];
    EXPECT_EQ(SWTri_ClipPolygon({-5, 0, 0, 0}, {-1, 0, 0, 0}, {-3, 5, 0, 0}, bounds, out), 0); // left
    EXPECT_EQ(SWTri_ClipPolygon({10, 0, 0, 0}, {12, 0, 0, 0}, {11, 5, 0, 0}, bounds, out), 0); // right
    EXPECT_EQ(SWTri_ClipPolygon({0, -5, 0, 0}, {5, -5, 0, 0}, {3, -1, 0, 0}, bounds, out), 0); // top
    EXPECT_EQ(SWTri_ClipPolygon({0, 10, 0, 0}, {5, 10, 0, 0}, {3, 15, 0, 0}, bounds, out), 0); // bottom
    EXPECT_EQ(SWTri_ClipPolygon({0, 0, 0, 0}, {9, 0, 0, 0}, {0, 9, 0, 0}, bounds, out), 3);    // on the lines
}

TEST_F(SWTriPolygon, CoveringTheClipLeavesItsLastColumnAndRow) {
    Canvas32 canvas(8, 8, 0);
    const Kit::TriVertex v[3] = {
        {-100, -100, 0, 0, 0xFFFFFFFFu}, {300, -100, 0, 0, 0xFFFFFFFFu}, {-100, 300, 0, 0, 0xFFFFFFFFu}};
    SWTri_DrawPolygon(Kit::Rect(1, 1, 6, 5), Kit::Color::White, v, 3, nullptr, canvas.Bits(),
                      static_cast<int>(canvas.pitch), 0x8888, 0, 1);
    EXPECT_EQ(Coverage(canvas, 0u),
              (std::vector<std::string>{"........", ".#####..", ".#####..", ".#####..", ".#####..",
                                        "........", "........", "........"}));
}

TEST_F(SWTriPolygon, UntexturedWithoutVertexColoursDrawsNothing) {
    Canvas32 canvas(4, 4, 0x11223344u);
    const Kit::TriVertex v[3] = {
        {0, 0, 0, 0, 0xFFFFFFFFu}, {4, 0, 0, 0, 0xFFFFFFFFu}, {0, 4, 0, 0, 0xFFFFFFFFu}};
    // The red tint and linear blending set bits 2 and 1 of the index, but with neither a texture
    // nor vertex colours the entry reached is the one that draws nothing.
    SWTri_DrawPolygon(Kit::Rect(0, 0, 4, 4), Kit::Color(255, 0, 0), v, 3, nullptr, canvas.Bits(), 16, 0x8888,
                      1, 0);
    EXPECT_EQ(canvas.Count(0x11223344u), 16);
}

TEST_F(SWTriPolygon, EveryFanTriangleIsModulatedOnce) {
    // A clipped polygon cut into several triangles shows one colour: the filler multiplies
    // its own copy of the records, never the shared fan records.
    for (int format : {0x8888, 0x565}) {
        SCOPED_TRACE(format);
        const int bytesPerPixel = format == 0x565 ? 2 : 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(100 * bytesPerPixel), 0);
        const Kit::TriVertex v[3] = {{11.5f, 4.5f, 0, 0, 0xFFFF8040u},
                                     {3.5f, -7.5f, 0, 0, 0xFFFF8040u},
                                     {-5.5f, 14.5f, 0, 0, 0xFFFF8040u}};
        SWTri_DrawPolygon(Kit::Rect(0, 0, 10, 10), Kit::Color(128, 128, 128), v, 3, nullptr, pixels.data(),
                          10 * bytesPerPixel, format, 0, 1);
        std::uint32_t colour = 0;
        int drawn = 0;
        for (std::size_t i = 0; i < 100; ++i) {
            std::uint32_t p = 0;
            // Copies 2 or 4 bytes into a word that was just zeroed. Without that reset, the upper
            // half of a 16-bit pixel would keep stale bits and the comparison would fail.
            std::memcpy(&p, pixels.data() + i * static_cast<std::size_t>(bytesPerPixel),
                        static_cast<std::size_t>(bytesPerPixel));
            if (p == 0) continue;
            // The first drawn pixel sets the reference. If a later fan triangle were tinted a
            // second time, its red would be 127 × 128 >> 8 = 63 instead of 127, and the comparison
            // would catch it.
            if (drawn++ == 0) colour = p;
            EXPECT_EQ(p, colour) << i;
        }
        // Guards against an empty pass: if nothing were drawn, the loop above would compare no
        // pixels.
        EXPECT_GT(drawn, 20);
        // 255 × 128 >> 8 = 127, 128 × 128 >> 8 = 64, 64 × 128 >> 8 = 32.
        EXPECT_EQ(colour, format == 0x565 ? ((127u >> 3) << 11 | (64u >> 2) << 5 | (32u >> 3)) : 0xFF7F4020u);
    }
}

TEST_F(SWTriPolygon, TexturedTriangleInsideTheClipDrawsAsTheFillerAlone) {
    std::vector<std::uint32_t> texels(16);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 0x0F0D0B);
    const SWTri_TextureView view{texels.data(), 4, 4, true, false};
    const Kit::TriVertex v[3] = {{0, 0, 0, 0}, {7, 1, 1, 0.25f}, {2, 7, 0.5f, 1}};
    Canvas32 viaPolygon(8, 8, 0xFF202020u);
    SWTri_DrawPolygon(Kit::Rect(0, 0, 8, 8), Kit::Color::White, v, 3, &view, viaPolygon.Bits(), 32, 0x8888, 1,
                      0);

    Canvas32 direct(8, 8, 0xFF202020u);
    SWTri_TextureInfo info{texels.data(), 4, 16};
    SWTri_FixedVertex f[3];
    for (int i = 0; i < 3; ++i) {
        f[i].x = static_cast<std::int32_t>(v[i].x * 65536.0f);
        f[i].y = static_cast<std::int32_t>(v[i].y * 65536.0f);
        f[i].u = static_cast<std::int32_t>(v[i].u * 4.0f * 65536.0f);
        f[i].v = static_cast<std::int32_t>(v[i].v * 4.0f * 65536.0f);
    }
    // Bits 16, 8 and 1 are what the polygon entry should pick for this view: textured, with alpha,
    // and filtered. White adds no modulation. The largest coordinate, 7, lies on the clip line, so
    // the triangle reaches the filler uncut.
    DrawEntry(16 | 8 | 1, direct, f[0], f[1], f[2], &info);
    EXPECT_EQ(viaPolygon.bytes, direct.bytes);
    // Two untouched canvases would also be equal, so at least 15 of the 64 pixels must have
    // changed.
    EXPECT_LT(viaPolygon.Count(0xFF202020u), 50);
}

// A window narrows what is written, never how: every pixel inside it comes out as when the strip
// is drawn without it (the triangles are still cut at the clip), and nothing outside is touched.
// Nearest and filtered texels, a tint and vertex colours, windows across the clip's edges.
TEST_F(SWTriPolygon, AWindowWritesOnlyInsideItEachPixelAsWithoutIt) {
    std::vector<std::uint32_t> texels(64);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = (i % 5 == 0 ? 0x40000000u : 0xFF000000u) | static_cast<std::uint32_t>(i * 0x0B0D0F);
    const SWTri_TextureView view{texels.data(), 8, 8, true, false};
    // A turned, stretched quad as a strip, partly outside the clip.
    const Kit::TriVertex quad[4] = {{3.3f, -4.6f, 0, 0, 0xFF2040FFu},
                                    {41.7f, 6.2f, 1, 0, 0x80FF0000u},
                                    {-5.1f, 27.9f, 0, 1, 0xFF00FF00u},
                                    {33.4f, 38.8f, 1, 1, 0xC0FFFFFFu}};
    struct Case {
        const char* name;
        bool textured;
        std::uint8_t linear;
        std::uint8_t vertexColors;
        Kit::Color color;
    };
    const Case cases[] = {
        {"nearest texels", true, 0, 0, Kit::Color::White},
        {"filtered texels, tinted", true, 1, 0, Kit::Color(200, 120, 60, 180)},
        {"vertex colours", false, 0, 1, Kit::Color::White},
    };
    const Kit::Rect clip(2, 1, 33, 29);
    // In order: the whole destination, a window well inside the clip, one across its top and right
    // edges, one across its left and bottom edges, and one entirely outside, for which the canvas
    // must stay untouched.
    const Kit::Rect windows[] = {Kit::Rect(0, 0, 40, 32), Kit::Rect(7, 5, 9, 11), Kit::Rect(20, -3, 30, 9),
                                 Kit::Rect(-4, 17, 13, 40), Kit::Rect(50, 50, 4, 4)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas32 whole(40, 32, 0xFF202020u);
        SWTri_DrawPolygon(clip, c.color, quad, 4, c.textured ? &view : nullptr, whole.Bits(), 160, 0x8888,
                          c.linear, c.vertexColors);
        EXPECT_LT(whole.Count(0xFF202020u), 40 * 32 - 200) << "the strip covers much of the clip";
        for (const Kit::Rect& window : windows) {
            SCOPED_TRACE(::testing::Message() << "window " << window.mX << "," << window.mY << " "
                                              << window.mWidth << "x" << window.mHeight);
            // A fresh canvas for each window is needed because the blending fillers read the
            // destination; leftovers from an earlier window would change the result.
            Canvas32 part(40, 32, 0xFF202020u);
            SWTri_DrawPolygon(clip, c.color, quad, 4, c.textured ? &view : nullptr, part.Bits(), 160, 0x8888,
                              c.linear, c.vertexColors, &window);
            int wrong = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool inside = window.Contains(x, y);
                    // Outside the window the expected value is the background, not the full
                    // drawing. Mismatches are summed so that a failure reports one number instead
                    // of up to 1280 messages.
                    wrong += part.At(x, y) != (inside ? whole.At(x, y) : 0xFF202020u) ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// An edge flatter than one row per 32768 pixels: its fixed-point slope overflows, and the
// span end computed from it lies far outside the triangle (16.16 coordinates).
struct FlatEdgeCase {
    const char* name;
    std::int32_t v[3][2];
};
// In the first case an edge runs 20000 pixels within 32769/65536 of a row, a slope of about 39999
// pixels per row, while signed 16.16 stops just below 32768. One case strays past the left side
// and the other past the right.
const FlatEdgeCase kFlatEdges[] = {
    {"the span would start at -12768", {{0, 0x8000}, {20000 << 16, 0x8000}, {20000 << 16, 0x10001}}},
    {"the span would end at 24302", {{808238574, 29677}, {1242359718, 41533}, {19495690, 65537}}},
};

TEST_F(SWTriPolygon, FlatEdgeSpansStayInsideTheClip) {
    constexpr int kWidth = 20001;
    for (const FlatEdgeCase& c : kFlatEdges) {
        SCOPED_TRACE(c.name);
        // The filler alone, allowed to write row 1 only.
        Canvas32 canvas(kWidth, 3, 0);
        SWTri_FixedVertex v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = WithColor(SWTri_FixedVertex{}, 0xFFFFFFFF);
            v[i].x = c.v[i][0];
            v[i].y = c.v[i][1];
        }
        const SWTri_PixelClip clip{0, 1, kWidth, 2};
        const SWTri_ColorARGB color;
        SWTri_DrawFuncs[SWTri_VertexColors].load()(v, canvas.Bits(), canvas.pitch, nullptr, &color, &clip);
        // Rows 0 and 2 act as guards inside the buffer. A span of row 1 starting at -12768 would
        // land in row 0, and one running on to 24302, beyond the 20001 columns, would reach row 2.
        int outside = 0;
        for (int y : {0, 2})
            for (int x = 0; x < kWidth; ++x)
                outside += canvas.At(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(outside, 0);
        // A filler that dropped the triangle altogether would also leave the guard rows clean, so
        // something must have been drawn.
        EXPECT_GT(canvas.Count(0xFFFFFFFFu), 0);
    }
}

TEST_F(SWTriPolygon, FlatEdgeThroughThePolygonEntryStaysInItsRow) {
    // Through the entry, with the whole destination as clip: only row 1 holds a row centre.
    Canvas32 canvas(20001, 3, 0);
    const Kit::TriVertex v[3] = {{0, 0.5f, 0, 0, 0xFFFFFFFFu},
                                 {20000, 0.5f, 0, 0, 0xFFFFFFFFu},
                                 {20000, 1.0f + 1.0f / 65536, 0, 0, 0xFFFFFFFFu}};
    SWTri_DrawPolygon(Kit::Rect(0, 0, 20001, 3), Kit::Color::White, v, 3, nullptr, canvas.Bits(),
                      static_cast<int>(canvas.pitch), 0x8888, 0, 1);
    int row0 = 0;
    for (int x = 0; x < canvas.width; ++x)
        row0 += canvas.At(x, 0) != 0 ? 1 : 0;
    EXPECT_EQ(row0, 0);
}

TEST_F(SWTriPolygon, ClipBeforeTheFirstPixelIsCut) {
    // A clip rectangle reaching left of or above the destination's first pixel never lets a
    // filler write before it.
    const Kit::TriVertex v[3] = {
        {-50, -50, 0, 0, 0xFFFFFFFFu}, {150, -50, 0, 0, 0xFFFFFFFFu}, {-50, 150, 0, 0, 0xFFFFFFFFu}};
    // Eight guard words lie before the destination and eight after its 4 by 4 pixels. The clip
    // starts at column -8, so an uncut first row would overwrite exactly the eight words in front.
    std::vector<std::uint32_t> guarded(4 * 4 + 16, 0);
    SWTri_DrawPolygon(Kit::Rect(-8, -8, 12, 12), Kit::Color::White, v, 3, nullptr, guarded.data() + 8, 16,
                      0x8888, 0, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(guarded[static_cast<std::size_t>(i)], 0u) << i;
    EXPECT_NE(guarded[8], 0u);
}

TEST_F(SWTriPolygon, ThreadsDrawingAtOnceDoNotShareScratchState) {
    // Each call clips, converts and fans on its own stack: two threads drawing clipped
    // polygons at the same time get what one thread alone gets.
    std::vector<std::uint32_t> texels(64);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xC0000000u | static_cast<std::uint32_t>(i * 0x030507);
    const SWTri_TextureView view{texels.data(), 8, 8, true, false};
    // Each run owns its pixel vector and only reads the shared texels, so the library itself is
    // the one place where two runs could meet. The seed changes both the background and the corner
    // offsets, so mixed-up scratch data would show in the result.
    auto scene = [&](std::uint32_t seed) {
        std::vector<std::uint32_t> pixels(32 * 32, seed);
        for (int i = 0; i < 40; ++i) {
            const float o = static_cast<float>((seed + static_cast<std::uint32_t>(i)) % 7);
            const Kit::TriVertex v[4] = {{-6 + o, -5, 0, 0, 0xFF8040C0u},
                                         {40 - o, 3, 1, 0, 0x80FFFFFFu},
                                         {2, 38 - o, 0, 1, 0xFF00FF00u},
                                         {36, 36 + o, 1, 1, 0x40FF0000u}};
            SWTri_DrawPolygon(Kit::Rect(2, 3, 27, 25), Kit::Color(200, 220, 240, 230), v, 4, &view,
                              pixels.data(), 128, i % 2 == 0 ? 0x8888 : 0x888,
                              static_cast<std::uint8_t>(i % 3 == 0), 1);
        }
        return pixels;
    };
    // The references are drawn one after the other before any thread starts, so they cannot be
    // affected by the overlap under test.
    const std::vector<std::uint32_t> alone1 = scene(1);
    const std::vector<std::uint32_t> alone2 = scene(2);
    std::vector<std::uint32_t> together1, together2;
    std::thread first([&] { together1 = scene(1); });
    std::thread second([&] { together2 = scene(2); });
    // Both joins must come before the comparisons, since the threads assign the result vectors.
    // The filler table was filled in SetUp, before the threads began, and they only read it.
    first.join();
    second.join();
    EXPECT_EQ(together1, alone1);
    EXPECT_EQ(together2, alone2);
}

} // namespace
