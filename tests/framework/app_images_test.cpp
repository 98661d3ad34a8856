// The application as the host of memory images: the set of live images, the saturation table
// and pixel format they read, and the texture pieces the 3D display keeps for them, which must
// go when an image dies and come back as pixels when an image dropped its own.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "platform/device3d.h"
#include "platform/frame_sink.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit_test::DisplayApp;

class AppImagesTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        platform::GetHeadlessFrameSink().Reset();
    }
    void TearDown() override {
        platform::Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
        HeadlessAppTest::TearDown();
    }

    // A 2 x 2 image of four distinct opaque colours.
    static std::unique_ptr<Kit::MemoryImage> MakeImage() {
        auto image = std::make_unique<Kit::MemoryImage>();
        const std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        image->SetBits(pixels, 2, 2, true);
        return image;
    }
    // Draws the image onto the 3D screen, which cuts it into texture pieces.
    static void DrawOnScreen(DisplayApp& app, Kit::MemoryImage& image) {
        Kit::Graphics g(app.mDDInterface->GetScreenImage());
        g.DrawImage(&image, 10, 10);
    }
    static const std::set<Kit::MemoryImage*>& Registry(DisplayApp& app) {
        return app.mDDInterface->GetD3DInterface()->GetTextureRegistry();
    }
};

TEST_F(AppImagesTest, TheApplicationIsTheHostOfImagesMadeWhileItLives) {
    Kit::ImageHost* builtIn = Kit::GetImageHost();
    std::unique_ptr<Kit::MemoryImage> survivor;
    {
        DisplayApp app(false);
        EXPECT_EQ(Kit::GetImageHost(), &app);
        const std::uint8_t* table = app.GetSaturationTable();
        EXPECT_EQ(table[0], 0);
        EXPECT_EQ(table[200], 200);
        EXPECT_EQ(table[255], 255);
        EXPECT_EQ(table[256], 255);
        EXPECT_EQ(table[511], 255);
        // Before the display reads its format, images work in 32-bit ARGB.
        EXPECT_EQ(app.GetNativeDisplay()->mRGBBits, 32);
        EXPECT_EQ(app.GetNativeDisplay()->mRedMask, 0xFF0000);

        auto image = MakeImage();
        EXPECT_EQ(image->GetApp(), &app);
        EXPECT_EQ(app.GetMemoryImages().count(image.get()), 1u);
        app.Init();
        EXPECT_EQ(app.GetNativeDisplay(), app.mDDInterface.get());
        // The display's own screen image registers too.
        EXPECT_EQ(app.GetMemoryImages().count(app.mDDInterface->GetScreenImage()), 1u);
        Kit::MemoryImage* raw = image.get();
        image.reset();
        EXPECT_EQ(app.GetMemoryImages().count(raw), 0u);

        survivor = MakeImage();
    }
    // An image that outlives the application goes back to the built-in host and can still be
    // used and destroyed.
    EXPECT_EQ(Kit::GetImageHost(), builtIn);
    EXPECT_EQ(survivor->GetApp(), builtIn);
    survivor->PurgeBits();
    EXPECT_EQ(survivor->GetBits()[3], 0xFFFFFFFFu);
    survivor.reset();
}

// What runs after an image on the 3D screen died: each walks or rebuilds the texture registry.
struct AfterDeath {
    const char* name;
    void (*step)(DisplayApp& app);
};

class DeadImageTest : public AppImagesTest, public ::testing::WithParamInterface<AfterDeath> {};

// An image drawn on the 3D screen and destroyed leaves nothing in the texture registry, so
// whatever walks the registry next finds no dead image.
TEST_P(DeadImageTest, LeavesNoTextureBehind) {
    DisplayApp app(true);
    app.mWindowedMode = false;
    app.Init();
    ASSERT_TRUE(app.Is3DAccelerated());
    auto kept = MakeImage();
    auto doomed = MakeImage();
    DrawOnScreen(app, *kept);
    DrawOnScreen(app, *doomed);
    ASSERT_NE(doomed->mTextureData, nullptr);
    EXPECT_EQ(Registry(app).size(), 2u);
    Kit::MemoryImage* dead = doomed.get();
    doomed.reset();
    EXPECT_EQ(Registry(app).count(dead), 0u);
    EXPECT_EQ(Registry(app).size(), 1u);
    GetParam().step(app);
    EXPECT_EQ(Registry(app).count(dead), 0u);
    kept.reset();
    EXPECT_TRUE(Registry(app).empty());
}

INSTANTIATE_TEST_SUITE_P(
    AppImages, DeadImageTest,
    ::testing::Values(AfterDeath{"DisplayCleanup", [](DisplayApp& app) { app.mDDInterface->Cleanup(); }},
                      AfterDeath{"Redraw",
                                 [](DisplayApp& app) {
                                     app.mTree->MarkAllDirty();
                                     EXPECT_TRUE(app.DrawDirty());
                                 }},
                      AfterDeath{"ThreeDOff",
                                 [](DisplayApp& app) {
                                     app.Set3DMode(false, true);
                                     EXPECT_FALSE(app.Is3DAccelerated());
                                     EXPECT_TRUE(app.mDDInterface->IsInitialized());
                                 }},
                      AfterDeath{"ScreenModeChange", [](DisplayApp& app) { app.SwitchScreenMode(true); }}),
    [](const ::testing::TestParamInfo<AfterDeath>& info) { return std::string(info.param.name); });

TEST_F(AppImagesTest, PurgedImagesReadTheirPixelsBackFromTheTexture) {
    DisplayApp app(true);
    app.Init();
    auto image = MakeImage();
    DrawOnScreen(app, *image);
    ASSERT_NE(image->mTextureData, nullptr);
    image->PurgeBits();
    ASSERT_EQ(image->mBits, nullptr);
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFFFF0000u);
    EXPECT_EQ(image->GetBits()[1], 0xFF00FF00u);
    EXPECT_EQ(image->GetBits()[2], 0xFF0000FFu);
    EXPECT_EQ(image->GetBits()[3], 0xFFFFFFFFu);
    // Pieces made from older pixels are not read back.
    std::uint32_t bits[4] = {};
    EXPECT_TRUE(app.ReadBackTexture(image.get(), bits));
    image->BitsChanged();
    EXPECT_FALSE(app.ReadBackTexture(image.get(), bits));
}

// A lost device drops every image's texture pieces; an image that had only its texture keeps
// its pixels by reading them back first.
TEST_F(AppImagesTest, LostDeviceDropsTexturesButKeepsPixels) {
    DisplayApp app(true);
    app.Init();
    auto image = MakeImage();
    DrawOnScreen(app, *image);
    image->PurgeBits();
    ASSERT_EQ(image->mBits, nullptr);
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    EXPECT_FALSE(app.DrawDirty());
    EXPECT_EQ(app.mLostReports, 1);
    EXPECT_EQ(image->mTextureData, nullptr);
    EXPECT_TRUE(Registry(app).empty());
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[2], 0xFF0000FFu);
}

// A display initialisation drops native data of the old pixel format, then every image
// becomes what it wanted to be again (here: its 256-colour form).
TEST_F(AppImagesTest, DisplayInitialisationDropsNativeDataAndRebuildsImages) {
    DisplayApp app(false);
    app.Init();
    auto image = MakeImage();
    ASSERT_TRUE(image->Palletize());
    (void)image->GetBits(); // the pixels come back and the colour table goes
    (void)image->GetNativeAlphaData(app.GetNativeDisplay());
    ASSERT_EQ(image->mPalette, nullptr);
    ASSERT_NE(image->mNativeAlpha, nullptr);
    app.InitDisplay(app.mMainWindow);
    EXPECT_EQ(image->mNativeAlpha, nullptr);
    EXPECT_NE(image->mPalette, nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF00FF00u);
}

// The loading thread makes and destroys images while the main thread walks the set.
TEST_F(AppImagesTest, ImagesComeAndGoOnAnotherThreadWhileTheSetIsWalked) {
    DisplayApp app(false);
    app.Init();
    const std::size_t before = app.GetMemoryImages().size();
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // Only the set is shared here: an image's own pixels belong to whoever fills it.
        for (int i = 0; i < 300; ++i) {
            Kit::MemoryImage image;
            auto second = std::make_unique<Kit::MemoryImage>();
        }
        done = true;
    });
    while (!done) {
        app.DropImageNativeData();
        app.RebuildAllImages();
    }
    loader.join();
    EXPECT_EQ(app.GetMemoryImages().size(), before);
}

} // namespace
