// Image fonts made through the application: layer images come from its shared images, and a
// faulty descriptor shows the fatal-error box without ending the process.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "render/fonts/font_data.h"
#include "render/fonts/image_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kit_test::DisplayApp;

// Builds fonts against a headless application and checks what reaches its shared images and the
// recorded message boxes. One test copies real font files into the working directory and loads
// them twice; the other feeds in a broken descriptor. Both call Init before making a font.
class AppFontsTest : public kit_test::HeadlessAppTest {};

TEST_F(AppFontsTest, SampleFontLoadsThroughSharedImages) {
    // SysFont is given no path below, so the files must be in place before it is constructed.
    std::filesystem::create_directories("fonts");
    for (const char* name : {"Windsor8.txt", "Windsor8.png"})
        std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/fonts/" + name,
                                   std::string("fonts/") + name);
    DisplayApp app(false);
    app.Init();
    {
        Kit::SysFont font(&app);
        EXPECT_TRUE(font.mFontData->mInitialized);
        EXPECT_GT(font.StringWidth(L"Hello"), 0);
        EXPECT_EQ(app.GetSharedImages().Size(), 1u);
        Kit::SysFont second(&app);
        EXPECT_EQ(app.GetSharedImages().Size(), 1u); // loaded once
    }
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
}

TEST_F(AppFontsTest, DescriptorErrorShowsTheFatalBoxAndCarriesOn) {
    writeFile("bad.txt", "CreateLayer Main;\nLayerSetImage Main 'missing.png';\n");
    DisplayApp app(false);
    app.Init();
    // Starting at -1 makes the 0 expected below proof that StringWidth ran after the failed load.
    int width = -1;
    // A result of -1 means the lambda finished without a process exit.
    EXPECT_EQ(kit_test::ExitCodeOf([&] {
                  Kit::ImageFont font(&app, "bad.txt");
                  width = font.StringWidth(L"abc");
              }),
              -1);
    EXPECT_EQ(width, 0);
    const auto boxes = kit_test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes[0].kind, platform::MessageBoxKind::Error);
    EXPECT_EQ(boxes[0].text, "Font Descriptor Error in bad.txt\r\nFailed to Load Image on Line 2:\r\n\r\n\n"
                             "LayerSetImage Main 'missing.png'");
}

} // namespace
