#pragma once

// tb::MenuWidgetOpener: shows or hides a menu window with a cross-fade. It takes a picture of
// the window, fades the picture in (opening) or out (closing) over the application's
// window-animation time, and only then adds the window to its destination or removes it. The
// opener is a short-lived full-screen widget of the application's manager: while it fades it
// covers the screen, so no input reaches the window, and when the fade is over it leaves the
// manager and hands itself to the deferred widget deletion.
//
// Lifetime: a window or board deleted while an opener works on it (as target or destination)
// must call cancelOpenersOf in its destructor; the opener then leaves at once (it does not wait
// for an update, which never comes at shutdown) without touching either.
// The menu windows of this library do so.
//
// captureWidgetImage is shared with the pet's phone effect: only the widget's own Draw is
// rendered, not its children.

#include "effects/graphic.h"
#include "framework/widgets/widget.h"

class BaseApp;

namespace tb {

class MenuWidgetOpener : public Kit::Widget {
public:
    // Sized to the application's logical screen; no target, no picture.
    explicit MenuWidgetOpener(BaseApp* app);
    ~MenuWidgetOpener() override;
    MenuWidgetOpener(const MenuWidgetOpener&) = delete;
    MenuWidgetOpener& operator=(const MenuWidgetOpener&) = delete;

    // dt = fraction × 0.01 s. Once the picture's effectors are done: opening adds the target to
    // the destination, shows it and focuses it; closing removes it and re-runs the manager's
    // got-focus. Then the opener leaves and is safe-deleted. A cancelled opener only leaves.
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;

    // Seconds of the fade: the application's window-animation time.
    [[nodiscard]] virtual float duration() const;
    // Target shown for the picture, an alpha 0 → 255 over [0, duration], target hidden again.
    virtual void startOpening();
    // Picture of the visible target, alpha 255 → 0; the target's visible flag cleared directly.
    virtual void startClosing();

    // Every live opener working on `widget` (target or destination) forgets both.
    static void cancelOpenersOf(const Kit::WidgetContainer* widget);
    [[nodiscard]] bool isCancelled() const { return mCancelled; }
    [[nodiscard]] bool isDone() const { return mDone; }

    Kit::Widget* target = nullptr;
    Kit::WidgetContainer* destination = nullptr;
    bool opening = true;
    graphic::GraphicPtr picture;

private:
    void leave();

    BaseApp* mApp = nullptr;
    bool mCancelled = false;
    bool mDone = false;
};

// An image graphic of width × height (transparent and alpha flags set) holding what the
// widget's own Draw paints, placed at (0, 0).
[[nodiscard]] graphic::GraphicPtr captureWidgetImage(Kit::Widget* widget, int width, int height);

// Starts an opener on `target` into `destination` (opening or closing) and adds it to the
// application's manager. Returns the opener (owned by the manager's deferred deletion).
MenuWidgetOpener* startMenuOpener(BaseApp* app, Kit::Widget* target, Kit::WidgetContainer* destination,
                                  bool opening);

} // namespace tb
