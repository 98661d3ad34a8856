#pragma once

// The two screen effects every board carries and steps in its update: the cursor throw, which
// carries the system cursor along a spiral from where it is to a random point near the screen
// centre (a wrong-click reaction), and the zoom, which magnifies a snapshot of the play area so
// that one rectangle fills another, holds, and shrinks back (the scene's zoom action). While
// either runs it holds a count of the application's input lock (the window then swallows mouse
// messages). Main thread only.

#include "game/zoom_handler.h"

#include "base/geometry.h"
#include "platform/window.h"

#include <memory>

namespace Kit {
class Graphics;
class KitAppBase;
class MemoryImage;
} // namespace Kit

class CursorThrow {
public:
    // Starts the throw when idle: from the cursor (through WinCurWrapper) to a point up to 100
    // pixels from the screen centre, with a random amplitude and number of turns; the input
    // lock goes up by one. False (nothing changed) while a throw runs.
    bool start(Kit::KitAppBase& app);
    // Advances dt seconds and moves the cursor along the spiral; at the end the lock goes
    // down again and the end point reaches the widget manager as a mouse move. Nothing while
    // idle.
    void step(float dt, Kit::KitAppBase& app);
    // Moves the system cursor to the current point (the window hook keeps it on the spiral
    // while the player moves the mouse).
    void apply() const;
    [[nodiscard]] bool isRunning() const { return time >= 0; }
    // The spiral's point at f (0..1 of the duration), fractions cut off:
    // p = start + (target − start) × f + (cos a, sin a) × sin(fπ) × amplitude, a = spiral angle × f.
    [[nodiscard]] platform::Point pointAt(float f) const;

    platform::Point startPoint;  // screen coordinates
    platform::Point targetPoint; // screen coordinates
    float amplitude = 50.0f;
    float minAmplitude = 50.0f;
    float maxAmplitude = 100.0f;
    float spiralAngle = 12.566371f; // 4π
    float minTurns = 2.0f;
    float maxTurns = 4.0f;
    float time = -1.0f; // seconds; below 0 = idle
    float duration = 1.5f;
    platform::Point currentPoint;
};

// A zoom of the board's picture. The snapshot is the screen-size image the board draws its
// play area into once, at the start; the states and their timing are ZoomRun's (with the
// handler's protocol, waiting state included).
class BoardZoom {
public:
    // to = (T.x + T.w ÷ 2 − scx × kx, T.y + T.h ÷ 2 − ky × scy, screen w × kx, screen h × ky),
    // kx = T.w ÷ S.w, ky = T.h ÷ S.h as integer quotients, (scx, scy) the source's centre. A
    // source of width or height 0 (a zoom element without "source") takes the quotient 1 on
    // that axis, so the picture stays full size there instead of dividing by zero.
    BoardZoom(int screenWidth, int screenHeight, const Kit::Rect& source, const Kit::Rect& target,
              float duration, float hold, ZoomHandler* handler);
    ~BoardZoom();
    BoardZoom(const BoardZoom&) = delete;
    BoardZoom& operator=(const BoardZoom&) = delete;

    [[nodiscard]] Kit::MemoryImage& snapshot() { return *mSnapshot; }
    // One step; true once the zoom is over.
    bool step(float dt, Kit::KitAppBase* app) { return mRun.step(dt, app); }
    // The snapshot stretched into from + (to − from) × t, t = the run's eased progress (a
    // duration of 0 or less counts as fully zoomed), then the handler's drawing.
    void draw(Kit::Graphics* g);
    // The rectangle the snapshot is drawn into now.
    [[nodiscard]] Kit::Rect currentRect() const;
    [[nodiscard]] const ZoomRun& run() const { return mRun; }

    Kit::Rect from;
    Kit::Rect to;

private:
    std::unique_ptr<Kit::MemoryImage> mSnapshot;
    ZoomRun mRun;
};
