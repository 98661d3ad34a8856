#pragma once

// What the application object uses of the parts that sit beside it but are built by their own
// layers: the widget tree and the display. The application holds them through these
// interfaces only; the widget layer's manager and the display implement them, and until they
// exist the executable wires in the minimal stand-ins of app/ and tests wire in recorders.

#include "platform/window.h"

#include <cstdint>
#include <memory>

namespace Kit {

class Widget;  // element of the widget tree; defined by the widget layer

// The widget tree's root as the application drives it: one update per tick, one fractional
// update per frame, drawing, and input already mapped to logical coordinates.
class AppWidgetManager {
public:
    virtual ~AppWidgetManager() = default;

    // One logic tick; true while something is dirty.
    virtual bool UpdateFrame() = 0;
    // The fraction of ticks that this frame stands for (1.0 at 100 Hz, about 1.667 at 60 Hz).
    virtual bool UpdateFrameF(float fraction) = 0;
    // Draws the dirty top-level widgets; true when anything was drawn.
    virtual bool DrawScreen() = 0;
    virtual void MarkAllDirty() = 0;
    virtual void SysColorChangedAll() = 0;

    // Placement of the logical area in the window: x and y are mapped with integer
    // arithmetic, truncating toward zero.
    virtual void SetScaledArea(int windowX, int windowY, int windowWidth, int windowHeight,
                               int logicalX, int logicalY, int logicalWidth, int logicalHeight) = 0;
    virtual void WindowToLogical(int& x, int& y) const = 0;

    virtual void MouseMove(int x, int y) = 0;
    // Signed click count: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDown(int x, int y, int clickCount) = 0;
    virtual void MouseUp(int x, int y, int clickCount) = 0;
    virtual void MouseExit() = 0;
    // Whole notches; positive away from the user.
    virtual void MouseWheel(int notches) = 0;
    virtual void KeyDown(int key) = 0;
    virtual void KeyUp(int key) = 0;
    virtual void KeyChar(char ch) = 0;
    // Is the key held, by virtual-key code (Control 17, Alt 18)?
    [[nodiscard]] virtual bool IsKeyDown(int key) const = 0;
    // Forgets every key as held, without telling any widget.
    virtual void ClearKeyStates() = 0;
    // Buttons held on the widget that got the press: left 1, right 2, middle 4.
    [[nodiscard]] virtual int GetDownButtons() const = 0;
    // Sends the releases of the held buttons to the widget that got the press.
    virtual void ReleaseHeldButtons() = 0;
    virtual void GotFocus() = 0;
    virtual void LostFocus() = 0;

    // Deferred deletion ends here: the manager forgets the widget as the one under the mouse
    // and deletes it. Called between updates only.
    virtual void DeleteWidget(Widget* widget) = 0;
};

// The display as the application drives it. Result codes: 0 success; 4 exclusive mode
// failed; 5 display change failed; 6 invalid colour depth; 7 3D start failed.
class AppDisplay {
public:
    virtual ~AppDisplay() = default;

    // Binds the display to the main window (the platform's window id) and builds its
    // surfaces: windowed = client size, full screen = mode size.
    [[nodiscard]] virtual int Init(platform::WindowHandle window, bool windowed) = 0;
    // Hertz; 60 when the refresh rate cannot be read.
    [[nodiscard]] virtual int GetRefreshRate() const = 0;
    // Size of the presented picture inside the window.
    [[nodiscard]] virtual int GetPresentationWidth() const = 0;
    [[nodiscard]] virtual int GetPresentationHeight() const = 0;
    // Presents the last drawn frame; false when the present failed.
    [[nodiscard]] virtual bool Present() = 0;
    // Hands over the software cursor's next position (client pixels); no lock taken.
    virtual void SetCursorPos(int x, int y) = 0;

    // 3D acceleration: the flag, whether the device recommends it, and whether the last
    // initialisation tried 3D and failed to start it.
    [[nodiscard]] virtual bool Is3D() const = 0;
    virtual void Set3D(bool on) = 0;
    [[nodiscard]] virtual bool Is3DRecommended() const = 0;
    [[nodiscard]] virtual bool Failed3DStart() const = 0;
};

} // namespace Kit
