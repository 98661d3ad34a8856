#include "media/player_impl2.h"

#include "media/video_settings.h"
#include "render/display/dd_interface.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <chrono>
#include <limits>

namespace movie {

namespace {

// The picture buffers' row alignment, which the scaler's vector code wants.
constexpr int kAlign = 32;

boost::intrusive_ptr<Kit::DDImage> makeImage(int width, int height) {
    boost::intrusive_ptr<Kit::DDImage> image(new Kit::DDImage());
    image->Create(width, height);
    image->SetVideoMemory(true);
    return image;
}

} // namespace

bool PictureRing::create(int slotCount, int width, int height) {
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGB24, width, height, kAlign);
    if (size <= 0) return false;
    slots.resize(static_cast<std::size_t>(slotCount));
    for (Slot& slot : slots) {
        slot.buffer.reset(static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(size))));
        if (!slot.buffer) return false;
        if (av_image_fill_arrays(slot.planes, slot.lineSizes, slot.buffer.get(), AV_PIX_FMT_RGB24, width,
                                 height, kAlign) < 0)
            return false;
    }
    return true;
}

PlayerImpl2::PlayerImpl2(bool reportFrontFromStart) : mHasFrame(reportFrontFromStart) {}

PlayerImpl2::~PlayerImpl2() {
    // The threads call this class's overrides: they end before its parts go.
    stop();
    freePictureResources();
    mFront.reset();
    mPool.clear();
}

boost::intrusive_ptr<Kit::DDImage> PlayerImpl2::getFrame() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mHasFrame ? mFront : nullptr;
}

bool PlayerImpl2::createPictureResources() {
    if (mWidth <= 0 || mHeight <= 0 || mWidth > kMaxSide || mHeight > kMaxSide ||
        av_image_check_size(static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0, nullptr) < 0)
        return false;
    const std::size_t pictureBytes = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4;
    const auto slots = static_cast<std::size_t>(mFramesSetting);
    if (pictureBytes > kMaxRingBytes / (slots + 2)) return false;
    if (mCodecContext->pix_fmt == AV_PIX_FMT_NONE) return false;

    std::lock_guard<std::recursive_mutex> lock(mLock);
    mLastShown = 0.0;
    auto ring = std::make_unique<PictureRing>();
    if (!ring->create(mFramesSetting, mWidth, mHeight)) return false;
    mScale.reset(sws_getContext(mWidth, mHeight, mCodecContext->pix_fmt, mWidth, mHeight, AV_PIX_FMT_RGB24,
                                SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!mScale) return false;
    mRing = std::move(ring);
    ++mResourceBuilds;
    mPixelFormat = mCodecContext->pix_fmt;
    mPool.clear();
    for (std::size_t i = 0; i < kPoolImages; ++i)
        mPool.push_back(makeImage(mWidth, mHeight));
    mFront = mPool.front();
    return true;
}

void PlayerImpl2::freePictureResources() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mRing.reset();
    mScale.reset();
}

void PlayerImpl2::setTime(double seconds, double lastShownTime) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    PlayerImpl::setTime(seconds, lastShownTime);
    mLastShown = lastShownTime;
    if (mRing) {
        std::lock_guard<std::mutex> ringLock(mRing->lock);
        mRing->count = 0;
        mRing->readIndex = 0;
        mRing->writeIndex = 0;
    }
}

bool PlayerImpl2::storePicture(AVFrame* frame, double presentationTime) {
    PictureRing& ring = *mRing;
    int slotIndex = 0;
    {
        std::lock_guard<std::mutex> ringLock(ring.lock);
        if (ring.count >= static_cast<int>(ring.slots.size())) return false;
        slotIndex = ring.writeIndex;
    }
    // The write slot is not readable until the count grows, and setTime (which resets the
    // indices) waits for the main lock this thread holds.
    PictureRing::Slot& slot = ring.slots[static_cast<std::size_t>(slotIndex)];
    sws_scale(mScale.get(), frame->data, frame->linesize, 0, mHeight, slot.planes, slot.lineSizes);
    slot.time = presentationTime;
    std::lock_guard<std::mutex> ringLock(ring.lock);
    ring.writeIndex = (ring.writeIndex + 1) % static_cast<int>(ring.slots.size());
    ++ring.count;
    ++ring.totalWritten;
    return true;
}

void PlayerImpl2::queuePicture(AVFrame* frame, double presentationTime) {
    // The frame must fit the pictures made at open; a stream that changes size mid-way is not
    // converted past its first size.
    if (frame->width != mWidth || frame->height != mHeight || frame->format != mPixelFormat) return;
    std::unique_lock<std::recursive_mutex> lock(mLock);
    while (!mQuit && mRing) {
        if (mDecodeGeneration != mSeekGeneration) return;
        // More than half a second late: never converted.
        if (presentationTime < clockNow() - 0.5) return;
        if (storePicture(frame, presentationTime)) return;
        lock.unlock();
        videoPause(mSleepMs);
        lock.lock();
    }
}

boost::intrusive_ptr<Kit::DDImage> PlayerImpl2::freeImage() {
    for (const boost::intrusive_ptr<Kit::DDImage>& image : mPool)
        if (image->use_count() == 1) return image;
    if (mPool.size() >= kMaxPoolImages) return nullptr;
    mPool.push_back(makeImage(mWidth, mHeight));
    return mPool.back();
}

std::size_t PlayerImpl2::poolSize() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mPool.size();
}

int PlayerImpl2::pictureResourceBuilds() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mResourceBuilds;
}

void PlayerImpl2::showOldest(Kit::DDImage& target) {
    PictureRing& ring = *mRing;
    std::lock_guard<std::mutex> ringLock(ring.lock);
    if (ring.count == 0) return;
    // The ring's lock orders the slot's pixels: the writer filled them before it counted the slot
    // under this lock.
    const PictureRing::Slot& slot = ring.slots[static_cast<std::size_t>(ring.readIndex)];
    std::uint32_t* bits = target.GetBits();
    for (int y = 0; y < mHeight; ++y) {
        const std::uint8_t* source = slot.planes[0] + static_cast<std::ptrdiff_t>(y) * slot.lineSizes[0];
        std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x, source += 3)
            row[x] =
                0xFF000000u | (std::uint32_t{source[0]} << 16) | (std::uint32_t{source[1]} << 8) | source[2];
    }
    {
        // The changed bits release the image's display surface (the main thread builds a new
        // one when it draws the image): the display's surfaces change only under its lock.
        Kit::DDInterface* display = target.mDisplay;
        if (display != nullptr) {
            std::lock_guard<Kit::CriticalSection> displayLock(display->GetLock());
            target.BitsChanged();
        } else {
            target.BitsChanged();
        }
    }
    target.CommitBits();
    ring.readIndex = (ring.readIndex + 1) % static_cast<int>(ring.slots.size());
    --ring.count;
}

bool PlayerImpl2::refresh() {
    std::unique_lock<std::recursive_mutex> lock(mLock);
    const double clock = clockNow();
    if (clock <= mLastShown) {
        lock.unlock();
        std::this_thread::sleep_for(kPollPause);
        return true;
    }
    double pictureTime = 0.0;
    while (true) {
        if (mQuit || !mRing) return false;
        bool empty = false;
        int count = 0;
        {
            std::lock_guard<std::mutex> ringLock(mRing->lock);
            count = mRing->count;
            empty = count == 0;
            if (!empty) pictureTime = mRing->slots[static_cast<std::size_t>(mRing->readIndex)].time;
        }
        // An empty ring ends playback once decoding is done: the end of the video.
        if (empty) return !mDecodingDone;
        if (pictureTime >= clock) break;
        // Late. The only picture left and the clock well past the last one shown: decoding has
        // fallen behind, so skip ahead a second rather than decode every frame in between. A
        // seek the game asked for and the read thread has not served yet is not replaced: it
        // moves the stream already, and replacing it would lose where the game wanted to go.
        // Nor does it before the first picture after a served seek is shown: the pictures still
        // in the ring are late only because the clock jumped, and skipping ahead would land the
        // clip a second past where the game put it.
        if (count == 1 && mLastShown >= 0.0 && clock > mLastShown + 0.5) {
            if (!mSeekPending) seek(clock + 1.0, kSeekKeepClock);
            if (mDecodingDone || pictureTime < clock - 1.0) break;
        }
        {
            std::lock_guard<std::mutex> ringLock(mRing->lock);
            if (mRing->count > 0) {
                mRing->readIndex = (mRing->readIndex + 1) % static_cast<int>(mRing->slots.size());
                --mRing->count;
            }
        }
        lock.unlock();
        lock.lock();
    }
    // Every image held (the game keeps older pictures): this one waits in the ring.
    boost::intrusive_ptr<Kit::DDImage> target = freeImage();
    if (!target) {
        lock.unlock();
        std::this_thread::sleep_for(kPollPause);
        return true;
    }
    // After a seek the clock moves to just before the first picture that lies after it.
    if (mLastShown < 0.0 && clock < pictureTime) setClock(pictureTime - mTick);
    mLastShown = pictureTime;
    lock.unlock();

    // Only the pool and this thread hold the target: getFrame hands out the front alone.
    showOldest(*target);
    lock.lock();
    if (!mRing) return false;
    mHasFrame = true;
    mFront = std::move(target);
    mFrontTime = pictureTime;
    return true;
}

std::uint64_t PlayerImpl2::picturesWritten() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mRing) return 0;
    std::lock_guard<std::mutex> ringLock(mRing->lock);
    return mRing->totalWritten;
}

double PlayerImpl2::frontTime() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mFrontTime;
}

double PlayerImpl2::lastShownTime() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mLastShown;
}

} // namespace movie
