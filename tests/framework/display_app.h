#pragma once

// An application on a 1024 x 768 logical screen with its display on the software device, 3D
// on or off from the start, and a widget tree that maps input the way the widget manager does
// and paints the whole screen red whenever it is dirty.

#include "framework/app/kit_app_base.h"
#include "tests/framework/recording_widget_manager.h"

#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/graphics/graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace kit_test {

class ScreenTree final : public RecordingWidgetManager {
public:
    void SetScaledArea(int wx, int wy, int ww, int wh, int lx, int ly, int lw, int lh) override {
        window = Kit::Rect(wx, wy, ww, wh);
        logical = Kit::Rect(lx, ly, lw, lh);
    }
    void WindowToLogical(int& x, int& y) const override {
        x = (x - window.mX) * logical.mWidth / window.mWidth + logical.mX;
        y = (y - window.mY) * logical.mHeight / window.mHeight + logical.mY;
    }
    bool DrawScreen() override {
        const bool wasDirty = RecordingWidgetManager::DrawScreen();
        if (wasDirty && display && display->GetScreenImage()) {
            Kit::Graphics g(display->GetScreenImage());
            g.SetColor(fill);
            g.FillRect(0, 0, 1024, 768);
        }
        return wasDirty;
    }
    Kit::DDInterface* display = nullptr;
    Kit::Rect window;
    Kit::Rect logical;
    // The screen's one colour: a frame that changes it draws (an unchanged one may be put back).
    Kit::Color fill = Kit::Color(255, 0, 0);
};

class DisplayApp : public Kit::KitAppBase {
public:
    explicit DisplayApp(bool threeD) : mThreeD(threeD) {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "KitDisplayTest";
        mRegistryKey = "Test\\Display";
        mOnlyOneInstance = false;
        auto tree = std::make_unique<ScreenTree>();
        mTree = tree.get();
        mWidgetManager = std::move(tree);
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    std::unique_ptr<Kit::DDInterface> CreateDisplay() override {
        auto display = KitAppBase::CreateDisplay();
        display->Set3D(mThreeD);
        mTree->display = display.get();
        return display;
    }
    void OnDeviceLost() override {
        ++mLostReports;
        KitAppBase::OnDeviceLost();
    }
    void DeviceResetHook() override { ++mResets; }

    ScreenTree* mTree;
    bool mThreeD;
    int mLostReports = 0;
    int mResets = 0;
};

// A software display application that keeps the product log's lines instead of writing a file.
class LoggingDisplayApp : public DisplayApp {
public:
    LoggingDisplayApp() : DisplayApp(false) {}
    void LogToFile(const std::string& text) override { mLog.push_back(text); }
    std::vector<std::string> mLog;
};

} // namespace kit_test
