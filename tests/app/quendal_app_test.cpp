// The game's application object on its real start-up path, headless: what Init must have done
// before the game's first frame.

#include "app/quendal_app.h"
#include "tests/framework/app_test_support.h"

#include "base/geometry.h"
#include "base/matrix3.h"
#include "platform/folder.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class QuendalAppTest : public kit_test::HeadlessAppTest {};

TEST_F(QuendalAppTest, StartUpFillsTheTriangleTableForMemoryImages) {
    // As a fresh process finds it: every filler missing, so triangles draw nothing.
    for (auto& entry : SWTri_DrawFuncs)
        entry.store(nullptr);
    quendal::QuendalApp app;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    for (const auto& entry : SWTri_DrawFuncs)
        EXPECT_NE(entry.load(), nullptr);

    // A matrix blit of the identity draws a 4×4 green texture centred on (4, 4).
    Kit::MemoryImage texture;
    std::vector<std::uint32_t> green(16, 0xFF00FF00u);
    texture.SetBits(green.data(), 4, 4, false);
    Kit::MemoryImage dest;
    std::vector<std::uint32_t> black(64, 0xFF000000u);
    dest.SetBits(black.data(), 8, 8, false);
    dest.mHasAlpha = false;
    dest.mHasTrans = false;
    dest.BltMatrix(&texture, 4, 4, Kit::Matrix3(), Kit::Rect(0, 0, 8, 8), Kit::Color::White, 0, Kit::Rect(0, 0, 4, 4),
                   false);
    EXPECT_EQ(dest.GetBits()[3 * 8 + 3], 0xFF00FF00u);
    EXPECT_EQ(dest.GetBits()[0], 0xFF000000u);
}

TEST_F(QuendalAppTest, KeepsTheFolderItWasStartedIn) {
    const std::string started = platform::CurrentFolder();
    quendal::QuendalApp app;
    ASSERT_NE(app.mStartDirectory, started);  // the executable's folder is elsewhere
    app.Init();
    EXPECT_EQ(platform::CurrentFolder(), started);
    // The product log is written where the game was started.
    app.LogToFile("hello");
    EXPECT_NE(readFile(started + "/quendal.log").find("hello"), std::string::npos);
}

} // namespace
