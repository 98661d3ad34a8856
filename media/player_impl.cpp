#include "media/player_impl.h"

#include "media/movie_player.h"
#include "media/video_settings.h"

#include "platform/path.h"

extern "C" {
#include <libavutil/time.h>
}

#include <chrono>
#include <cstdio>

namespace movie {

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

    AVFormatContext* rawInput = nullptr;
    // By file name through the resolver: videos stay on disk, outside the archives.
    const std::string resolved = platform::ResolvePath(path);
    if (avformat_open_input(&rawInput, resolved.c_str(), nullptr, nullptr) < 0) return false;
    mInput.reset(rawInput);
    if (avformat_find_stream_info(mInput.get(), nullptr) < 0) {
        closeStreams();
        return false;
    }
    for (unsigned i = 0; i < mInput->nb_streams; ++i) {
        if (mInput->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            mStreamIndex = static_cast<int>(i);
            mStream = mInput->streams[i];
            break;
        }
    }
    if (mStream == nullptr) {
        closeStreams();
        return false;
    }
    mCodec = avcodec_find_decoder(mStream->codecpar->codec_id);
    if (mCodec == nullptr) {
        closeStreams();
        return false;
    }
    mCodecContext.reset(avcodec_alloc_context3(mCodec));
    if (!mCodecContext || avcodec_parameters_to_context(mCodecContext.get(), mStream->codecpar) < 0 ||
        avcodec_open2(mCodecContext.get(), mCodec, nullptr) < 0) {
        closeStreams();
        return false;
    }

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
    if (!createPictureResources()) {
        closeStreams();
        return false;
    }
    return true;
}

void PlayerImpl::closeStreams() {
    freePictureResources();
    mCodecContext.reset();
    mInput.reset();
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
    mReader = std::thread([this] { readThread(); });
    mDecoder = std::thread([this] { decodeThread(); });
    mClock = std::thread([this] { clockThread(); });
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
            const std::int64_t target = av_rescale_q(mSeekTarget, AVRational{1, AV_TIME_BASE}, mStream->time_base);
            if (av_seek_frame(mInput.get(), mStreamIndex, target, mSeekFlags & ~kSeekKeepClock) >= 0) {
                ++mSeekGeneration;
                mQueue.clear();
                mQueue.pushFlush(mSeekGeneration);
                if ((mSeekFlags & kSeekKeepClock) == 0) setTime(static_cast<double>(mSeekTarget) * 0.000001, -1.0);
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
