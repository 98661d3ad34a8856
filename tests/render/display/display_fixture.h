#pragma once

// A stand-in application for display tests: the display's host (logical screen, desktop,
// switches, cursor, log) and the image host that routes texture release and read-back to
// the display, as the application object does.

#include "platform/device3d.h"
#include "platform/frame_sink.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/display_host.h"
#include "render/display/texture_data.h"
#include "render/graphics/native_display.h"
#include "render/images/image_host.h"
#include "swrender/sw_tri.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace display_test {

// Display formats the software drawing is tested in.
inline platform::PixelFormat Format565() {
    return {16, 0xF800, 0x07E0, 0x001F, 0};
}
inline platform::PixelFormat Format555() {
    return {16, 0x7C00, 0x03E0, 0x001F, 0};
}
inline platform::PixelFormat Format444() {
    return {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
}
inline platform::PixelFormat FormatBgr() {
    return {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
}

class TestApp : public Kit::DisplayHost, public Kit::ImageHost {
public:
    // --- DisplayHost ---
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetDesktopWidth() const override { return desktopWidth; }
    int GetDesktopHeight() const override { return desktopHeight; }
    bool Wants3D() const override { return wants3D; }
    bool WideScreenMode() const override { return wideScreen; }
    int GetCursorAreaSize() const override { return cursorArea; }
    bool IsMinimizedBySize() const override { return minimized; }
    bool GetCursorClientPos(int& x, int& y) const override {
        x = cursorX;
        y = cursorY;
        return hasCursor;
    }
    void SetTooFast() override { tooFast = true; }
    void SetPresentationRect(const Kit::Rect& rect) override { presentationRect = rect; }
    void LogToFile(const std::string& line) override { log.push_back(line); }

    // --- ImageHost ---
    void AddMemoryImage(Kit::MemoryImage*) override {}
    void RemoveMemoryImage(Kit::MemoryImage* image) override { ReleaseImageTexture(image); }
    const std::uint8_t* GetSaturationTable() const override {
        return Kit::GetImageHost()->GetSaturationTable();
    }
    const Kit::NativeDisplay* GetNativeDisplay() const override {
        return display ? static_cast<const Kit::NativeDisplay*>(display)
                       : Kit::GetImageHost()->GetNativeDisplay();
    }
    bool Is3DAccelerated() const override { return display && display->Is3D(); }
    bool ReadBackTexture(Kit::MemoryImage* image, std::uint32_t* bits) override {
        return display && display->GetD3DInterface()->RecoverBits(image, bits);
    }
    void ReleaseImageTexture(Kit::MemoryImage* image) override {
        if (display) display->Remove3DData(image);
    }

    int width = 1024;
    int height = 768;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    bool wants3D = false;
    bool wideScreen = true;
    int cursorArea = 16;
    bool minimized = false;
    bool hasCursor = false;
    int cursorX = 0;
    int cursorY = 0;
    bool tooFast = false;
    Kit::Rect presentationRect;
    std::vector<std::string> log;
    Kit::DDInterface* display = nullptr;
};

// Each test gets a fresh application and display and leaves the process-wide device hooks
// at rest.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::GetHeadlessFrameSink().Reset();
        // The application fills the rasteriser's table at start-up.
        SWTri_InitDrawFuncs();
        mDisplay = std::make_unique<Kit::DDInterface>(&mApp, &mApp);
        mApp.display = mDisplay.get();
    }
    void TearDown() override {
        mImages.clear();
        mDisplay.reset();
        mApp.display = nullptr;
        platform::Device3D::ClearInjectedFailures();
        platform::Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
        platform::Device3D::OverrideCaps(nullptr);
        platform::Device3D::SetDisplayFormatForTests(nullptr);
    }

    // A software display of the logical size, windowed, in the given display format.
    void InitSoftware(int width, int height, const platform::PixelFormat& format = platform::PixelFormat{}) {
        platform::Device3D::SetDisplayFormatForTests(&format);
        mApp.width = width;
        mApp.height = height;
        mApp.wants3D = false;
        mDisplay->Set3D(false);
        ASSERT_EQ(mDisplay->Init(platform::WindowHandle{1}, true), Kit::RESULT_OK);
    }
    // An image whose pixels may go to a surface: its transparency flags are forced.
    Kit::DDImage* MakeSurfaceImage(int width, int height, const std::vector<std::uint32_t>& pixels,
                                   bool hasTrans = false) {
        Kit::DDImage* image = MakeImage(width, height, pixels);
        image->SetImageMode(hasTrans, false);
        return image;
    }
    // An opaque image whose pixels were moved into its surface: it holds no pixel array.
    Kit::DDImage* MakeSurfaceOnlyImage(int width, int height, const std::vector<std::uint32_t>& pixels) {
        Kit::DDImage* image = MakeSurfaceImage(width, height, pixels);
        EXPECT_TRUE(image->GenerateDDSurface());
        image->PurgeBits();
        EXPECT_EQ(image->mBits, nullptr);
        EXPECT_NE(image->mSurface, nullptr);
        return image;
    }
    // The image's surface pixels as stored (16-bit values widened), row by row.
    static std::vector<std::uint32_t> SurfacePixels(Kit::DDImage& image) {
        std::vector<std::uint32_t> out;
        if (!image.LockSurface()) return out;
        const platform::SurfaceDesc& d = image.mLockedDesc;
        for (int y = 0; y < image.mHeight; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(d.bits) + static_cast<std::ptrdiff_t>(y) * d.pitch;
            for (int x = 0; x < image.mWidth; ++x)
                out.push_back(d.format.bitsPerPixel == 16 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                                          : reinterpret_cast<const std::uint32_t*>(row)[x]);
        }
        image.UnlockSurface();
        return out;
    }

    // A 3D display of the logical size, windowed.
    void Init3D(int width, int height) {
        mApp.width = width;
        mApp.height = height;
        mDisplay->Set3D(true);
        ASSERT_EQ(mDisplay->Init(platform::WindowHandle{1}, true), Kit::RESULT_OK);
    }
    // An image of the display's application with the given pixels.
    Kit::DDImage* MakeImage(int width, int height, const std::vector<std::uint32_t>& pixels) {
        auto image = std::make_unique<Kit::DDImage>(mDisplay.get());
        image->SetBits(pixels.data(), width, height, true);
        mImages.push_back(std::move(image));
        return mImages.back().get();
    }
    [[nodiscard]] const platform::Frame& Frame() const {
        return platform::GetHeadlessFrameSink().LastFrame();
    }

    TestApp mApp;
    std::unique_ptr<Kit::DDInterface> mDisplay;
    std::vector<std::unique_ptr<Kit::DDImage>> mImages;
};

} // namespace display_test
