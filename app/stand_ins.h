#pragma once

// What the executable wires into the application object until the widget layer exists: an
// empty widget tree. It has nothing to draw, so the loop presents once a second.

#include "framework/app/app_seams.h"

namespace quendal {

class EmptyWidgetTree final : public Kit::AppWidgetManager {
public:
    bool UpdateFrame() override { return false; }
    bool UpdateFrameF(float) override { return false; }
    bool DrawScreen() override { return false; }
    void MarkAllDirty() override {}
    void SetDestImage(Kit::MemoryImage* image) override { mDestImage = image; }
    void SysColorChangedAll() override {}
    void SetScaledArea(int windowX, int windowY, int windowWidth, int windowHeight, int logicalX, int logicalY,
                       int logicalWidth, int logicalHeight) override {
        mWindow = {windowX, windowY, windowWidth, windowHeight};
        mLogical = {logicalX, logicalY, logicalWidth, logicalHeight};
    }
    void WindowToLogical(int& x, int& y) const override {
        if (mWindow.w != 0)
            x = (x - mWindow.x) * mLogical.w / mWindow.w + mLogical.x;
        if (mWindow.h != 0)
            y = (y - mWindow.y) * mLogical.h / mWindow.h + mLogical.y;
    }
    void MouseMove(int, int) override {}
    void MouseDown(int, int, int) override {}
    void MouseUp(int, int, int) override {}
    void MouseExit() override {}
    void MouseWheel(int) override {}
    void KeyDown(int key) override {
        if (key >= 0 && key < 255)
            mKeys[key] = true;
    }
    void KeyUp(int key) override {
        if (key >= 0 && key < 255)
            mKeys[key] = false;
    }
    void KeyChar(char) override {}
    bool IsKeyDown(int key) const override { return key >= 0 && key < 255 && mKeys[key]; }
    void ClearKeyStates() override {
        for (bool& k : mKeys)
            k = false;
    }
    int GetDownButtons() const override { return 0; }
    void ReleaseHeldButtons() override {}
    void GotFocus() override {}
    void LostFocus() override {}
    // Nothing creates widgets yet, so nothing is ever queued for deletion.
    void DeleteWidget(Kit::Widget*) override {}

private:
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Kit::MemoryImage* mDestImage = nullptr;
    Area mWindow;
    Area mLogical;
    bool mKeys[255] = {};
};

} // namespace quendal
