#pragma once

// What the application object uses of the parts that sit beside it but are built by their own
// layers: the widget tree. The application holds it through this interface only; the widget
// layer's manager implements it, and until it exists the executable wires in the minimal
// stand-in of app/ and tests wire in recorders.

#include "platform/window.h"

#include <cstdint>
#include <memory>

namespace Kit {

class MemoryImage; // the destination image of drawing; defined by render/images
class Widget;      // element of the widget tree; defined by the widget layer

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
    // What DrawScreen draws into: the display's screen image, handed over after every display
    // initialisation and taken away (null) while the window or the display is being replaced.
    virtual void SetDestImage(MemoryImage* image) = 0;
    virtual void SysColorChangedAll() = 0;

    // Placement of the logical area in the window: x and y are mapped with integer
    // arithmetic, truncating toward zero.
    virtual void SetScaledArea(int windowX, int windowY, int windowWidth, int windowHeight, int logicalX,
                               int logicalY, int logicalWidth, int logicalHeight) = 0;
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

    // The application's shutdown: from now on no widget of the tree is updated, also in the
    // middle of an update pass (the widget whose update ended the run is followed by none).
    // The recorders of tests have nothing to stop.
    virtual void StopUpdates() {}
};

} // namespace Kit
