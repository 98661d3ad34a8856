// The memory image's own machinery: pixel forms, the guard word, committing flags, the
// 256-colour form, native data, run-length tables, purging and rebuilding, deep copies and
// registration with the application.
#include "render/images/memory_image.h"

#include "render/graphics/native_display.h"
#include "render/images/image_host.h"

#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Kit::MemoryImage;

// A host that records registrations and can pretend to be a 3D display with textures.
class TestHost final : public Kit::ImageHost {
public:
    TestHost() {
        Kit::FillSaturationTable(mTable);
        Kit::SetArgb8888Format(mDisplay);
    }
    void AddMemoryImage(MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(MemoryImage* image) override {
        mImages.erase(image);
        ReleaseImageTexture(image);
    }
    const std::uint8_t* GetSaturationTable() const override { return mTable; }
    const Kit::NativeDisplay* GetNativeDisplay() const override { return &mDisplay; }
    bool Is3DAccelerated() const override { return m3D; }
    bool ReadBackTexture(MemoryImage* image, std::uint32_t* bits) override {
        auto it = mTextures.find(image);
        if (it == mTextures.end() || it->second.changeCount != image->mChangeCount) return false;
        std::copy(it->second.pixels.begin(), it->second.pixels.end(), bits);
        return true;
    }
    void ReleaseImageTexture(MemoryImage* image) override {
        mTextures.erase(image);
        image->mTextureData = nullptr;
        ++mReleased;
    }
    // Makes a "texture" from the image's current pixels.
    void MakeTexture(MemoryImage& image) {
        const std::uint32_t* bits = image.GetBits();
        mTextures[&image] = {std::vector<std::uint32_t>(bits, bits + image.mWidth * image.mHeight),
                             image.mChangeCount};
        image.mTextureData = reinterpret_cast<Kit::TextureData*>(&mTextures[&image]);
    }

    struct Texture {
        std::vector<std::uint32_t> pixels;
        std::int32_t changeCount;
    };
    std::uint8_t mTable[512];
    Kit::NativeDisplay mDisplay;
    bool m3D = false;
    std::set<MemoryImage*> mImages;
    std::map<MemoryImage*, Texture> mTextures;
    int mReleased = 0;
};

std::vector<std::uint32_t> Pixels(MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    return {bits, bits + image.mWidth * image.mHeight};
}

void Fill(MemoryImage& image, int w, int h, const std::vector<std::uint32_t>& pixels) {
    image.SetBits(pixels.data(), w, h, false);
}

TEST(MemoryImage, NewImageIsEmptyWithGuardWord) {
    TestHost host;
    MemoryImage image(&host);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    const std::uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], MemoryImage::kGuardWord);
}

TEST(MemoryImage, CreateBuildsZeroPixelsOnDemand) {
    TestHost host;
    MemoryImage image(&host);
    image.Create(4, 3);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    const std::uint32_t* bits = image.GetBits();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bits[i], 0u);
    EXPECT_EQ(bits[12], MemoryImage::kGuardWord);
}

// The last line of defence behind every reader: a size no image may have makes the image empty
// with one log line, rather than ask for gigabytes when its pixels are built.
TEST(MemoryImage, CreateRefusesASizeNoImageMayHave) {
    TestHost host;
    const struct {
        int width, height;
        bool refused;
    } cases[] = {
        {208, 50'331'648, true}, {100'000, 100'000, true}, {16'385, 1, true},      {8'192, 4'097, true},
        {8'192, 4'096, false},   {1, 16'384, false},       {0, 50'000'000, false}, {-3, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        data_test::DataLogCapture log;
        MemoryImage image(&host);
        image.Create(c.width, c.height);
        EXPECT_EQ(image.mWidth, c.refused ? 0 : c.width);
        EXPECT_EQ(image.mHeight, c.refused ? 0 : c.height);
        EXPECT_EQ(log.Lines().size(), c.refused ? 1u : 0u) << testing::PrintToString(log.Lines());
        if (c.refused) {
            const std::uint32_t* bits = image.GetBits();
            ASSERT_NE(bits, nullptr);
            EXPECT_EQ(bits[0], MemoryImage::kGuardWord);
        }
    }
}

TEST(MemoryImage, SetBitsAndCommit) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 2, 2, {0xFF000000u, 0xFF112233u, 0xFF445566u, 0xFFFFFFFFu});
    EXPECT_EQ(image.GetBits()[4], MemoryImage::kGuardWord);
    EXPECT_TRUE(image.mBitsDirty);
    image.CommitBits();
    // Pixels are not examined: both flags are set even for an opaque image.
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_FALSE(image.mBitsDirty);
    const std::int32_t changes = image.mChangeCount;
    image.SetBits(image.GetBits(), 2, 2, true);
    EXPECT_EQ(image.mChangeCount, changes);
    // Forced flags survive a commit.
    image.SetImageMode(false, false);
    image.BitsChanged();
    image.CommitBits();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, SetBitsOnPurgedImageOfSameSizeGetsNewPixels) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 2, 1, {1, 2});
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);
    const std::uint32_t again[] = {3, 4};
    image.SetBits(again, 2, 1, false);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(image.GetBits()[2], MemoryImage::kGuardWord);
}

TEST(MemoryImage, PalletizeKeepsOrderOfFirstAppearance) {
    TestHost host;
    MemoryImage image(&host);
    const std::uint32_t a = 0xFF102030u, b = 0x80405060u, c = 0x00000000u;
    Fill(image, 4, 1, {a, b, a, c});
    ASSERT_TRUE(image.Palletize());
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_TRUE(image.mPaletteWanted);
    EXPECT_EQ(image.mPalette[0], a);
    EXPECT_EQ(image.mPalette[1], b);
    EXPECT_EQ(image.mPalette[2], c);
    // The rest of the table repeats entry 0, so CommitBits sees only the real colours.
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(image.mPalette[i], a);
    EXPECT_EQ(std::vector<int>(image.mPaletteIndices.get(), image.mPaletteIndices.get() + 4),
              (std::vector<int>{0, 1, 0, 2}));
    // Rebuilding the pixels ends the 256-colour form.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{a, b, a, c}));
    EXPECT_EQ(image.mPalette, nullptr);
}

TEST(MemoryImage, PalletizeLimit) {
    TestHost host;
    std::vector<std::uint32_t> pixels(256);
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 977);
    MemoryImage exact(&host);
    Fill(exact, 16, 16, pixels);
    EXPECT_TRUE(exact.Palletize());
    pixels.push_back(0x12345678u);
    MemoryImage over(&host);
    Fill(over, 257, 1, pixels);
    EXPECT_FALSE(over.Palletize());
    EXPECT_EQ(over.mPalette, nullptr);
    EXPECT_FALSE(over.mPaletteWanted);
    EXPECT_EQ(Pixels(over), pixels);
}

TEST(MemoryImage, CommitBitsOfThePaletteForm) {
    TestHost host;
    const struct {
        const char* name;
        std::vector<std::uint32_t> pixels;
        bool trans, alpha;
    } cases[] = {
        {"transparent and partial", {0xFF000000u, 0x00000000u, 0x80FFFFFFu}, true, true},
        {"all opaque", {0xFF000000u, 0xFF00FF00u, 0xFFFFFFFFu}, false, false},
        {"only partial", {0x10000000u, 0xFF00FF00u, 0xFF00FF00u}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage image(&host);
        Fill(image, 3, 1, c.pixels);
        ASSERT_TRUE(image.Palletize());
        image.BitsChanged();
        image.CommitBits();
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
    }
    // Nothing at all: transparent, no partial alpha.
    MemoryImage bare(&host);
    bare.mWidth = bare.mHeight = 2;
    bare.BitsChanged();
    bare.CommitBits();
    EXPECT_TRUE(bare.mHasTrans);
    EXPECT_FALSE(bare.mHasAlpha);
}

TEST(MemoryImage, AlphaRunLengths) {
    TestHost host;
    MemoryImage image(&host);
    // Row 0: opaque × 3, transparent × 2; row 1: partial, partial, opaque, opaque, transparent.
    Fill(image, 5, 2,
         {0xFF000000u, 0xFF111111u, 0xFF222222u, 0, 0x00FFFFFFu, 0x80000000u, 0x01000000u, 0xFF000000u,
          0xFF000000u, 0});
    const std::uint8_t* runs = image.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(runs, runs + 10), (std::vector<int>{3, 2, 1, 2, 1, 2, 1, 2, 1, 1}));
    // The same table from the 256-colour form.
    MemoryImage copy(image);
    copy.mRLAlpha.reset();
    ASSERT_TRUE(copy.Palletize());
    const std::uint8_t* again = copy.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(again, again + 10), std::vector<int>(runs, runs + 10));
    // Long runs are capped at 255; one-pixel-wide images are all 1s.
    MemoryImage wide(&host);
    Fill(wide, 300, 1, std::vector<std::uint32_t>(300, 0xFF000000u));
    const std::uint8_t* w = wide.GetRLAlphaData();
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(w[i], 255) << i;
    EXPECT_EQ(w[46], 254);
    EXPECT_EQ(w[299], 1);
    MemoryImage narrow(&host);
    Fill(narrow, 1, 3, {0xFF000000u, 0xFF000000u, 0});
    const std::uint8_t* n = narrow.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(n, n + 3), (std::vector<int>{1, 1, 1}));
}

TEST(MemoryImage, NativeDataAndAdditiveRuns) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 4, 1, {0x80FF0000u, 0xFF000000u, 0x00FFFFFFu, 0xFF0000FFu});
    const std::uint32_t* native = image.GetNativeAlphaData(&host.mDisplay);
    // Each channel × (alpha + 1) / 256; the alpha byte stays.
    EXPECT_EQ(native[0], 0x80800000u);
    EXPECT_EQ(native[1], 0xFF000000u);
    EXPECT_EQ(native[2], 0x00000000u);
    EXPECT_EQ(native[3], 0xFF0000FFu);
    const std::uint8_t* runs = image.GetRLAdditiveData(&host.mDisplay);
    // Non-black, black, black, non-black.
    EXPECT_EQ(std::vector<int>(runs, runs + 4), (std::vector<int>{1, 2, 1, 1}));
    // A 16-bit 5-6-5 display narrows each channel.
    Kit::NativeDisplay d565;
    d565.mRedMask = 0xF800;
    d565.mGreenMask = 0x07E0;
    d565.mBlueMask = 0x001F;
    d565.mRedBits = 5;
    d565.mGreenBits = 6;
    d565.mBlueBits = 5;
    d565.mRedShift = 11;
    d565.mGreenShift = 5;
    MemoryImage opaque(&host);
    Fill(opaque, 1, 1, {0xFFFFFFFFu});
    EXPECT_EQ(opaque.GetNativeAlphaData(&d565)[0], 0xFF00FFFFu);
    // Changing the pixels drops every cache.
    image.BitsChanged();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
}

TEST(MemoryImage, PurgeOnSoftwareDisplayRoundTripsThroughNativeData) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 3, 1, {0xFF123456u, 0x80FF0000u, 0x00000000u});
    image.PurgeBits();
    EXPECT_TRUE(image.mPurgeWanted);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlpha, nullptr);
    // Opaque pixels come back exactly; partial alpha loses low bits (128 × 256 / 129 = 254).
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF123456u, 0x80FE0000u, 0}));
    EXPECT_NE(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.GetBits()[3], MemoryImage::kGuardWord);
    // ReInit purges again.
    image.ReInit();
    EXPECT_EQ(image.mBits, nullptr);
    image.DeleteSWBuffers();
    EXPECT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
}

TEST(MemoryImage, PurgeOn3DDisplayNeedsTheTexture) {
    TestHost host;
    host.m3D = true;
    MemoryImage image(&host);
    Fill(image, 2, 1, {0xFF0000FFu, 0x7F00FF00u});
    image.PurgeBits();
    EXPECT_NE(image.mBits, nullptr) << "without a texture the pixels are the only copy";
    host.MakeTexture(image);
    image.PurgeBits();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF0000FFu, 0x7F00FF00u}));
    // A texture that no longer matches the change count reads back as zeros.
    image.PurgeBits();
    image.BitsChanged();
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0, 0}));
    image.Delete3DBuffers();
    EXPECT_EQ(image.mTextureData, nullptr);
}

TEST(MemoryImage, PurgeWithTextureDropsTableAndItsNativeData) {
    TestHost host;
    host.m3D = true;
    MemoryImage image(&host);
    Fill(image, 20, 20, std::vector<std::uint32_t>(400, 0xFF00FF00u));
    ASSERT_TRUE(image.Palletize());
    (void)image.GetNativeAlphaData(&host.mDisplay); // 256 entries beside the table
    host.MakeTexture(image);                        // builds pixels, ends the 256-colour form
    ASSERT_TRUE(image.Palletize());
    host.MakeTexture(image);
    image.mBits.reset();
    (void)image.GetNativeAlphaData(&host.mDisplay);
    image.PurgeBits();
    // Table and its parallel native data are gone; the pixels come from the texture only.
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(400, 0xFF00FF00u));
    // ReInit palletizes again and purges again: on a 3D display with a texture that leaves the
    // texture as the only form.
    image.ReInit();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(400, 0xFF00FF00u));
}

TEST(MemoryImage, DeepCopies) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 2, 2, {1, 2, 3, 4});
    image.mNumCols = 2;
    image.mFilePath = "a.png";
    (void)image.GetRLAlphaData();
    MemoryImage copy(image);
    EXPECT_EQ(host.mImages.count(&copy), 1u);
    EXPECT_NE(copy.mBits.get(), image.mBits.get());
    EXPECT_EQ(Pixels(copy), Pixels(image));
    EXPECT_EQ(copy.GetBits()[4], MemoryImage::kGuardWord);
    EXPECT_NE(copy.mRLAlpha, nullptr);
    EXPECT_EQ(copy.mNumCols, 2);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_EQ(copy.mTextureData, nullptr);
    copy.GetBits()[0] = 99;
    EXPECT_EQ(image.GetBits()[0], 1u);

    // An image living only as native data: the copy gets pixels, the original stays purged.
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);
    MemoryImage fromNative(image);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(fromNative.mBits, nullptr);
    EXPECT_EQ(Pixels(fromNative), (std::vector<std::uint32_t>{0, 0, 0, 0})); // alpha 0 pixels come back black
    EXPECT_NE(fromNative.mNativeAlpha, nullptr);

    // The 256-colour form is copied as it is.
    MemoryImage pal(&host);
    Fill(pal, 2, 1, {0xFF0000FFu, 0xFF00FF00u});
    ASSERT_TRUE(pal.Palletize());
    MemoryImage palCopy(pal);
    EXPECT_EQ(palCopy.mBits, nullptr);
    EXPECT_EQ(Pixels(palCopy), (std::vector<std::uint32_t>{0xFF0000FFu, 0xFF00FF00u}));
}

TEST(MemoryImage, RegistersWithItsHost) {
    TestHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.mImages.count(&image), 1u);
        EXPECT_EQ(image.GetApp(), &host);
    }
    EXPECT_TRUE(host.mImages.empty());
    EXPECT_EQ(host.mReleased, 1);
    // Without an installed host, images use the built-in one.
    MemoryImage loose;
    EXPECT_EQ(loose.GetApp(), Kit::GetImageHost());
    Kit::SetImageHost(&host);
    MemoryImage bound;
    EXPECT_EQ(bound.GetApp(), &host);
    Kit::SetImageHost(nullptr);
}

TEST(MemoryImage, ClearAndCreateOverPaletteForm) {
    TestHost host;
    MemoryImage image(&host);
    Fill(image, 2, 2, {1, 2, 3, 4});
    image.Clear();
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    Fill(image, 2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    ASSERT_TRUE(image.Palletize());
    // A new size must not be rebuilt from the old table.
    image.Create(5, 5);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(25, 0));
    EXPECT_EQ(image.GetBits()[25], MemoryImage::kGuardWord);

    // Cleared in its palette form: every pixel zero, the table gone.
    Fill(image, 2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    ASSERT_TRUE(image.Palletize());
    image.Clear();
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

TEST(MemoryImage, ClearingAFreshImageMakesNoPixelsUntilTheyAreAskedFor) {
    TestHost host;
    MemoryImage image(&host);
    image.Create(3, 2);
    image.Clear();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(image.GetBits()[6], MemoryImage::kGuardWord);
}

} // namespace
