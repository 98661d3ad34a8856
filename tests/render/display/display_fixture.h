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

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace display_test {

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
    const std::uint8_t* GetSaturationTable() const override { return Kit::GetImageHost()->GetSaturationTable(); }
    const Kit::NativeDisplay* GetNativeDisplay() const override {
        return display ? static_cast<const Kit::NativeDisplay*>(display) : Kit::GetImageHost()->GetNativeDisplay();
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
    [[nodiscard]] const platform::Frame& Frame() const { return platform::GetHeadlessFrameSink().LastFrame(); }

    TestApp mApp;
    std::unique_ptr<Kit::DDInterface> mDisplay;
    std::vector<std::unique_ptr<Kit::DDImage>> mImages;
};

} // namespace display_test
