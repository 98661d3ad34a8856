#pragma once

// A millisecond timer on the performance counter, and the processor's cycle rate.

#include <cstdint>

namespace Kit {

// Not locked: one thread at a time.
class PerfTimer {
public:
    // Starts (or restarts) timing from now.
    void Start();
    // Freezes the duration; nothing happens when the timer is not running.
    void Stop();
    // Milliseconds: the time so far while running (the timer keeps running), else the frozen
    // duration of the last Start–Stop.
    [[nodiscard]] double GetDuration();

private:
    void CalcDuration();

    std::uint64_t mStart = 0;
    double mDuration = 0;
    bool mRunning = false;
};

// The timer with which the drawing loop counts frames per second.
extern PerfTimer gFrameRateTimer;

// Processor cycles per second, measured once (MeasureCpuSpeed) and cached; 1 when the
// measurement gives nothing.
[[nodiscard]] std::int64_t GetCpuSpeed();

// One measurement: at the highest priority below time-critical, the cycle counter's advance
// while the thread spins until the performance counter has moved on by 1/100 of its frequency,
// times 100; 0 when the counter has no frequency. The spin reads the active clock, so under a
// clock stepped by hand the clock must move on as it is read.
[[nodiscard]] std::int64_t MeasureCpuSpeed();

} // namespace Kit
