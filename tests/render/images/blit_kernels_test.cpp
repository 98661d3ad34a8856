// The vector forms of the blit kernels give exactly what the scalar reference gives, pixel for
// pixel, on every form this processor runs: sources with every alpha value and runs of every
// length (past the 255 cap too), odd widths, unaligned starts, row pitches wider than the
// blit, 256-colour sources, coloured and additive blits. Nothing outside the blitted
// rectangle may change.
#include "render/images/blit_kernels.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kit::BlitJob;
using Kit::BlitPath;
using Kit::Color;
using Kit::MemoryImage;

// Pixels in runs of alpha 0, alpha 255 and mixed alpha (every value 0..255 possible inside a
// mixed run, so 0 and 255 also turn up alone), of lengths from 1 to 300; the first row is a
// ramp through all 256 alpha values. Colours are random, with 0 and 255 channels frequent.
std::vector<std::uint32_t> SourcePixels(std::mt19937& random, int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    auto channel = [&] {
        const std::uint32_t r = random() % 8;
        return r == 0 ? 0u : r == 1 ? 255u : random() & 0xFF;
    };
    auto rgb = [&] { return channel() << 16 | channel() << 8 | channel(); };
    for (int x = 0; x < w; ++x)
        p[x] = static_cast<std::uint32_t>(x * 7 + 3) % 256 << 24 | rgb();
    std::size_t i = w;
    while (i < p.size()) {
        const int kind = static_cast<int>(random() % 3);
        const std::uint32_t lengths[] = {1, 2, 3, 5, 8, 15, 16, 17, 31, 64, 255, 256, 300};
        const std::size_t length = random() % 2 == 0 ? random() % 20 + 1 : lengths[random() % 13];
        for (std::size_t j = 0; j < length && i < p.size(); ++j, ++i) {
            const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() & 0xFF;
            p[i] = a << 24 | rgb();
        }
    }
    return p;
}

struct Shape {
    int srcW, srcH;       // source image (its width is the source pitch)
    int sx, sy, w, h;     // blitted rectangle of the source
    int dstPitch, dx, dy; // destination rows and where the rectangle lands
};

class BlitKernelsTest : public ::testing::Test {
protected:
    void SetUp() override { Kit::FillSaturationTable(mTable); }

    // Blits with the reference and with every vector form onto copies of one random
    // destination and compares the whole destination, margins included.
    // The destination is random, or given (sized for the shape).
    void Compare(MemoryImage& source, const Shape& s, int kernel, const Color& color, bool srcHasAlpha,
                 std::mt19937& random, const std::vector<std::uint32_t>* given = nullptr) {
        const int dstH = s.dy + s.h + 1;
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(s.dstPitch) * dstH);
        for (auto& p : dst)
            p = random();
        if (given != nullptr) dst = *given;
        const std::size_t offset = static_cast<std::size_t>(s.sy) * s.srcW + s.sx;
        BlitJob job;
        if (source.mPalette) {
            job.palette = source.mPalette.get();
            job.indices = source.mPaletteIndices.get() + offset;
        } else {
            job.src = source.GetBits() + offset;
        }
        job.srcPitch = s.srcW;
        job.runs = source.GetRLAlphaData() + offset;
        job.dstPitch = s.dstPitch;
        job.width = s.w;
        job.height = s.h;
        job.color = color;
        job.white = color.mRed == 255 && color.mGreen == 255 && color.mBlue == 255 && color.mAlpha == 255;
        job.saturation = mTable;
        job.srcHasAlpha = srcHasAlpha;
        auto run = [&](const Kit::BlitKernels& k, std::vector<std::uint32_t>& out) {
            job.dst = out.data() + static_cast<std::size_t>(s.dy) * s.dstPitch + s.dx;
            (kernel == 0 ? k.normalOpaque : kernel == 1 ? k.normal : k.additive)(job);
        };
        std::vector<std::uint32_t> reference = dst;
        run(*Kit::BlitKernelsFor(BlitPath::Scalar), reference);
        for (BlitPath path : Kit::kAllBlitPaths) {
            const Kit::BlitKernels* kernels = Kit::BlitKernelsFor(path);
            if (path == BlitPath::Scalar || kernels == nullptr) continue;
            std::vector<std::uint32_t> fast = dst;
            run(*kernels, fast);
            ++mCompared;
            if (fast == reference) continue;
            std::size_t i = 0;
            while (fast[i] == reference[i])
                ++i;
            std::ostringstream where;
            where << std::hex << "first difference at x " << std::dec << i % s.dstPitch << " y "
                  << i / s.dstPitch << std::hex << ": " << fast[i] << " instead of " << reference[i]
                  << " (destination was " << dst[i] << ")";
            ADD_FAILURE() << Kit::BlitPathName(path) << " kernel " << kernel << " colour " << color.mRed
                          << "," << color.mGreen << "," << color.mBlue << "," << color.mAlpha
                          << " srcHasAlpha " << srcHasAlpha << (source.mPalette ? " 256-colour" : "")
                          << " rect " << s.sx << "," << s.sy << " " << s.w << "x" << s.h << " pitch "
                          << s.srcW << "/" << s.dstPitch << "; " << where.str();
        }
    }

    // Every kernel with every colour and alpha flag that applies to it.
    void CompareAll(MemoryImage& source, const Shape& s, std::mt19937& random) {
        const Color colours[] = {Color(255, 255, 255, 255), Color(255, 128, 0, 255),
                                 Color(17, 200, 255, 90),   Color(128, 128, 128, 255),
                                 Color(255, 255, 255, 254), Color(40, 50, 60, 0)};
        Compare(source, s, 0, colours[0], true, random);
        for (const Color& c : colours) {
            Compare(source, s, 1, c, true, random);
            for (bool hasAlpha : {false, true})
                Compare(source, s, 2, c, hasAlpha, random);
        }
    }

    std::uint8_t mTable[512];
    int mCompared = 0;
};

// A source image of the given size in 32-bit form, or in 256-colour form whose colour
// table holds every alpha value.
void MakeSource(MemoryImage& image, std::mt19937& random, int w, int h, bool palette) {
    std::vector<std::uint32_t> pixels = SourcePixels(random, w, h);
    if (palette) {
        std::uint32_t table[256];
        for (std::uint32_t i = 0; i < 256; ++i)
            table[i] = i << 24 | (random() & 0xFFFFFF);
        // Runs of alpha 0 and 255 stay; mixed pixels take any entry.
        for (auto& p : pixels)
            p = table[p >> 24 == 0 ? 0 : p >> 24 == 255 ? 255 : random() & 0xFF];
    }
    image.SetBits(pixels.data(), w, h, false);
    if (palette) {
        ASSERT_TRUE(image.Palletize());
    }
}

TEST_F(BlitKernelsTest, EveryWidthAndStartMatchesTheReference) {
    std::mt19937 random(11);
    for (bool palette : {false, true}) {
        MemoryImage source;
        MakeSource(source, random, 83, 7, palette);
        for (int w = 1; w <= 70; ++w) {
            const int sx = static_cast<int>(random() % (83 - w + 1));
            const int dx = static_cast<int>(random() % 5);
            const Shape s{
                83, 7, sx, static_cast<int>(random() % 3), w, 4, w + dx + static_cast<int>(random() % 9),
                dx, 1};
            CompareAll(source, s, random);
        }
    }
}

TEST_F(BlitKernelsTest, WideRowsWithLongRunsMatchTheReference) {
    std::mt19937 random(12);
    for (bool palette : {false, true}) {
        MemoryImage source;
        MakeSource(source, random, 701, 9, palette);
        CompareAll(source, Shape{701, 9, 0, 0, 701, 9, 701, 0, 0}, random);
        CompareAll(source, Shape{701, 9, 3, 1, 650, 7, 777, 5, 2}, random);
        CompareAll(source, Shape{701, 9, 300, 2, 333, 5, 340, 1, 0}, random);
    }
}

TEST_F(BlitKernelsTest, UniformSourcesMatchTheReference) {
    // Whole images of one alpha class: nothing but copying, skipping or composing.
    std::mt19937 random(13);
    for (std::uint32_t alpha : {0u, 1u, 128u, 254u, 255u}) {
        std::vector<std::uint32_t> pixels(97 * 5);
        for (auto& p : pixels)
            p = alpha << 24 | (random() & 0xFFFFFF);
        MemoryImage source;
        source.SetBits(pixels.data(), 97, 5, false);
        CompareAll(source, Shape{97, 5, 0, 0, 97, 5, 97, 0, 0}, random);
        CompareAll(source, Shape{97, 5, 1, 1, 93, 3, 101, 3, 1}, random);
    }
}

TEST_F(BlitKernelsTest, EverySourceAndDestinationAlphaPairMatchesTheReference) {
    // The over-composition divides by the composed alpha: source alpha runs along the rows,
    // destination alpha down the columns, so every pair meets, white and coloured (the
    // colour's alpha scaling the source's).
    std::mt19937 random(15);
    std::vector<std::uint32_t> pixels(256 * 256);
    std::vector<std::uint32_t> destination(256 * 257);
    for (std::uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i & 0xFF) << 24 | (random() & 0xFFFFFF);
    for (std::uint32_t i = 0; i < destination.size(); ++i)
        destination[i] = (i / 256 & 0xFF) << 24 | (random() & 0xFFFFFF);
    MemoryImage source;
    source.SetBits(pixels.data(), 256, 256, false);
    for (const Color& c : {Color(255, 255, 255, 255), Color(200, 90, 255, 255), Color(255, 255, 255, 77)})
        Compare(source, Shape{256, 256, 0, 0, 256, 256, 256, 0, 0}, 1, c, true, random, &destination);
}

TEST_F(BlitKernelsTest, TheVectorFormsRanWhereTheProcessorHasThem) {
    // On x86-64 at least the SSE2 form runs; each comparison above then counted.
    std::mt19937 random(14);
    MemoryImage source;
    MakeSource(source, random, 9, 2, false);
    CompareAll(source, Shape{9, 2, 0, 0, 9, 2, 9, 0, 0}, random);
#if defined(__x86_64__)
    EXPECT_NE(Kit::BlitKernelsFor(BlitPath::Sse2), nullptr);
    EXPECT_GT(mCompared, 0);
#endif
    EXPECT_NE(Kit::BlitKernelsFor(Kit::FastestBlitPath()), nullptr);
}

} // namespace
