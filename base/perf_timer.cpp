#include "base/perf_timer.h"

#include "platform/clock.h"
#include "platform/thread.h"

namespace Kit {

PerfTimer gFrameRateTimer;

void PerfTimer::Start() {
    mRunning = true;
    mStart = platform::QueryPerformanceCounter();
}

void PerfTimer::Stop() {
    if (!mRunning) return;
    CalcDuration();
    mRunning = false;
}

double PerfTimer::GetDuration() {
    if (mRunning) CalcDuration();
    return mDuration;
}

void PerfTimer::CalcDuration() {
    const std::uint64_t now = platform::QueryPerformanceCounter();
    const std::uint64_t frequency = platform::QueryPerformanceFrequency();
    // duration = (now − start) × 1000 ÷ frequency, in milliseconds.
    mDuration =
        frequency == 0 ? 0.0 : static_cast<double>(now - mStart) * 1000.0 / static_cast<double>(frequency);
}

namespace {

std::int64_t gCpuSpeed = 0;

} // namespace

std::int64_t MeasureCpuSpeed() {
    const platform::ThreadPriority previous = platform::CurrentThreadPriority();
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Highest);
    const std::uint64_t frequency = platform::QueryPerformanceFrequency();
    if (frequency == 0) {
        platform::SetCurrentThreadPriority(previous);
        return 0;
    }
    // Cycles while the performance counter moves on by 1/100 of a second, times 100. Spinning
    // (not sleeping) keeps the thread on the processor, so nothing else's cycles are counted
    // and the wake-up delay of a sleep is not added to the interval.
    const std::uint64_t target = platform::QueryPerformanceCounter() + frequency / 100;
    const std::uint64_t startCycles = platform::ReadCycleCounter();
    while (platform::QueryPerformanceCounter() < target) {
    }
    const std::uint64_t endCycles = platform::ReadCycleCounter();
    platform::SetCurrentThreadPriority(previous);
    return static_cast<std::int64_t>(endCycles - startCycles) * 100;
}

std::int64_t GetCpuSpeed() {
    if (gCpuSpeed > 0) return gCpuSpeed;
    const std::int64_t measured = MeasureCpuSpeed();
    gCpuSpeed = measured > 0 ? measured : 1;
    return gCpuSpeed;
}

} // namespace Kit
