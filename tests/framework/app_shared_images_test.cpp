// The application's images loaded by path: display-surface images from files, copies, shared
// images by (name, variant) with their clean-up at the logic update, and counted images by path
// that stay registered only while someone holds them.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "base/logger.h"
#include "render/display/dd_image.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"
#include "render/images/image_lib.h"
#include "render/images/shared_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit_test::DisplayApp;

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

class AppSharedImagesTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // A 2 x 2 picture of four colours, the third half transparent.
        ImageLib::Image picture;
        picture.mWidth = 2;
        picture.mHeight = 2;
        picture.mBits = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu};
        ASSERT_TRUE(ImageLib::WritePNGImage("pic.png", picture));
        picture.mBits[2] = 0xFF0000FFu;
        ASSERT_TRUE(ImageLib::WritePNGImage("opaque.png", picture));
    }
};

TEST_F(AppSharedImagesTest, GetImageLoadsDisplayImagesAndCopiesKeepTheLayout) {
    DisplayApp app(false);
    EXPECT_EQ(app.GetImage("pic.png", false), nullptr); // no display yet
    app.Init();
    EXPECT_EQ(app.GetImage("", true), nullptr);
    EXPECT_EQ(app.GetImage("missing.png", true), nullptr);

    std::unique_ptr<Kit::DDImage> image(app.GetImage("pic.png", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFilePath, "pic.png");
    ASSERT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetBits()[2], 0x800000FFu);

    // Copies draw the source onto a new, transparent image; the blend onto it may lose one
    // step per channel, so pixels are compared channel by channel within 1.
    image.reset(app.GetImage("opaque.png", true));
    ASSERT_NE(image, nullptr);
    image->mNumCols = 2;
    std::unique_ptr<Kit::DDImage> part(app.CopyImageRect(image.get(), Kit::Rect(1, 0, 1, 2)));
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetWidth(), 1);
    ASSERT_EQ(part->GetHeight(), 2);
    EXPECT_PRED2(Near, part->GetBits()[0], 0xFF00FF00u);
    EXPECT_PRED2(Near, part->GetBits()[1], 0xFFFFFFFFu);
    EXPECT_EQ(part->mNumCols, 2);
    std::unique_ptr<Kit::DDImage> whole(app.CopyImage(image.get()));
    ASSERT_NE(whole, nullptr);
    EXPECT_PRED2(Near, whole->GetBits()[0], 0xFFFF0000u);
    EXPECT_PRED2(Near, whole->GetBits()[3], 0xFFFFFFFFu);
}

TEST_F(AppSharedImagesTest, SharedImagesFoldCaseAndBangNamesLoadNothing) {
    DisplayApp app(false);
    app.Init();
    bool isNew = false;
    Kit::SharedImageRef first = app.GetSharedImage("Pic.png", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(first.GetImage()->GetWidth(), 2);
    EXPECT_NE(dynamic_cast<Kit::DDImage*>(first.GetImage()), nullptr);
    Kit::SharedImageRef second = app.GetSharedImage("PIC.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.GetImage(), first.GetImage());

    // Fonts reach the same registry through the image host.
    Kit::SharedImageRef viaHost = Kit::GetImageHost()->GetSharedImage("pic.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(viaHost.mEntry, first.mEntry);

    Kit::SharedImageRef bang = app.GetSharedImage("!pic.png", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(bang.GetImage(), nullptr);
    EXPECT_EQ(bang.GetImage()->GetWidth(), 0);
    EXPECT_TRUE(bang.GetImage()->mFilePath.empty());

    Kit::SharedImageRef missing = app.GetSharedImage("missing.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(missing.GetImage(), nullptr);
}

TEST_F(AppSharedImagesTest, AnUnusedSharedImageSurvivesUntilTheNextLogicUpdate) {
    DisplayApp app(false);
    app.Init();
    Kit::Image* image = nullptr;
    Kit::MemoryImage* memoryImage = nullptr;
    {
        Kit::SharedImageRef ref = app.GetSharedImage("pic.png", "");
        image = ref.GetImage();
        memoryImage = dynamic_cast<Kit::MemoryImage*>(image);
    }
    EXPECT_TRUE(app.GetSharedImages().NeedsCleanup());
    bool isNew = true;
    {
        Kit::SharedImageRef revived = app.GetSharedImage("pic.png", "", &isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(revived.GetImage(), image);
        app.UpdateFrames();
        EXPECT_NE(app.GetSharedImages().Find("pic.png", ""), nullptr);
    }
    const std::size_t imagesBefore = app.GetMemoryImages().size();
    app.UpdateFrames();
    EXPECT_EQ(app.GetSharedImages().Find("pic.png", ""), nullptr);
    EXPECT_EQ(app.GetMemoryImages().size(), imagesBefore - 1);
    EXPECT_EQ(app.GetMemoryImages().count(memoryImage), 0u);
}

TEST_F(AppSharedImagesTest, ImagesByPathAreLoadedOnceAndLeaveWithTheirLastHolder) {
    DisplayApp app(false);
    app.Init();
    boost::intrusive_ptr<Kit::Image> image = app.GetSharedImageByName("pic.png");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->mRegistered);
    boost::intrusive_ptr<Kit::Image> alias = app.GetSharedImageByName("./pic.png");
    EXPECT_EQ(alias, image);
    EXPECT_EQ(image->use_count(), 2);
    EXPECT_EQ(app.GetImageNameMapSize(), 1u);

    // Exact names: another spelling is another image.
    boost::intrusive_ptr<Kit::Image> upper = app.GetSharedImageByName("PIC.png");
    if (upper) {
        EXPECT_NE(upper, image);
    }
    upper.reset();

    EXPECT_EQ(app.GetSharedImageByName("missing.png"), nullptr);
    EXPECT_EQ(app.GetImageNameMapSize(), 1u);

    alias.reset();
    image.reset();
    EXPECT_EQ(app.GetImageNameMapSize(), 0u);
    boost::intrusive_ptr<Kit::Image> reloaded = app.GetSharedImageByName("pic.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(app.GetImageNameMapSize(), 1u);
}

// Threads take and drop the same path while others do the same: an image whose last holder is
// deleting it must never be handed out again (AddressSanitizer sees the use after free,
// ThreadSanitizer the unsynchronised count), and the map never keeps a dead image.
TEST_F(AppSharedImagesTest, ConcurrentLookupAndReleaseByPath) {
    DisplayApp app(false);
    app.Init();
    std::atomic<int> widths{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                boost::intrusive_ptr<Kit::Image> image =
                    app.GetSharedImageByName(i % 2 ? "pic.png" : "./pic.png");
                if (image) widths.fetch_add(image->GetWidth(), std::memory_order_relaxed);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(widths.load(), 4 * 100 * 2);
    EXPECT_EQ(app.GetImageNameMapSize(), 0u);
}

// Images that outlive the application: a shared-image reference, an image by path and a
// display image that their holders keep after the application (and its display) went. Each
// keeps its pixels, even when the display held their only copy (a surface without 3D,
// texture pieces with it), can be drawn into and from, and is released safely later.
class OutlivingImagesTest : public AppSharedImagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OutlivingImagesTest, AreReportedKeptAndReleasedSafelyAfterTheApplication) {
    const bool threeD = GetParam();
    const std::uint32_t opaque[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    std::string logName;
    Kit::SharedImageRef shared;
    Kit::SharedImageRef unused;
    boost::intrusive_ptr<Kit::Image> byPath;
    std::unique_ptr<Kit::DDImage> own;
    {
        DisplayApp app(threeD);
        app.mWindowedMode = !threeD;
        app.Init();
        ASSERT_EQ(app.Is3DAccelerated(), threeD);
        app.mLogFileName = "product_log.txt";
        shared = app.GetSharedImage("opaque.png", "");
        unused = app.GetSharedImage("pic.png", "small");
        unused.Release();
        byPath = app.GetSharedImageByName("pic.png");
        own.reset(app.GetImage("opaque.png", true));
        ASSERT_NE(shared.GetImage(), nullptr);
        ASSERT_NE(byPath, nullptr);
        ASSERT_NE(own, nullptr);
        // On the screen, then purged: only the display's data holds the pixels (texture
        // pieces in 3D; without it the display-format copy, and for the own image a surface).
        {
            Kit::Graphics g(app.mDDInterface->GetScreenImage());
            g.DrawImage(shared.GetImage(), 0, 0);
            g.DrawImage(own.get(), 4, 0);
        }
        if (!threeD) {
            own->SetImageMode(false, false); // opaque: it may live on a surface
            ASSERT_TRUE(own->GenerateDDSurface());
        }
        for (Kit::Image* image : {shared.GetImage(), static_cast<Kit::Image*>(own.get())}) {
            auto* dd = static_cast<Kit::DDImage*>(image);
            dd->PurgeBits();
            EXPECT_EQ(dd->mBits, nullptr);
            EXPECT_NE(threeD ? static_cast<void*>(dd->mTextureData)
                             : static_cast<void*>(dd->mNativeAlpha.get()),
                      nullptr);
        }
        if (!threeD) {
            EXPECT_NE(own->mSurface, nullptr);
        }
        logName = app.mLogFileName;
    }
    const std::string log = readFile(logName);
    EXPECT_NE(log.find("Referenced image pic.png (1)"), std::string::npos) << log;
    EXPECT_NE(log.find("Referenced shared image OPAQUE.PNG (1)"), std::string::npos) << log;
    EXPECT_EQ(log.find("PIC.PNG"), std::string::npos) << log; // unused: deleted, not reported

    for (Kit::Image* image : {shared.GetImage(), byPath.get(), static_cast<Kit::Image*>(own.get())}) {
        auto* dd = dynamic_cast<Kit::DDImage*>(image);
        ASSERT_NE(dd, nullptr);
        EXPECT_TRUE(dd->IsDetached());
        EXPECT_EQ(dd->GetApp(), Kit::GetImageHost()); // the built-in host
    }
    for (Kit::Image* image : {shared.GetImage(), static_cast<Kit::Image*>(own.get())}) {
        SCOPED_TRACE(image == own.get() ? "own" : "shared");
        auto* dd = static_cast<Kit::DDImage*>(image);
        const std::uint32_t* bits = dd->GetBits();
        ASSERT_NE(bits, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bits[i], opaque[i]) << i;
        // Drawn into (on its bits) and drawn from.
        {
            Kit::Graphics g(dd);
            g.SetColor(Kit::Color(1, 2, 3));
            g.FillRect(1, 1, 1, 1);
        }
        EXPECT_EQ(dd->GetBits()[3], 0xFF010203u);
        Kit::MemoryImage target;
        target.Create(2, 2);
        {
            Kit::Graphics g(&target);
            g.DrawImage(dd, 0, 0);
        }
        // The blend over a transparent target rounds down by one step.
        EXPECT_PRED2(Near, target.GetBits()[0], opaque[0]);
        EXPECT_PRED2(Near, target.GetBits()[3], 0xFF010203u);
    }

    // A copy made now counts in the handed-over entry; the last release there is safe.
    Kit::SharedImageRef copy = shared;
    EXPECT_EQ(shared.mEntry->mRefCount, 2);
    shared.Release();
    copy.Release();
    own.reset();
    EXPECT_EQ(byPath->use_count(), 1);
    byPath.reset();
}

INSTANTIATE_TEST_SUITE_P(Display, OutlivingImagesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThreeD" : "Software";
                         });

} // namespace
