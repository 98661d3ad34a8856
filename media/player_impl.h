#pragma once

// The video engine. movie::PlayerImplBase holds the file name and the external clock and gives
// the neutral answers; movie::PlayerImpl opens the file with FFmpeg and runs three worker
// threads: the read thread fills the packet queue (bounded in bytes) and serves seek requests,
// the decode thread turns packets into frames and hands them to queuePicture, the clock thread
// advances the internal clock (without an external one) and calls refresh until it reports the
// end. movie::PlayerImpl keeps no pictures; movie::PlayerImpl2 (player_impl2.h) does, and is the
// only engine that is ever made.
//
// Threads and locks. The main lock guards the flags, the seek request, the internal clock and
// (in PlayerImpl2) the last shown time and the swap of the images; the packet queue and the
// picture ring have their own locks, always taken after the main lock, never before it. While
// the threads run, the input belongs to the read thread and the decoder context to the decode
// thread: the size, the duration, the codec tick and the decoder's name are read once at open.

#include "media/ffmpeg_handles.h"
#include "media/packet_queue.h"

#include "render/display/dd_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace movie {

class ExternalClockHandler;
class VideoSource;

class PlayerImplBase {
public:
    PlayerImplBase() = default;
    PlayerImplBase(const PlayerImplBase&) = delete;
    PlayerImplBase& operator=(const PlayerImplBase&) = delete;
    virtual ~PlayerImplBase() = default;

    [[nodiscard]] virtual bool open(const std::string& /*path*/) { return false; }
    virtual void start() {}
    virtual void stop() {}
    virtual void restart() {}
    [[nodiscard]] virtual int getWidth() { return 0; }
    [[nodiscard]] virtual int getHeight() { return 0; }
    // Not owned; null: the internal clock.
    virtual void setExternalClock(ExternalClockHandler* handler) { mExternalClock = handler; }
    // The shown picture with one more reference, or none.
    [[nodiscard]] virtual boost::intrusive_ptr<Kit::DDImage> getFrame() { return nullptr; }
    [[nodiscard]] virtual bool createPictureResources() { return true; }
    virtual void freePictureResources() {}
    // Whether playback goes on.
    [[nodiscard]] virtual bool refresh() { return false; }
    // Flag 8 keeps the clock; the other bits go to the library's seek.
    virtual void seek(double /*seconds*/, int /*flags*/) {}
    [[nodiscard]] virtual double getDuration() { return 0.0; }
    [[nodiscard]] virtual double getTime() { return 0.0; }
    [[nodiscard]] virtual bool isFinished() { return true; }
    // "path (WxH)".
    [[nodiscard]] virtual std::string describe();

    [[nodiscard]] const std::string& getFileName() const { return mPath; }

protected:
    std::string mPath;
    ExternalClockHandler* mExternalClock = nullptr;
};

class PlayerImpl : public PlayerImplBase {
public:
    // The seek flag that keeps the clock.
    static constexpr int kSeekKeepClock = 8;

    PlayerImpl();
    // Stops the threads, closes the streams and frees the queued packets.
    ~PlayerImpl() override;

    // False for a file that cannot be opened (missing, not a regular file, larger than
    // kMaxFileBytes), is no video the library reads, has no video stream or no decoder, or
    // pictures too large to hold; everything is closed again then, and one line of the game
    // log names the file and the reason. The engine opens the file itself (regular files only,
    // never waiting in the open) and the library reads it through that handle: it opens no
    // file or address of its own, not even one the video names.
    [[nodiscard]] bool open(const std::string& path) override;

    // The largest video file the engine opens.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{4} << 30;
    void start() override;
    // Asks the threads to quit and waits for all three.
    void stop() override;
    void restart() override;
    [[nodiscard]] int getWidth() override { return mWidth; }
    [[nodiscard]] int getHeight() override { return mHeight; }
    void setExternalClock(ExternalClockHandler* handler) override;
    void seek(double seconds, int flags) override;
    [[nodiscard]] double getDuration() override { return mDuration; }
    [[nodiscard]] double getTime() override;
    [[nodiscard]] bool isFinished() override;
    [[nodiscard]] std::string describe() override;

    // Sets the clock (the external handler's, else the internal one); PlayerImpl2 also stores
    // the last shown time and empties its ring.
    virtual void setTime(double seconds, double lastShownTime);
    // Takes no action; kept so the engines keep their shape.
    virtual void reserved() {}
    // Decode thread: a decoded frame and its presentation time in seconds.
    virtual void queuePicture(AVFrame* /*frame*/, double /*presentationTime*/) {}

    // One codec tick in seconds (1 / frame rate), 0 when the rate is unknown.
    [[nodiscard]] double codecTick() const { return mTick; }
    // The seek target waiting for the read thread, in microseconds; -1 when none is pending.
    [[nodiscard]] std::int64_t pendingSeekTarget();
    // Whether the decode thread has handed over every picture of the input (until a seek or a
    // restart); the last ones may still wait in the ring for their time.
    [[nodiscard]] bool decodingDone();

protected:
    // Frees the picture resources, closes the decoder and the input.
    void closeStreams();
    // Logs why the file did not open, closes everything again; false.
    bool refuse(const std::string& reason);
    // The clock without the main lock's protection of the internal one.
    [[nodiscard]] double clockNow();
    void setClock(double seconds);

    std::recursive_mutex mLock;
    PacketQueue mQueue;
    // The opened file and the library's reader over it; it outlives mInput.
    std::unique_ptr<VideoSource> mSource;
    int mPacketLimit = 0;
    int mSleepMs = 0;
    int mFramesSetting = 3;

    FormatContextPtr mInput;
    CodecContextPtr mCodecContext;
    const AVCodec* mCodec = nullptr;
    AVStream* mStream = nullptr;
    int mStreamIndex = -1;

    // Read at open, so the main thread never reads the context or the input while the threads run.
    int mWidth = 0;
    int mHeight = 0;
    double mDuration = 0.0;
    bool mDurationKnown = false;
    double mTick = 0.0;
    std::string mCodecName;

    // Under mLock.
    bool mQuit = false;
    bool mFinished = true;
    bool mEndOfInput = false;
    bool mDecodingDone = false;
    bool mSeekPending = false;
    int mSeekFlags = 0;
    std::int64_t mSeekTarget = 0;
    double mInternalClock = 0.0;
    std::int64_t mLastAdvance = 0;

    // Served seeks (under mLock). A picture decoded from a packet read before the latest seek
    // is not queued: it would set the clock after the seek to a time from before it.
    unsigned mSeekGeneration = 0;

    // Decode thread only (reset by closeStreams): the running time, and the seek count of the
    // packet being decoded.
    double mVideoClock = 0.0;
    unsigned mDecodeGeneration = 0;

private:
    void readThread();
    void decodeThread();
    void clockThread();
    // Decode thread: the frame's time, the video clock, queuePicture and the pause.
    void handleFrame(AVFrame* frame);
    void joinThreads();

    std::thread mReader;
    std::thread mDecoder;
    std::thread mClock;
};

} // namespace movie
