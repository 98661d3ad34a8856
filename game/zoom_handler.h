#pragma once

// The zoom of a board's view: the board magnifies one rectangle of the screen into another,
// holds, and shrinks it back; a ZoomHandler given with the zoom takes part in it (waits for a
// click, draws over the picture, runs actions at the end). ZoomRun is the board's side of the
// protocol without the picture: the states, their timing and the application's input lock.
//
// States: 0 start, 1 zooming in (over the duration), 2 holding (the hold time), 5 waiting
// (for the handler), 3 zooming out (over the duration), 4 done.

namespace Kit {
class Graphics;
class KitAppBase;
} // namespace Kit

class ZoomHandler {
public:
    enum State : int { kStart = 0, kZoomingIn = 1, kHolding = 2, kZoomingOut = 3, kDone = 4, kWaiting = 5 };

    virtual ~ZoomHandler() = default;

    // The board entered `state`; the answer is the state it goes on in.
    virtual int onState(int state) = 0;
    // Called at every step of the zoom in every state; the answer becomes the state (the
    // board then tells the handler when the answer is 3).
    virtual int update(int state, float dt) = 0;
    // Drawn over the zoomed picture.
    virtual void draw(Kit::Graphics* g) = 0;
    // The zoom holds one count of the application's input lock from its start to its end.
    [[nodiscard]] virtual bool locksInput() = 0;
};

class ZoomRun {
public:
    // duration: seconds of each of zoom-in and zoom-out; hold: seconds between them. The
    // handler (may be null) is not owned and must outlive the run.
    ZoomRun(float duration, float hold, ZoomHandler* handler)
        : mDuration(duration), mHold(hold), mHandler(handler) {}

    // One step of dt seconds; true once the zoom is over (the board then drops the run):
    // 1. with a handler, the state becomes update(state, dt), and when that turned it into 3
    //    the handler is told (onState(3)) and its answer is the state;
    // 2. then by state: 0 takes one input-lock count when the handler locks input and goes to
    //    1; 1 advances the elapsed time and goes to 2 past the duration; 2 counts the hold down
    //    and goes to 3 below 0; 3 takes the elapsed time back and goes to 4 below 0; 4 gives the
    //    count back (never below 0) and ends. Each state entered is told to the handler, whose
    //    answer is used. The lock goes through `app` (none: no lock is counted).
    bool step(float dt, Kit::KitAppBase* app);

    // How far the picture is zoomed: (1 − cos(π × min(elapsed ÷ duration, 1))) ÷ 2, 0..1; a
    // duration of 0 or less counts as elapsed ÷ duration = 1.
    [[nodiscard]] float progress() const;
    [[nodiscard]] int state() const { return mState; }
    [[nodiscard]] float elapsed() const { return mElapsed; }
    [[nodiscard]] ZoomHandler* handler() const { return mHandler; }

private:
    // The state entered, through the handler when there is one.
    void enter(int state);

    float mDuration = 0;
    float mElapsed = 0;
    float mHold = 0;
    int mState = ZoomHandler::kStart;
    ZoomHandler* mHandler = nullptr;
};
