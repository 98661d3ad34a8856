/*
 * Keeps three process-wide video settings that any thread can read or set, and carries out the
 * worker threads' pause.
 */
#include "media/video_settings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace movie {

namespace {

std::atomic<int> gFrames{VideoSettings{}.frames};
std::atomic<int> gPacketBytes{VideoSettings{}.packetBytes};
std::atomic<int> gSleepMs{VideoSettings{}.sleepMs};

} // namespace

void setVideoSettings(int frames, int packetBytes, int sleepMs) {
    const VideoSettings defaults;
    // A frames value of 100 becomes 64, 0 becomes 3 and 5 stays 5. sleepMs passes unchanged,
    // because videoPause gives 0 and negative values their own meaning.
    gFrames = frames > 0 ? std::min(frames, kMaxFrames) : defaults.frames;
    gPacketBytes = packetBytes > 0 ? packetBytes : defaults.packetBytes;
    gSleepMs = sleepMs;
}

VideoSettings videoSettings() {
    return VideoSettings{gFrames.load(), gPacketBytes.load(), gSleepMs.load()};
}

void videoPause(int sleepMs) {
    if (sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    else if (sleepMs == 0)
        std::this_thread::yield();
}

} // namespace movie
