#pragma once

// RectEditor: the developer's overlay for measuring screen rectangles. It covers the screen;
// a drag draws the current rectangle (its corners normalised after every change), whose position
// and size are written at the top. Ctrl+C puts "x, y, w, h" on the clipboard, Ctrl+S keeps the
// rectangle (drawn in grey) and starts a new one at zero size, Shift+W closes the overlay. Keys
// are ignored while a drag is under way. Main thread only.

#include "base/geometry.h"
#include "framework/widgets/widget.h"

class BaseApp;

class RectEditor : public Kit::Widget {
public:
    static constexpr const char* kHelpLine = "Ctrl+C: Copy, Ctrl+S: Store, Shift+W: Exit";

    // `app` may be null (the running game application is used).
    explicit RectEditor(BaseApp* app);

    // Takes the manager's last mouse position.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseMove(int x, int y) override;
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void MouseDrag(int x, int y) override;

    [[nodiscard]] const Kit::Rect& rect() const { return mRect; }
    [[nodiscard]] const Kit::Rect& storedRect() const { return mStoredRect; }
    [[nodiscard]] bool dragging() const { return mDragging; }
    // The three lines written at the top.
    [[nodiscard]] std::string mouseLine() const;
    [[nodiscard]] std::string rectLine() const;

private:
    void normalise();
    [[nodiscard]] bool held(int key) const;

    BaseApp* mApp;
    int mDragStartX = 0;
    int mDragEndX = 0;
    int mDragStartY = 0;
    int mDragEndY = 0;
    int mMouseX = 0;
    int mMouseY = 0;
    Kit::Rect mRect{0, 0, 0, 0};
    Kit::Rect mStoredRect{0, 0, 0, 0};
    bool mDragging = false;
    bool mClosed = false;
};
