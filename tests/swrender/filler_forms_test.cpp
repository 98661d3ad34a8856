// Every vector form of the span fillers against the scalar form, pixel for pixel: random
// triangles (stretched, shrunk, mirrored, turned, partly outside the texture and the clip)
// through every table entry of every pixel format, onto destinations whose pitch is not a
// multiple of the pixel size.
#include "swrender/filler_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(SWTriForms, EveryEntryOfEveryFormDrawsWhatTheScalarFormDraws) {
    std::mt19937 rng(34);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (SWTri_Form form : SWTri_AllForms) {
        if (form == SWTri_Form::Scalar || SWTri_FillerFor(form, 0) == nullptr) continue;
        SCOPED_TRACE(SWTri_FormName(form));
        for (int index = 0; index < SWTri_DrawFuncCount; ++index) {
            const SWTri_DrawFunc scalar = SWTri_FillerFor(SWTri_Form::Scalar, index);
            const SWTri_DrawFunc vector = SWTri_FillerFor(form, index);
            ASSERT_NE(vector, nullptr);
            for (int trial = 0; trial < 12; ++trial) {
                const int tw = between(1, 40), th = between(1, 30);
                std::vector<std::uint32_t> texels(static_cast<std::size_t>(tw) * th);
                for (std::uint32_t& t : texels)
                    t = static_cast<std::uint32_t>(rng());
                const SWTri_TextureInfo texture{texels.data(), static_cast<std::uint32_t>(tw),
                                                static_cast<std::uint32_t>(tw * th)};
                const int width = between(1, 70), height = between(1, 50);
                const std::uint32_t pitch = static_cast<std::uint32_t>(width * 4 + between(0, 7));
                std::vector<std::uint8_t> expected(static_cast<std::size_t>(pitch) * height);
                for (std::uint8_t& b : expected)
                    b = static_cast<std::uint8_t>(rng());
                std::vector<std::uint8_t> actual = expected;
                SWTri_FixedVertex v[3];
                // Texel rows (one v for the whole triangle), a texture laid on the target
                // (magnified or shrunk, possibly mirrored: the vector fetches' fast paths) or
                // unrelated corners.
                const int layout = between(0, 2);
                const std::int32_t rowV = between(-2 * 65536, (th + 2) * 65536);
                const double su = between(-96, 96) / 64.0, sv = between(-96, 96) / 64.0;
                const double u0 = between(-2, tw), v0 = between(-2, th);
                for (SWTri_FixedVertex& c : v) {
                    c.x = between(-10 * 65536, (width + 10) * 65536);
                    c.y = between(-10 * 65536, (height + 10) * 65536);
                    c.u = between(-4 * 65536, (tw + 4) * 65536);
                    c.v = layout == 0 ? rowV : between(-4 * 65536, (th + 4) * 65536);
                    if (layout == 1) {
                        c.u = static_cast<std::int32_t>((u0 + su * c.x / 65536.0) * 65536.0);
                        c.v = static_cast<std::int32_t>((v0 + sv * c.y / 65536.0) * 65536.0);
                    }
                    c.a = between(0, 255 << 16);
                    c.r = between(0, 255 << 16);
                    c.g = between(0, 255 << 16);
                    c.b = between(0, 255 << 16);
                }
                const SWTri_ColorARGB colour{between(0, 255), between(0, 255), between(0, 255),
                                             between(0, 255)};
                const SWTri_PixelClip clip{between(0, width / 2), between(0, height / 2),
                                           between(width / 2, width), between(height / 2, height)};
                scalar(v, expected.data(), pitch, &texture, &colour, &clip);
                vector(v, actual.data(), pitch, &texture, &colour, &clip);
                ASSERT_EQ(actual, expected) << "entry " << index << ", trial " << trial;
            }
        }
    }
}

TEST(SWTriForms, InitInstallsTheFastestForm) {
    SWTri_InitDrawFuncs();
    for (int index = 0; index < SWTri_DrawFuncCount; ++index)
        EXPECT_EQ(SWTri_DrawFuncs[index].load(), SWTri_FillerFor(SWTri_FastestForm(), index)) << index;
}

} // namespace
