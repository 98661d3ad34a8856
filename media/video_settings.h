#pragma once

// The video engine's buffering, process-wide: the start-up passes the "Video" element of
// "./cfg.xml" once (app/ fills the wiring slot with setVideoSettings); players opened afterwards
// use the values.

#include <chrono>

namespace movie {

struct VideoSettings {
    // Slots of the picture ring.
    int frames = 3;
    // Byte limit of the packet queue.
    int packetBytes = 786432;
    // Milliseconds slept after each queued packet, after each decoded frame and between retries
    // of a full ring: 0 yields, a negative value does not pause at all.
    int sleepMs = 0;
};

// The most ring slots a "frames" setting gives.
constexpr int kMaxFrames = 64;

// frames and packetBytes of 0 or less take the defaults (3 pictures, 768 KB), frames above
// kMaxFrames are held to it; sleep is kept as given.
void setVideoSettings(int frames, int packetBytes, int sleepMs);
[[nodiscard]] VideoSettings videoSettings();

// The "sleep" pause of the worker threads.
void videoPause(int sleepMs);

// How long a player's thread waits before it looks again at what had nothing for it (a full
// packet queue, an empty one, no picture due, no free image).
inline constexpr auto kPollPause = std::chrono::milliseconds(10);

} // namespace movie
