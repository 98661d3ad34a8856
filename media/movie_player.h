#pragma once

// MoviePlayer: what the game asks of a video (cut-scenes, video layers): a clock advanced by
// the game's update, seeking, the end, drawing into a rectangle. The interface's own operations
// are the neutral ones (nothing shown, finished at once). movie::ExternalClockHandler: the clock
// a video engine follows in place of its internal one.

namespace Kit {
class Graphics;
}

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    virtual void update(float /*seconds*/) {}
    virtual void draw(Kit::Graphics* /*g*/) {}
    virtual void seek(float /*seconds*/) {}
    [[nodiscard]] virtual bool isFinished() { return true; }
    virtual void setRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    [[nodiscard]] virtual double getDuration() { return 0.0; }
    [[nodiscard]] virtual double getTime() { return 0.0; }
    virtual void restart() {}
};

namespace movie {

class ExternalClockHandler {
public:
    virtual ~ExternalClockHandler() = default;
    // Seconds; called from the engine's worker threads.
    [[nodiscard]] virtual double getTime() = 0;
    virtual void setTime(double seconds) = 0;
};

} // namespace movie
