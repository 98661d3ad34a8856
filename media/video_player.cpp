/*
 * Plays a video through an engine that follows a clock kept here. update adds the game's time to
 * mClock, the engine reads it through mClockHandler, and getImageRef takes over the newest picture
 * the engine offers, which draw then paints. Opening a video sets the clock to zero and hands it
 * to the engine before starting it. mCurrent keeps the last picture taken, so there is something
 * to show when the engine has nothing new.
 */
#include "media/video_player.h"

#include "render/graphics/graphics.h"

VideoPlayer::VideoPlayer() = default;

VideoPlayer::VideoPlayer(const std::string& path) : mPath(path) {
    // This engine counts its blank front image as a frame, so the player draws a blank picture
    // of the video's size from the start.
    mEngine = std::make_unique<movie::PlayerImpl2>(true);
    if (mEngine->open(path)) {
        setClockTime(0.0);
        mEngine->setExternalClock(&mClockHandler);
        mEngine->start();
    }
    setRect(0, 0, mEngine->getWidth(), mEngine->getHeight());
    mCurrent = mEngine->getFrame();
}

VideoPlayer::~VideoPlayer() {
    // The engine is ended here and not left to the members' destruction: mClock is declared after
    // mEngine, so it would go first while the engine could still read it.
    if (mEngine) mEngine->stop();
    mCurrent.reset();
    mEngine.reset();
}

void VideoPlayer::open(const std::string& path) {
    mPath = path;
    // The old engine's threads stop before it goes; its picture stays current until the new
    // video shows a frame.
    mEngine = std::make_unique<movie::PlayerImpl2>();
    if (mEngine->open(path)) {
        setClockTime(0.0);
        mEngine->setExternalClock(&mClockHandler);
        mEngine->start();
    }
    setRect(0, 0, -1, -1);
}

void VideoPlayer::restart() {
    mEngine = std::make_unique<movie::PlayerImpl2>();
    if (mEngine->open(mPath)) {
        mEngine->setExternalClock(&mClockHandler);
        mEngine->start();
        setClockTime(0.0);
    }
}

void VideoPlayer::update(float seconds) {
    // The lock makes this read and write one step against setClockTime; otherwise a seek between
    // the two would be overwritten by the older sum.
    std::lock_guard<std::mutex> lock(mClockLock);
    mClock.store(mClock.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}

void VideoPlayer::setClockTime(double seconds) {
    std::lock_guard<std::mutex> lock(mClockLock);
    mClock.store(static_cast<float>(seconds), std::memory_order_relaxed);
}

void VideoPlayer::seek(float seconds) {
    setClockTime(seconds);
    if (mEngine) mEngine->seek(seconds, 0);
}

bool VideoPlayer::isFinished() {
    return mEngine ? mEngine->isFinished() : true;
}

void VideoPlayer::setRect(int x, int y, int width, int height) {
    const std::pair<int, int> size = getSize();
    mX = x;
    mY = y;
    // For a 640 by 480 video, (0, 0, -1, -1) gives 640 by 480; without an engine the size is 0 by
    // 0.
    mWidth = width < 0 ? size.first : width;
    mHeight = height < 0 ? size.second : height;
}

double VideoPlayer::getDuration() {
    return mEngine ? mEngine->getDuration() : 0.0;
}

double VideoPlayer::getTime() {
    return mEngine ? mEngine->getTime() : 0.0;
}

std::pair<int, int> VideoPlayer::getSize() {
    if (!mEngine) return {0, 0};
    return {mEngine->getWidth(), mEngine->getHeight()};
}

boost::intrusive_ptr<Kit::DDImage> VideoPlayer::getImageRef() {
    if (mEngine) {
        // An empty answer leaves mCurrent alone, so the old picture lasts through gaps and after
        // open.
        if (boost::intrusive_ptr<Kit::DDImage> frame = mEngine->getFrame()) mCurrent = std::move(frame);
    }
    return mCurrent;
}

Kit::DDImage* VideoPlayer::getImage() {
    return getImageRef().get();
}

std::string VideoPlayer::getFileName() {
    return mEngine ? mEngine->getFileName() : std::string();
}

void VideoPlayer::draw(Kit::Graphics* g) {
    boost::intrusive_ptr<Kit::DDImage> picture = getImageRef();
    if (!picture || g == nullptr) return;
    g->DrawImage(picture.get(), Kit::Rect(mX, mY, mWidth, mHeight),
                 Kit::Rect(0, 0, picture->GetWidth(), picture->GetHeight()));
}

namespace movie {

boost::intrusive_ptr<Kit::Image> VideoLayerPlayer::currentFrame() {
    if (mPlayer.getSize().first <= 0) return nullptr;
    return mPlayer.getImageRef();
}

void registerVideoPlayers() {
    ispy::setVideoPlayerCreator([](const std::string& path) -> std::unique_ptr<ispy::VideoPlayerInterface> {
        return std::make_unique<VideoLayerPlayer>(path);
    });
}

} // namespace movie
