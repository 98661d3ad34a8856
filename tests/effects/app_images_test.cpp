// The effects that reach the application object: image loaders and image graphics by name,
// the shared images manager, animation frames by name and screen captures, on a headless
// application whose display runs on the software 3D device.

#include "effects/app_images.h"
#include "effects/frame_animation.h"
#include "effects/graphic_factory.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "effects/shared_images_manager.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class EffectsAppTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ImageLib::Image picture(3, 2);
        picture.mBits = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF123456u};
        ASSERT_TRUE(ImageLib::WritePNGImage("pic.png", picture));
    }
};

} // namespace

TEST_F(EffectsAppTest, LoadersAndImagesByNameGoThroughTheApplication) {
    kit_test::DisplayApp app(true);
    app.Init();
    const boost::intrusive_ptr<Kit::Image> loaded = loadImage("pic.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->use_count(), 1);
    EXPECT_EQ(loaded->mWidth, 3);
    EXPECT_NE(static_cast<Kit::MemoryImage*>(loaded.get())->mTextureFlags & 8u,
              0u); // loaded for a 3D display
    EXPECT_FALSE(loadImageEx("missing.png", false));

    tb::SharedImagesManager manager;
    const auto first = manager.getImage("pic.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(manager.getImage("pic.png"), first);
    EXPECT_FALSE(manager.getImage("missing.png"));
    EXPECT_EQ(manager.mImages.size(), 1u);

    graphic::ImageGraphic byName("pic.png");
    EXPECT_EQ(byName.getWidth(), 3);
    graphic::GraphicPtr made(createImageGraphic("pic.png"));
    EXPECT_TRUE(made->hasImage());

    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText("<Animation path=\"pic.png\" rows=\"1\" cols=\"3\" count=\"3\"/>", "a.xml"));
    graphic::FrameAnimation animation;
    animation.load(doc.child("Animation"));
    EXPECT_EQ(animation.getLength(), 3);
    EXPECT_EQ(animation.mWidth, 1);
}

TEST_F(EffectsAppTest, GraphicFactoryLoadsTheImageNamedByPath) {
    kit_test::DisplayApp app(true);
    app.Init();
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<G type="ImageGraphic" path="pic.png" x="5" y="6"/>)", "g.xml"));
    const graphic::GraphicPtr made = createGraphicFromXml(doc.child("G"));
    ASSERT_TRUE(made->hasImage());
    EXPECT_EQ(made->getWidth(), 3);
    EXPECT_EQ(made->mLeftTop, Vec2f(5, 6));
    EXPECT_EQ(made->mCenter, Vec2f(6.5f, 7));
}

TEST_F(EffectsAppTest, ScreenshotCopiesTheSoftwareScreen) {
    kit_test::DisplayApp app(false);
    app.Init();
    Kit::DDImage* screen = app.mDDInterface->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    {
        Kit::Graphics g(screen);
        g.SetColor(Kit::Color(0, 0, 255));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Kit::Color(255, 255, 255));
        g.FillRect(10, 0, 1, 768);
    }
    const std::uint32_t* screenBits = screen->GetBits();
    ASSERT_NE(screenBits, nullptr);
    const std::vector<std::uint32_t> onScreen(screenBits, screenBits + 1024 * 768);
    std::uint32_t cursorFlags = 0x3;
    graphic::setCaptureCursorFlags(&cursorFlags);
    graphic::ScreenshotImage plain(-1, -1);
    plain.capture();
    graphic::setCaptureCursorFlags(nullptr);
    EXPECT_EQ(cursorFlags, 0x3u);
    ASSERT_TRUE(plain.mImage);
    EXPECT_EQ(plain.getWidth(), 1024);
    EXPECT_EQ(plain.getHeight(), 768);
    EXPECT_EQ(std::vector<std::uint32_t>(plain.mImage->GetBits(), plain.mImage->GetBits() + 1024 * 768),
              onScreen);

    // Every row is the same, so the blurred pixel left of the white line is the mean of the
    // three pixels around it in its row.
    graphic::ScreenshotImage blurred(1, 1);
    blurred.capture();
    ASSERT_TRUE(blurred.mImage);
    const std::uint32_t* row = onScreen.data() + 1024 * 5;
    for (int shift : {0, 8, 16}) {
        SCOPED_TRACE(shift);
        const std::uint32_t sum =
            ((row[8] >> shift) & 0xFF) + ((row[9] >> shift) & 0xFF) + ((row[10] >> shift) & 0xFF);
        EXPECT_NEAR(static_cast<int>((blurred.mImage->GetBits()[1024 * 5 + 9] >> shift) & 0xFF),
                    static_cast<int>(sum / 3), 1);
    }
    EXPECT_EQ(blurred.mImage->GetBits()[1024 * 5 + 9] >> 24, 0xFFu);
}

// In a fitted full screen the 3D device draws the game's screen into a target of its own size
// and shows it stretched between bars: a capture in the middle of a frame is the game's screen
// as drawn so far, as on the software screen, not the last frame shown with its bars.
TEST_F(EffectsAppTest, ScreenshotInAFittedFullScreenIsTheScreenDrawnSoFar) {
    kit_test::DisplayApp app(true);
    app.mWindowedMode = false;
    app.Init();
    ASSERT_TRUE(app.mDDInterface->IsWidescreenTargetInUse());
    app.mTree->MarkAllDirty();
    ASSERT_TRUE(app.DrawDirty()); // a red frame shown
    app.mDDInterface->GetDevice()->SelectWidescreenRenderTarget();
    {
        Kit::Graphics g(app.mDDInterface->GetScreenImage());
        g.SetColor(Kit::Color(0, 0, 255));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Kit::Color(255, 255, 255));
        g.FillRect(10, 0, 1, 768);
    }
    graphic::ScreenshotImage plain(-1, -1);
    plain.capture();
    ASSERT_TRUE(plain.mImage);
    ASSERT_EQ(plain.getWidth(), 1024);
    ASSERT_EQ(plain.getHeight(), 768);
    const std::uint32_t* bits = plain.mImage->GetBits();
    std::size_t wrong = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            wrong += bits[y * 1024 + x] != (x == 10 ? 0xFFFFFFFFu : 0xFF0000FFu);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(EffectsAppTest, ScreenshotReadsThe3DSurface) {
    kit_test::DisplayApp app(true);
    app.Init();
    graphic::ScreenshotImage plain(-1, -1);
    plain.capture();
    ASSERT_TRUE(plain.mImage);
    EXPECT_EQ(plain.getWidth(), 1024);
    EXPECT_EQ(plain.getHeight(), 768);
}
