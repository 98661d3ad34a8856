#pragma once

// The one source of time. Everything that reads the time or sleeps goes through the active
// clock, so loop timing and every timeout can be stepped by hand in tests.

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, 32 bits: it wraps after about 49.7 days, so
    // compare readings by unsigned difference (now - then), never by <.
    [[nodiscard]] virtual std::uint32_t TickCount() = 0;
    // A high-resolution monotonic count and its counts per second.
    [[nodiscard]] virtual std::uint64_t PerformanceCounter() = 0;
    [[nodiscard]] virtual std::uint64_t PerformanceFrequency() = 0;
    // The processor's cycle (time-stamp) counter, for the profiler; its rate is measured by the
    // caller against the performance counter.
    [[nodiscard]] virtual std::uint64_t CycleCounter() = 0;
    // Seconds since 1970-01-01 UTC.
    [[nodiscard]] virtual std::int64_t CalendarSeconds() = 0;
    // Broken-down local time of the calendar seconds.
    [[nodiscard]] virtual std::tm LocalTime() = 0;
    // Sleep(0) gives the rest of the time slice away.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The real clock: monotonic time, the system's calendar and time zone.
class SystemClock final : public Clock {
public:
    std::uint32_t TickCount() override;
    std::uint64_t PerformanceCounter() override;
    std::uint64_t PerformanceFrequency() override;
    std::uint64_t CycleCounter() override;
    std::int64_t CalendarSeconds() override;
    std::tm LocalTime() override;
    void Sleep(std::uint32_t milliseconds) override;
};

// A clock that moves only when told to, or when someone sleeps on it (Sleep advances it and
// returns at once). The performance and cycle counters count nanoseconds; local time is UTC.
// Safe to use from several threads.
//
// Once a thread is made its stepper, only that thread moves the time (Advance, or its own
// sleeps): another thread's Sleep waits until the time has been moved past its wake-up, as a
// worker waiting on the real clock would, instead of jumping the stepper's time forward at a
// moment nobody chose.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint32_t startTick = 0, std::int64_t startCalendarSeconds = 0);

    void Advance(std::uint32_t milliseconds);
    void AdvanceNanoseconds(std::uint64_t nanoseconds);
    // Total time slept on this clock, in milliseconds.
    [[nodiscard]] std::uint64_t SleptMilliseconds() const;
    // Makes the calling thread the only one that moves the time.
    void MakeStepper();
    // Whether another thread than the stepper sleeps on the clock and wakes only after a step.
    [[nodiscard]] bool HasWaitingSleeper() const;

    std::uint32_t TickCount() override;
    std::uint64_t PerformanceCounter() override;
    std::uint64_t PerformanceFrequency() override;
    std::uint64_t CycleCounter() override;
    std::int64_t CalendarSeconds() override;
    std::tm LocalTime() override;
    void Sleep(std::uint32_t milliseconds) override;

private:
    mutable std::mutex mLock;
    std::condition_variable mStepped;
    std::uint32_t mStartTick;
    std::int64_t mStartCalendar;
    std::uint64_t mElapsedNs = 0;
    std::uint64_t mSleptMs = 0;
    std::optional<std::thread::id> mStepper;
    std::multiset<std::uint64_t> mWakes; // the waiting sleepers' wake-up times
};

// The active clock (the system clock until one is set).
[[nodiscard]] Clock& GetClock();
// Makes `clock` active (null: the system clock) and returns the one active before. The clock
// must outlive its time as the active one.
Clock* SetClock(Clock* clock);

// Makes a clock active for a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : mPrevious(SetClock(&clock)) {}
    ~ScopedClock() { SetClock(mPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

// The active clock's readings, shaped as the callers use them.
[[nodiscard]] std::uint32_t GetTickCount();
[[nodiscard]] std::uint64_t QueryPerformanceCounter();
[[nodiscard]] std::uint64_t QueryPerformanceFrequency();
[[nodiscard]] std::uint64_t ReadCycleCounter();
[[nodiscard]] std::int64_t CalendarSeconds();
[[nodiscard]] std::tm LocalTime();
void Sleep(std::uint32_t milliseconds);

// Requests for a finer system timer period: the timers here are fine already, so these do
// nothing and report success (0).
std::uint32_t BeginTimerPeriod(std::uint32_t milliseconds);
std::uint32_t EndTimerPeriod(std::uint32_t milliseconds);

} // namespace platform
