// The filler table, the triangle set-up and the span fillers of the two 32-bit formats; the
// comparison of every entry, 16-bit ones included, with the scalar reference.

#include "reference_fill.h"
#include "test_support.h"

#include "swrender/span_filler.h"
#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace swtri_test;

constexpr int k8888 = 0;
constexpr int k888 = 32;

class SWTri32 : public ::testing::Test {
protected:
    void SetUp() override { SWTri_InitDrawFuncs(); }
};

// One textured pixel from a 1×1 texture holding `texel`, over `dst`.
std::uint32_t TexturedPixel32(int index, std::uint32_t texel, std::uint32_t dst, SWTri_ColorARGB color = {},
                              std::uint32_t vertexColor = 0xFFFFFFFF) {
    Canvas32 canvas(1, 1, dst);
    Texture tex(1, 1, texel);
    DrawOne(index, canvas, 0, 0, &tex.info, color, static_cast<std::int32_t>((vertexColor >> 24) << 16),
            static_cast<std::int32_t>(((vertexColor >> 16) & 0xFF) << 16),
            static_cast<std::int32_t>(((vertexColor >> 8) & 0xFF) << 16),
            static_cast<std::int32_t>((vertexColor & 0xFF) << 16));
    return canvas.At(0, 0);
}

// One untextured pixel with raw 8.16 channels.
std::uint32_t VertexPixel32(int index, std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b,
                            std::uint32_t dst, SWTri_ColorARGB color = {}) {
    Canvas32 canvas(1, 1, dst);
    DrawOne(index, canvas, 0, 0, nullptr, color, a, r, g, b);
    return canvas.At(0, 0);
}

TEST_F(SWTri32, FillRuleFollowsTopLeftCeilings) {
    for (int group : {k8888, k888}) {
        for (const FillRuleCase& c : kFillRule) {
            SCOPED_TRACE(std::string(c.name) + " group " + std::to_string(group));
            Canvas32 canvas(6, 6, 0x00000000u);
            DrawEntry(group + SWTri_VertexColors, canvas, WithColor(Vtx(c.v[0][0], c.v[0][1]), 0xFFFFFFFF),
                      WithColor(Vtx(c.v[1][0], c.v[1][1]), 0xFFFFFFFF),
                      WithColor(Vtx(c.v[2][0], c.v[2][1]), 0xFFFFFFFF));
            EXPECT_EQ(Coverage(canvas, 0u), c.expected);
        }
    }
}

TEST_F(SWTri32, MiddleVertexOnTheLongEdgeDrawsNothing) {
    // Collinear at 16.16 precision, though not at whole pixels.
    Canvas32 canvas(8, 8, 0);
    DrawEntry(k8888 + SWTri_VertexColors, canvas, WithColor(Vtx(0.5, 0.5), 0xFFFFFFFF),
              WithColor(Vtx(3.5, 3.0), 0xFFFFFFFF), WithColor(Vtx(6.5, 5.5), 0xFFFFFFFF));
    EXPECT_EQ(canvas.Count(0), 64);
}

TEST_F(SWTri32, TableHoldsOneFillerPerCombination) {
    std::set<SWTri_DrawFunc> distinct;
    for (int group : {0, 32, 64, 96}) {
        for (int offset = 0; offset < 32; ++offset) {
            SCOPED_TRACE(group + offset);
            const SWTri_DrawFunc entry = SWTri_DrawFuncs[group + offset].load();
            ASSERT_NE(entry, nullptr);
            distinct.insert(entry);
            const bool textured = (offset & SWTri_Textured) != 0;
            const bool vertexColors = (offset & SWTri_VertexColors) != 0;
            if (!textured && !vertexColors) {
                EXPECT_EQ(entry, &SWTri_DrawNothing);
            }
            if (!textured && vertexColors) {
                // The alpha and bilinear bits are ignored: 4, 5, 12, 13 and 6, 7, 14, 15 share.
                EXPECT_EQ(entry, SWTri_DrawFuncs[group + (offset & ~(SWTri_Alpha | SWTri_Bilinear))].load());
            }
            if (textured) {
                EXPECT_NE(entry, &SWTri_DrawNothing);
            }
        }
    }
    EXPECT_EQ(distinct.size(), 1u + 4u * 18u);
}

// Records the index of the entry that a dispatch reaches.
int gReachedIndex = -1;
template <int Index>
void RecordIndex(const SWTri_FixedVertex*, void*, std::uint32_t, const SWTri_TextureInfo*,
                 const SWTri_ColorARGB*, const SWTri_PixelClip*) {
    gReachedIndex = Index;
}
template <std::size_t... I> void InstallRecorders(std::index_sequence<I...>) {
    ((SWTri_DrawFuncs[I].store(&RecordIndex<static_cast<int>(I)>)), ...);
}

TEST_F(SWTri32, DispatchBuildsTheIndexFromFlagsAndFormat) {
    InstallRecorders(std::make_index_sequence<SWTri_DrawFuncCount>());
    struct Case {
        const char* name;
        std::uint8_t textured, vertexColors, modulated, alpha, bilinear;
        std::int32_t format;
        int index;
    };
    const Case cases[] = {
        {"0x8888", 1, 0, 0, 0, 0, 0x8888, 16},
        {"0x888", 1, 0, 0, 0, 0, 0x888, 48},
        {"0x565", 1, 0, 0, 0, 0, 0x565, 80},
        {"0x555", 1, 0, 0, 0, 0, 0x555, 112},
        {"code 0 selects 0x8888", 1, 0, 0, 0, 0, 0, 16},
        {"code 0x1234 selects 0x8888", 1, 0, 0, 0, 0, 0x1234, 16},
        {"every bit", 1, 1, 1, 1, 1, 0x888, 63},
        {"vertex colours and modulation", 0, 1, 1, 0, 0, 0x8888, 6},
        {"alpha", 0, 0, 0, 1, 0, 0x8888, 8},
        {"bilinear", 0, 0, 0, 0, 1, 0x8888, 1},
        {"any non-zero byte counts as set", 2, 0xFF, 0x80, 7, 9, 0x555, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gReachedIndex = -1;
        SWTri_Dispatch(c.textured, c.vertexColors, c.modulated, c.alpha, nullptr, nullptr, 0, nullptr,
                       nullptr, c.format, c.bilinear, nullptr);
        EXPECT_EQ(gReachedIndex, c.index);
    }
    SWTri_InitDrawFuncs();
}

// Exits with 0 when the table is empty and a dispatched triangle changed no pixel.
[[noreturn]] void DrawBeforeInitAndExit() {
    bool empty = true;
    for (const auto& entry : SWTri_DrawFuncs)
        empty = empty && entry.load() == nullptr;
    Canvas32 canvas(4, 4, 0x12345678u);
    const SWTri_FixedVertex v[3] = {WithColor(Vtx(0, 0), 0xFFFFFFFF), WithColor(Vtx(4, 0), 0xFFFFFFFF),
                                    WithColor(Vtx(0, 4), 0xFFFFFFFF)};
    const SWTri_ColorARGB color;
    const SWTri_PixelClip clip = canvas.WholeClip();
    SWTri_Dispatch(0, 1, 0, 0, v, canvas.Bits(), canvas.pitch, nullptr, &color, 0x8888, 0, &clip);
    std::exit(empty && canvas.Count(0x12345678u) == 16 ? 0 : 1);
}

TEST(SWTriBeforeInit, DrawsNothingAndDoesNotFail) {
    // A fresh process of this executable, in which nothing has filled the table yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawBeforeInitAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SWTri32, UntexturedAlphaThresholdsCompareUnsigned) {
    struct Case {
        const char* name;
        std::int32_t alpha;
        std::uint32_t expect8888, expect888;
    };
    // Red 200, green 100, blue 50 over 0x80102030.
    const Case cases[] = {
        {"above 240.0 writes opaque", 0x00F00001, 0xFFC86432, 0xFFC86432},
        {"alpha 240.0 blends", 0x00F00000, 0xF7C16131, 0xFFBB5E30},
        {"just above 8.0 blends with 8", 0x00080001, 0x831A232F, 0xFF15212F},
        {"8.0 leaves the pixel", 0x00080000, 0x80102030, 0x80102030},
        {"0 leaves the pixel", 0, 0x80102030, 0x80102030},
        {"a negative alpha is a large unsigned one: opaque", -1, 0xFFC86432, 0xFFC86432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            VertexPixel32(k8888 + SWTri_VertexColors, c.alpha, 200 << 16, 100 << 16, 50 << 16, 0x80102030u),
            c.expect8888);
        EXPECT_EQ(
            VertexPixel32(k888 + SWTri_VertexColors, c.alpha, 200 << 16, 100 << 16, 50 << 16, 0x80102030u),
            c.expect888);
    }
}

TEST_F(SWTri32, UntexturedBlendOf8888KeepsRedAndGreenFractions) {
    // 1.99 in every channel at alpha 200 over opaque black: T.r = ((V.r × sa) >> 24) × 256 and
    // T.g = (((V.g >> 8) × sa) >> 16) × 256 give 1, while blue and the 0x888 blend use the
    // whole part 1, (1 × 200) >> 8 = 0.
    EXPECT_EQ(VertexPixel32(k8888 + SWTri_VertexColors, 200 << 16, 0x1FFFF, 0x1FFFF, 0x1FFFF, 0xFF000000u),
              0xFF010100u);
    EXPECT_EQ(VertexPixel32(k888 + SWTri_VertexColors, 200 << 16, 0x1FFFF, 0x1FFFF, 0x1FFFF, 0xFF000000u),
              0xFF000000u);
}

TEST_F(SWTri32, UntexturedModulationScalesTheVertexColours) {
    // 8.16 channel × K >> 8: alpha 255 × 128 gives 127.5 (blended), red 255 × 255 → 254.
    const std::uint32_t out = VertexPixel32(k888 + SWTri_VertexColors + SWTri_Modulated, 255 << 16, 255 << 16,
                                            0, 0, 0xFF000000u, Argb(0x80FF0000));
    // sa = 127, T.r = (254 × 127) >> 8 = 126.
    EXPECT_EQ(out, 0xFF7E0000u);
    // Alpha 255 × K.a 241 stays above 240.0: written opaque, red 254.
    EXPECT_EQ(VertexPixel32(k8888 + SWTri_VertexColors + SWTri_Modulated, 255 << 16, 255 << 16, 0, 0, 0u,
                            Argb(0xF1FFFFFF)),
              0xFFFE0000u);
}

TEST_F(SWTri32, TexelAlphaThresholds) {
    // Offset 24: texture alpha, nearest, no factor. Texel red 200 over 0xFF000000.
    struct Case {
        std::uint32_t alpha;
        std::uint32_t expect8888;
        std::uint32_t expect888;
    };
    const Case cases[] = {
        {8, 0xFF000000u, 0xFF000000u},   // left unchanged
        {9, 0xFF070000u, 0xFF070000u},   // blended: (200 × 9) >> 8 = 7
        {239, 0xFFBA0000u, 0xFFBA0000u}, // blended: (200 × 239) >> 8 = 186
        {240, 0xFFC80000u, 0xFFC80000u}, // overwritten
        {255, 0xFFC80000u, 0xFFC80000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        const std::uint32_t texel = (c.alpha << 24) | 0x00C80000u;
        EXPECT_EQ(TexturedPixel32(k8888 + 24, texel, 0xFF000000u), c.expect8888);
        EXPECT_EQ(TexturedPixel32(k888 + 24, texel, 0xFF000000u), c.expect888);
    }
    // Alpha 8 leaves even a transparent destination alone; 240 writes alpha 255.
    EXPECT_EQ(TexturedPixel32(k8888 + 24, 0x08FFFFFFu, 0x00123456u), 0x00123456u);
    EXPECT_EQ(TexturedPixel32(k8888 + 24, 0xF0FFFFFFu, 0x00123456u), 0xFFFFFFFFu);
}

TEST_F(SWTri32, ModulatedOpaqueTextureThresholds) {
    // Offset 18: sa = 255 ⊗ K.a.
    EXPECT_EQ(TexturedPixel32(k8888 + 18, 0xFF808080u, 0xFF000000u, Argb(0xFFFFFFFF)), 0xFF7F7F7Fu); // sa 254
    EXPECT_EQ(TexturedPixel32(k8888 + 18, 0xFF808080u, 0xFF000000u, Argb(0xF1FFFFFF)), 0xFF7F7F7Fu); // sa 240
    // K.a 240 gives sa 239: blended, (127 × 239) >> 8 = 118.
    EXPECT_EQ(TexturedPixel32(k8888 + 18, 0xFF808080u, 0xFF000000u, Argb(0xF0FFFFFF)), 0xFF767676u);
    // The opaque members (16, 17) ignore the texel alpha altogether.
    EXPECT_EQ(TexturedPixel32(k888 + 16, 0x00FFFFFFu, 0xFF000000u), 0xFFFFFFFFu);
}

TEST_F(SWTri32, StraightBlendFamilies) {
    // Source alpha 100, red 200.
    // 0x8888 over alpha 0: l = 100, red ((200 × 100) >> 8) × 256 ÷ 100 = 199, alpha 99.
    EXPECT_EQ(TexturedPixel32(k8888 + 24, 0x64C80000u, 0x00000000u), 0x63C70000u);
    // Over an opaque destination the result is opaque: red (78 × 256) ÷ 256 = 78.
    EXPECT_EQ(TexturedPixel32(k8888 + 24, 0x64C80000u, 0xFF000000u), 0xFF4E0000u);
    // Over half-covered red 100: l = 256 - ((128 × 156) >> 8) = 178,
    // red = ((100 × 128 >> 8) × 156 + 78 × 256) ÷ 178 = 156, alpha 177.
    EXPECT_EQ(TexturedPixel32(k8888 + 24, 0x64C80000u, 0x80640000u), 0xB19C0000u);
    // 0x888: 78 + ((100 × 155) >> 8) = 138, alpha always 255.
    EXPECT_EQ(TexturedPixel32(k888 + 24, 0x64C80000u, 0x00640000u), 0xFF8A0000u);
    // Both alphas 0: l = 0 leaves the pixel.
    EXPECT_EQ(TexturedPixel32(k8888 + 18, 0xFFFFFFFFu, 0x00123456u, Argb(0x00FFFFFF)), 0x00123456u);
    // 0x888 with K.a = 0 still rewrites the pixel, one step darker: (D.c × 255) >> 8.
    EXPECT_EQ(TexturedPixel32(k888 + 18, 0xFFFFFFFFu, 0x00FF8001u, Argb(0x00FFFFFF)), 0xFFFE7F00u);
}

TEST_F(SWTri32, VertexColourAndModulationFactors) {
    // Offset 28 (alpha, vertex colours): c = S ⊗ int(V), sa = S.a ⊗ int(V.a).
    // Texel 0xFF80C0FF × V 0x80FF8040: red 128, green 96, blue 63; sa 127 over black.
    EXPECT_EQ(TexturedPixel32(k888 + 28, 0xFF80C0FFu, 0xFF000000u, {}, 0x80FF8040u), 0xFF3F2F1Fu);
    // Offset 30 (both): F.c = (K.c × V.c) >> 24 with V in 8.16, K = 0x80808080, V all 255:
    // F = 127, c = 0xFF ⊗ 127 = 126, sa = 255 ⊗ 127 = 126 → straight blend: (126 × 126) >> 8 = 62.
    EXPECT_EQ(TexturedPixel32(k888 + 30, 0xFFFFFFFFu, 0xFF000000u, Argb(0x80808080), 0xFFFFFFFFu),
              0xFF3E3E3Eu);
    // Offset 20 (no texture alpha, vertex colours): base alpha 255, sa = 255 ⊗ int(V.a).
    EXPECT_EQ(TexturedPixel32(k888 + 20, 0x00FFFFFFu, 0xFF000000u, {}, 0xF1FF0000u), 0xFFFE0000u);
}

TEST_F(SWTri32, NearestFetchNeitherWrapsNorClamps) {
    Texture tex(2, 2, 0);
    tex.At(0, 0) = 0xFF0000FFu;
    tex.At(1, 0) = 0xFF00FF00u;
    tex.At(0, 1) = 0xFFFF0000u;
    tex.At(1, 1) = 0xFFFFFFFFu;
    const std::uint32_t u0 = 0x8000, row0 = 0x8000;
    EXPECT_EQ(swtri::FetchNearest(tex.info, u0, row0), 0xFF0000FFu);
    // A column past the row end reads the next row.
    EXPECT_EQ(swtri::FetchNearest(tex.info, 2u << 16, row0), 0xFFFF0000u);
    // A row at the height reads 0, and so does a negative row.
    EXPECT_EQ(swtri::FetchNearest(tex.info, u0, 2u << 16), 0u);
    EXPECT_EQ(swtri::FetchNearest(tex.info, u0, static_cast<std::uint32_t>(-0x8000)), 0u);
    // A negative column is a column just below 65536: 0 unless the index still lands inside.
    EXPECT_EQ(swtri::FetchNearest(tex.info, static_cast<std::uint32_t>(-0x8000), row0), 0u);

    // Through the fillers: a row past the height draws black in the opaque member and leaves
    // the pixel in a member with texture alpha.
    Canvas32 canvas(2, 1, 0x00123456u);
    DrawOne(k888 + 16, canvas, 0, 0, &tex.info, {}, 0, 0, 0, 0, 0.5, 2.5);
    DrawOne(k888 + 24, canvas, 1, 0, &tex.info, {}, 0, 0, 0, 0, 0.5, 2.5);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(1, 0), 0x00123456u);
}

TEST_F(SWTri32, BilinearWeightsOverOpaqueWhite) {
    // An opaque white area: the coverage lies between 251 and 254 depending on the fractions,
    // and the colour is premultiplied by it.
    Texture tex(4, 4, 0xFFFFFFFFu);
    std::uint32_t lowest = 255, highest = 0;
    for (std::uint32_t fx = 0; fx < 0x10000; fx += 0x111) {
        for (std::uint32_t fy = 0; fy < 0x10000; fy += 0x0FD) {
            const std::uint32_t p = swtri::FetchBilinear(tex.info, 0x18000 + fx, 0x18000 + fy);
            const std::uint32_t alpha = p >> 24;
            lowest = std::min(lowest, alpha);
            highest = std::max(highest, alpha);
            ASSERT_LE((p >> 16) & 0xFF, alpha);
            ASSERT_EQ(p, swtri_ref::Bilinear(tex.info, 0x18000 + fx, 0x18000 + fy));
        }
    }
    EXPECT_GE(lowest, 251u);
    EXPECT_EQ(highest, 254u);
    // 251 is rare: fractions 0x5555 and 0x0303 give it.
    EXPECT_EQ(swtri::FetchBilinear(tex.info, 0x18000 + 0x5555, 0x18000 + 0x0303) >> 24, 251u);
    // Half way between four texels: four weights of 63.
    EXPECT_EQ(swtri::FetchBilinear(tex.info, 0x20000, 0x20000) >> 24, 252u);
}

TEST_F(SWTri32, BilinearTexelCentresOnPixelCentres) {
    // Every pixel centre maps to whole u', v': each texel lands on its own pixel with
    // coverage 254, so 255 becomes 253 and 0x80 becomes 0x7F.
    Texture tex(4, 4, 0xFFFFFFFFu);
    tex.At(1, 2) = 0xFF804020u;
    for (int group : {k8888, k888}) {
        SCOPED_TRACE(group);
        Canvas32 canvas(4, 4, 0xFF000000u);
        DrawQuad(group + 25, canvas, 0, 0, 4, 4, 0.5, 0.5, 4.5, 4.5, &tex.info);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(x * 10 + y);
                EXPECT_EQ(canvas.At(x, y), (x == 1 && y == 2) ? 0xFF7F3F1Fu : 0xFFFDFDFDu);
            }
        }
    }
}

TEST_F(SWTri32, BilinearEdgesFadeAndRunIntoTheNextRow) {
    Texture tex(2, 2, 0xFF000000u);
    tex.At(1, 0) = 0xFFFF0000u; // last texel of the first row: red
    tex.At(0, 1) = 0xFF0000FFu; // first texel of the second row: blue
    // Half way right of the last column of row 0: red and the next row's first texel, blue,
    // with weights 127 and 127.
    const std::uint32_t right = swtri::FetchBilinear(tex.info, 0x20000, 0x8000);
    EXPECT_EQ(right, 0xFE7E007Eu);
    // Half way below the last row: the missing row is transparent, so the edge fades.
    const std::uint32_t below = swtri::FetchBilinear(tex.info, 0x8000, 0x20000);
    EXPECT_EQ(below >> 24, 127u);
    // Before the left edge of the first row: the neighbour at index -1 reads 0.
    EXPECT_EQ(swtri::FetchBilinear(tex.info, 0, 0x8000) >> 24, 127u);
}

TEST_F(SWTri32, PremultipliedBlendFamilies) {
    // A texel of alpha 128, red 200, with its centre on the pixel centre: P.a = 127 and
    // P.r = (200 × 127) >> 8 = 99; sa = 127 < 240, so the premultiplied colour is blended.
    Texture tex(1, 1, 0x80C80000u);
    Canvas32 over8888(1, 1, 0xFF000000u);
    Canvas32 over888(1, 1, 0x00640000u);
    DrawOne(k8888 + 25, over8888, 0, 0, &tex.info, {}, 0, 0, 0, 0);
    DrawOne(k888 + 25, over888, 0, 0, &tex.info, {}, 0, 0, 0, 0);
    EXPECT_EQ(over8888.At(0, 0), 0xFF630000u);              // T = 99 × 256, l = 256
    EXPECT_EQ(over888.At(0, 0), 0xFF630000u + (50u << 16)); // 99 + ((100 × 128) >> 8)
    // With a colour factor the premultiplied colour is multiplied by F.a once more:
    // K = 0x80FFFFFF → c = ((99 × 255) >> 8) × 128 >> 8 = 49, sa = (127 × 128) >> 8 = 63.
    Canvas32 modulated(1, 1, 0xFF000000u);
    DrawOne(k888 + 27, modulated, 0, 0, &tex.info, Argb(0x80FFFFFF), 0, 0, 0, 0);
    EXPECT_EQ(modulated.At(0, 0), 0xFF310000u);
}

// Random triangles inside a small destination, every entry, compared byte for byte with the
// scalar reference.
void CompareWithReference(const std::vector<int>& groups, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](std::initializer_list<std::uint32_t> values) {
        return *(values.begin() + std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng));
    };
    auto byte = [&] { return std::uniform_int_distribution<std::uint32_t>(0, 255)(rng); };
    auto alphaByte = [&] { return rng() % 2 ? pick({0, 8, 9, 239, 240, 241, 255}) : byte(); };

    constexpr int kSize = 24;
    Texture tex(5, 4, 0);
    for (int group : groups) {
        const bool wide = group < 64;
        for (int offset = 0; offset < 32; ++offset) {
            const int index = group + offset;
            SCOPED_TRACE(index);
            for (int trial = 0; trial < 12; ++trial) {
                for (std::uint32_t& t : tex.texels)
                    t = (alphaByte() << 24) | (rng() & 0xFFFFFF);
                SWTri_FixedVertex v[3];
                for (SWTri_FixedVertex& x : v) {
                    x = WithTexel(Vtx(uniform(0, kSize - 1), uniform(0, kSize - 1)), uniform(-1, 6),
                                  uniform(-1, 5));
                    x = WithColor(x, (alphaByte() << 24) | (rng() & 0xFFFFFF));
                    x.r += static_cast<std::int32_t>(rng() & 0xFFFF); // fraction bits too
                    x.g += static_cast<std::int32_t>(rng() & 0xFFFF);
                }
                const SWTri_ColorARGB k{static_cast<std::int32_t>(alphaByte()),
                                        static_cast<std::int32_t>(byte()), static_cast<std::int32_t>(byte()),
                                        static_cast<std::int32_t>(byte())};
                std::vector<std::uint8_t> background(static_cast<std::size_t>(kSize) * kSize * 4);
                for (std::uint8_t& b : background)
                    b = static_cast<std::uint8_t>(rng());
                const std::uint32_t pitch = wide ? kSize * 4 : kSize * 2;
                std::vector<std::uint8_t> expected = background;
                std::vector<std::uint8_t> actual = background;
                swtri_ref::Fill(index, v, expected.data(), pitch, tex.info, k);
                const SWTri_PixelClip clip{0, 0, kSize, kSize};
                SWTri_DrawFuncs[index].load()(v, actual.data(), pitch, &tex.info, &k, &clip);
                ASSERT_EQ(actual, expected) << "trial " << trial;
            }
        }
    }
}

TEST_F(SWTri32, EveryEntryMatchesTheScalarReference) {
    CompareWithReference({0, 32, 64, 96}, 1234);
}

} // namespace
