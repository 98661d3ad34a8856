#pragma once

// VideoPlayer: the video the game uses (cut-scenes, video layers). Made on a file path, advanced
// by the game's update step (its only clock: a paused board pauses its video), asked for its
// current picture or told to draw it into a rectangle. It owns an engine (movie::PlayerImpl2)
// and is that engine's external clock; open and restart replace the engine.
//
// VideoLayerPlayer adapts it to the scene's ispy::VideoPlayerInterface; registerVideoPlayers
// puts it into the scene's creator slot. Videos are opened by file name through the path
// resolver, never from the archive.

#include "media/movie_player.h"
#include "media/player_impl2.h"

#include "scene/video_player.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class VideoPlayer : public MoviePlayer {
public:
    // No video: size (0, 0), no picture, finished.
    VideoPlayer();
    // Opens and starts the video; the player shows a blank picture of the video's size until
    // the first frame is due. A video that does not open leaves the player as above.
    explicit VideoPlayer(const std::string& path);
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;
    // Stops the engine before anything else goes.
    ~VideoPlayer() override;

    // Adds the step's seconds to the clock.
    void update(float seconds) override;
    // Draws the current picture stretched into the rectangle.
    void draw(Kit::Graphics* g) override;
    // Sets the clock and has the engine seek there.
    void seek(float seconds) override;
    [[nodiscard]] bool isFinished() override;
    // A negative width or height stands for the video's own.
    void setRect(int x, int y, int width, int height) override;
    [[nodiscard]] double getDuration() override;
    [[nodiscard]] double getTime() override;
    // A new engine on the same path, from the start.
    void restart() override;

    // (width, height) of the video; (0, 0) without an open one.
    [[nodiscard]] std::pair<int, int> getSize();
    // The current picture; the reference stays with the player.
    [[nodiscard]] Kit::DDImage* getImage();
    // The engine's newest picture when it has one, else the last one taken (or none).
    [[nodiscard]] boost::intrusive_ptr<Kit::DDImage> getImageRef();
    [[nodiscard]] std::string getFileName();
    // Replaces the video; the previous picture stays until the new one shows its first frame.
    void open(const std::string& path);

    // The engine, for tests and diagnostics.
    [[nodiscard]] movie::PlayerImpl2* engine() { return mEngine.get(); }
    [[nodiscard]] Kit::Rect getRect() const { return Kit::Rect(mX, mY, mWidth, mHeight); }

private:
    // The player's clock as its engine's external clock. A part of its own, since MoviePlayer's
    // getTime is the engine's time, not the clock.
    class Clock : public movie::ExternalClockHandler {
    public:
        explicit Clock(VideoPlayer& owner) : mOwner(owner) {}
        // Without the lock: the engine's threads read it while the game writes.
        [[nodiscard]] double getTime() override { return mOwner.mClock.load(std::memory_order_relaxed); }
        void setTime(double seconds) override { mOwner.setClockTime(seconds); }

    private:
        VideoPlayer& mOwner;
    };

    void setClockTime(double seconds);

    Clock mClockHandler{*this};
    std::unique_ptr<movie::PlayerImpl2> mEngine;
    // Written under mClockLock; read without it by the engine's threads.
    std::atomic<float> mClock{0.0f};
    std::mutex mClockLock;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::string mPath;
    boost::intrusive_ptr<Kit::DDImage> mCurrent;
};

namespace movie {

// A video layer's player: advance is update, currentFrame the picture of getImageRef; a video
// that did not open gives no picture, so the layer drops the player and shows its placeholder.
class VideoLayerPlayer : public ispy::VideoPlayerInterface {
public:
    explicit VideoLayerPlayer(const std::string& path) : mPlayer(path) {}
    void advance(float dt) override { mPlayer.update(dt); }
    void seek(float seconds) override { mPlayer.seek(seconds); }
    [[nodiscard]] bool isFinished() override { return mPlayer.isFinished(); }
    void restart() override { mPlayer.restart(); }
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> currentFrame() override;

    [[nodiscard]] VideoPlayer& player() { return mPlayer; }

private:
    VideoPlayer mPlayer;
};

// Fills the scene's video-player creator slot with VideoLayerPlayer.
void registerVideoPlayers();

} // namespace movie
