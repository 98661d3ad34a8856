#include "media/player_impl.h"

#include "media/movie_player.h"
#include "media/video_settings.h"

#include "base/data_number.h"
#include "platform/file.h"
#include "platform/thread.h"

extern "C" {
#include <libavutil/time.h>
}

#include <chrono>
#include <cstdio>
#include <sys/types.h>

namespace movie {

namespace {

// The library's read buffer over the file.
constexpr int kReadBufferBytes = 64 * 1024;

} // namespace

// A video file the engine opened itself (a regular file, through the path resolver) and the
// library's reader over it. Used by the opening thread, then by the read thread alone.
class VideoSource {
public:
    ~VideoSource() {
        if (mContext != nullptr) {
            av_freep(&mContext->buffer);
            avio_context_free(&mContext);
        }
        if (mFile != nullptr) std::fclose(mFile);
    }

    // Empty when the file opened; else why not.
    std::string open(const std::string& path) {
        mFile = platform::OpenFile(path.c_str(), "rb");
        if (mFile == nullptr) return platform::PathExists(path) ? "not a regular file" : "missing";
        if (fseeko(mFile, 0, SEEK_END) != 0 || (mSize = ftello(mFile)) < 0 || fseeko(mFile, 0, SEEK_SET) != 0)
            return "not readable";
        if (mSize == 0) return "empty";
        if (mSize > PlayerImpl::kMaxFileBytes)
            return "larger than " + std::to_string(PlayerImpl::kMaxFileBytes) + " bytes";
        auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferBytes));
        if (buffer == nullptr) return "no memory for its reader";
        mContext = avio_alloc_context(buffer, kReadBufferBytes, 0, this, &VideoSource::read, nullptr,
                                      &VideoSource::seek);
        if (mContext == nullptr) {
            av_free(buffer);
            return "no memory for its reader";
        }
        return {};
    }

    [[nodiscard]] AVIOContext* context() const { return mContext; }

private:
    static int read(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<VideoSource*>(opaque);
        const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), self->mFile);
        if (got == 0) return std::ferror(self->mFile) != 0 ? AVERROR(EIO) : AVERROR_EOF;
        return static_cast<int>(got);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<VideoSource*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return self->mSize;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
        if (fseeko(self->mFile, static_cast<off_t>(offset), whence) != 0) return AVERROR(EIO);
        return ftello(self->mFile);
    }

    std::FILE* mFile = nullptr;
    std::int64_t mSize = 0;
    AVIOContext* mContext = nullptr;
};

std::string PlayerImplBase::describe() {
    char text[1024];
    std::snprintf(text, sizeof text, "%s (%dx%d)", mPath.c_str(), getWidth(), getHeight());
    return text;
}

PlayerImpl::PlayerImpl() {
    const VideoSettings settings = videoSettings();
    mPacketLimit = settings.packetBytes;
    mSleepMs = settings.sleepMs;
    mFramesSetting = settings.frames;
}

PlayerImpl::~PlayerImpl() {
    stop();
    closeStreams();
    mQueue.clear();
}

bool PlayerImpl::open(const std::string& path) {
    // The threads use what open replaces.
    stop();
    closeStreams();
    mPath = path;

    auto source = std::make_unique<VideoSource>();
    if (const std::string problem = source->open(path); !problem.empty()) return refuse(problem);
    AVFormatContext* rawInput = avformat_alloc_context();
    if (rawInput == nullptr) return refuse("no memory for its input");
    rawInput->pb = source->context();
    rawInput->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No protocol at all: a format that would open further files or addresses (a playlist, a
    // concatenation list) finds none it may use.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // On failure the library frees the context it was given (the reader stays ours).
    const int opened = avformat_open_input(&rawInput, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    mSource = std::move(source);
    if (opened < 0) return refuse("not a video the library reads");
    mInput.reset(rawInput);
    if (avformat_find_stream_info(mInput.get(), nullptr) < 0) return refuse("its streams cannot be read");
    for (unsigned i = 0; i < mInput->nb_streams; ++i) {
        if (mInput->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            mStreamIndex = static_cast<int>(i);
            mStream = mInput->streams[i];
            break;
        }
    }
    if (mStream == nullptr) return refuse("no video stream");
    mCodec = avcodec_find_decoder(mStream->codecpar->codec_id);
    if (mCodec == nullptr) return refuse("no decoder for its video stream");
    mCodecContext.reset(avcodec_alloc_context3(mCodec));
    if (!mCodecContext || avcodec_parameters_to_context(mCodecContext.get(), mStream->codecpar) < 0 ||
        avcodec_open2(mCodecContext.get(), mCodec, nullptr) < 0)
        return refuse("its decoder does not open");

    mWidth = mCodecContext->width;
    mHeight = mCodecContext->height;
    mDurationKnown = mInput->duration != AV_NOPTS_VALUE && mInput->duration > 0;
    mDuration = mDurationKnown ? static_cast<double>(mInput->duration) * 0.000001 : 0.0;
    // The decoder's own rate, else the stream's: for decoding the context's time base is unset.
    AVRational rate = mCodecContext->framerate;
    if (rate.num <= 0 || rate.den <= 0) rate = mStream->avg_frame_rate;
    mTick = rate.num > 0 && rate.den > 0 ? static_cast<double>(rate.den) / rate.num : 0.0;
    mCodecName = mCodec->long_name != nullptr ? mCodec->long_name : mCodec->name;

    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        mFinished = false;
        mEndOfInput = false;
        mDecodingDone = false;
    }
    if (!createPictureResources())
        return refuse("pictures of " + std::to_string(mWidth) + " x " + std::to_string(mHeight) +
                      " cannot be held");
    return true;
}

bool PlayerImpl::refuse(const std::string& reason) {
    Kit::LogDataProblem("video \"" + mPath + "\" not opened: " + reason);
    closeStreams();
    return false;
}

void PlayerImpl::closeStreams() {
    freePictureResources();
    mCodecContext.reset();
    mInput.reset();
    mSource.reset();
    mCodec = nullptr;
    mStream = nullptr;
    mStreamIndex = -1;
    mWidth = 0;
    mHeight = 0;
    mDuration = 0.0;
    mDurationKnown = false;
    mTick = 0.0;
    mCodecName.clear();
    mVideoClock = 0.0;
    mDecodeGeneration = 0;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mSeekGeneration = 0;
    mQuit = false;
    mFinished = true;
    mSeekPending = false;
}

void PlayerImpl::start() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mInput || !mCodecContext || mCodec == nullptr) return;
    if (mReader.joinable() || mDecoder.joinable() || mClock.joinable()) return;
    mInternalClock = 0.0;
    mFinished = false;
    mDecodingDone = false;
    mLastAdvance = av_gettime_relative();
    // Through the platform's start, like every thread of the game: a stack overflow in one of
    // them still leaves a crash report.
    mReader = platform::StartThread([this] { readThread(); });
    mDecoder = platform::StartThread([this] { decodeThread(); });
    mClock = platform::StartThread([this] { clockThread(); });
}

void PlayerImpl::stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        mQuit = true;
    }
    joinThreads();
}

void PlayerImpl::joinThreads() {
    if (mReader.joinable()) mReader.join();
    if (mDecoder.joinable()) mDecoder.join();
    if (mClock.joinable()) mClock.join();
}

void PlayerImpl::restart() {
    // The decoder context is the decode thread's while it runs, so it is flushed after stop.
    stop();
    if (mCodecContext) avcodec_flush_buffers(mCodecContext.get());
    mQueue.clear();
    const std::string path = mPath;
    if (open(path)) start();
}

void PlayerImpl::setExternalClock(ExternalClockHandler* handler) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mExternalClock = handler;
    // Detaching continues the internal clock from now on.
    if (handler == nullptr) mLastAdvance = av_gettime_relative();
}

void PlayerImpl::seek(double seconds, int flags) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mSeekPending = true;
    mSeekFlags = flags;
    mSeekTarget = static_cast<std::int64_t>(seconds * 1000000.0);
    if (mDurationKnown && mInput && mSeekTarget > mInput->duration) mSeekTarget = mInput->duration;
}

std::int64_t PlayerImpl::pendingSeekTarget() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSeekPending ? mSeekTarget : -1;
}

bool PlayerImpl::decodingDone() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mDecodingDone;
}

double PlayerImpl::getTime() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return clockNow();
}

double PlayerImpl::clockNow() {
    return mExternalClock != nullptr ? mExternalClock->getTime() : mInternalClock;
}

void PlayerImpl::setClock(double seconds) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mExternalClock != nullptr)
        mExternalClock->setTime(seconds);
    else
        mInternalClock = seconds;
}

bool PlayerImpl::isFinished() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mFinished;
}

void PlayerImpl::setTime(double seconds, double /*lastShownTime*/) {
    setClock(seconds);
}

std::string PlayerImpl::describe() {
    const std::string base = PlayerImplBase::describe();
    char text[1200];
    std::snprintf(text, sizeof text, "%s \nCodec=%s", base.c_str(), mCodecName.c_str());
    return text;
}

void PlayerImpl::readThread() {
    PacketPtr packet(av_packet_alloc());
    std::unique_lock<std::recursive_mutex> lock(mLock);
    while (!mQuit) {
        if (mSeekPending) {
            const std::int64_t target =
                av_rescale_q(mSeekTarget, AVRational{1, AV_TIME_BASE}, mStream->time_base);
            if (av_seek_frame(mInput.get(), mStreamIndex, target, mSeekFlags & ~kSeekKeepClock) >= 0) {
                ++mSeekGeneration;
                mQueue.clear();
                mQueue.pushFlush(mSeekGeneration);
                if ((mSeekFlags & kSeekKeepClock) == 0)
                    setTime(static_cast<double>(mSeekTarget) * 0.000001, -1.0);
            }
            mSeekPending = false;
        }
        lock.unlock();
        if (mQueue.byteTotal() > static_cast<std::size_t>(mPacketLimit)) {
            std::this_thread::sleep_for(kPollPause);
        } else if (!packet || av_read_frame(mInput.get(), packet.get()) < 0) {
            // The end of the input, or a read error, which ends it the same way.
            lock.lock();
            mEndOfInput = true;
            return;
        } else if (packet->stream_index == mStreamIndex) {
            // A packet whose data cannot be made owned is dropped.
            // Only this thread changes the seek count.
            if (!mQueue.push(packet.get(), mSeekGeneration)) av_packet_unref(packet.get());
            videoPause(mSleepMs);
        } else {
            av_packet_unref(packet.get());
        }
        lock.lock();
    }
    mEndOfInput = true;
}

void PlayerImpl::handleFrame(AVFrame* frame) {
    // The decoding timestamp of the packet that returned the frame, else the presentation time
    // the decoder carried to it; frames drained at the end have neither.
    std::int64_t stamp = frame->pkt_dts;
    if (stamp == AV_NOPTS_VALUE) stamp = frame->pts;
    if (stamp == AV_NOPTS_VALUE) stamp = 0;
    double time = static_cast<double>(stamp) * av_q2d(mStream->time_base);
    if (time == 0.0)
        time = mVideoClock;
    else
        mVideoClock = time;
    mVideoClock += mTick + frame->repeat_pict * (mTick * 0.5);
    queuePicture(frame, time);
    videoPause(mSleepMs);
}

void PlayerImpl::decodeThread() {
    FramePtr frame(av_frame_alloc());
    AVCodecContext* context = mCodecContext.get();
    bool quit = false;
    while (frame) {
        bool endOfInput = false;
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            quit = mQuit;
            endOfInput = mEndOfInput;
        }
        if (quit) break;
        PacketQueue::Entry entry;
        if (!mQueue.pop(entry)) {
            // The end of the input was seen before the queue was found empty: nothing follows.
            if (endOfInput) break;
            std::this_thread::sleep_for(kPollPause);
            continue;
        }
        mDecodeGeneration = entry.generation;
        if (entry.flush) {
            avcodec_flush_buffers(context);
            continue;
        }
        int sent = avcodec_send_packet(context, entry.packet.get());
        while (true) {
            const int received = avcodec_receive_frame(context, frame.get());
            if (received < 0) break;
            handleFrame(frame.get());
            av_frame_unref(frame.get());
        }
        // A full decoder takes the packet once its pictures are out; a packet it rejects is
        // dropped and decoding goes on.
        if (sent == AVERROR(EAGAIN)) {
            sent = avcodec_send_packet(context, entry.packet.get());
            while (sent >= 0 && avcodec_receive_frame(context, frame.get()) >= 0) {
                handleFrame(frame.get());
                av_frame_unref(frame.get());
            }
        }
    }
    // The decoder holds pictures back (reordering): drain them so the last ones are shown.
    if (frame && !quit && avcodec_send_packet(context, nullptr) >= 0) {
        while (avcodec_receive_frame(context, frame.get()) >= 0) {
            handleFrame(frame.get());
            av_frame_unref(frame.get());
            std::lock_guard<std::recursive_mutex> lock(mLock);
            if (mQuit) break;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mDecodingDone = true;
}

void PlayerImpl::clockThread() {
    while (true) {
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            if (mQuit) break;
            if (mExternalClock == nullptr) {
                const std::int64_t now = av_gettime_relative();
                mInternalClock += static_cast<double>(now - mLastAdvance) * 0.000001;
                mLastAdvance = now;
            }
        }
        if (!refresh()) break;
        std::this_thread::sleep_for(kPollPause);
    }
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mFinished = true;
}

} // namespace movie
