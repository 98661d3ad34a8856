/*
 * Routes time readings and sleeps through one atomically swapped clock pointer, which starts at
 * the system clock. The manual clock derives its readings from a single elapsed nanosecond count
 * under a mutex, so they stay in step with each other. Moving that count wakes the threads blocked
 * in its Sleep, and each checks its own wake-up time.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {
namespace {

constexpr std::uint64_t kNsPerMs = 1000000;
constexpr std::uint64_t kNsPerSecond = 1000000000;

std::uint64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * kNsPerSecond + static_cast<std::uint64_t>(ts.tv_nsec);
}

SystemClock gSystemClock;
std::atomic<Clock*> gActiveClock{&gSystemClock};

} // namespace

std::uint32_t SystemClock::TickCount() {
    // The cast keeps the low 32 bits, which gives the wrap: 4294967297 ms reads as 1.
    return static_cast<std::uint32_t>(monotonicNs() / kNsPerMs);
}
std::uint64_t SystemClock::PerformanceCounter() {
    return monotonicNs();
}
std::uint64_t SystemClock::PerformanceFrequency() {
    return kNsPerSecond;
}

std::uint64_t SystemClock::CycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return monotonicNs();
#endif
}

std::int64_t SystemClock::CalendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::tm SystemClock::LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm out{};
    ::localtime_r(&now, &out);
    return out;
}

void SystemClock::Sleep(std::uint32_t milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualClock::ManualClock(std::uint32_t startTick, std::int64_t startCalendarSeconds)
    : mStartTick(startTick), mStartCalendar(startCalendarSeconds) {}

void ManualClock::Advance(std::uint32_t milliseconds) {
    AdvanceNanoseconds(milliseconds * kNsPerMs);
}

void ManualClock::AdvanceNanoseconds(std::uint64_t nanoseconds) {
    const std::lock_guard<std::mutex> lock(mLock);
    mElapsedNs += nanoseconds;
    // Sleepers wait for different times, so all are woken; those not yet due go back to waiting.
    mStepped.notify_all();
}

std::uint64_t ManualClock::SleptMilliseconds() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return mSleptMs;
}

void ManualClock::MakeStepper() {
    const std::lock_guard<std::mutex> lock(mLock);
    mStepper = std::this_thread::get_id();
}

bool ManualClock::HasWaitingSleeper() const {
    const std::lock_guard<std::mutex> lock(mLock);
    // A sleeper whose wake-up has come is on its way out, not waiting.
    return !mWakes.empty() && *mWakes.rbegin() > mElapsedNs;
}

std::uint32_t ManualClock::TickCount() {
    const std::lock_guard<std::mutex> lock(mLock);
    return mStartTick + static_cast<std::uint32_t>(mElapsedNs / kNsPerMs); // wraps like the real one
}

std::uint64_t ManualClock::PerformanceCounter() {
    const std::lock_guard<std::mutex> lock(mLock);
    return mElapsedNs;
}

std::uint64_t ManualClock::PerformanceFrequency() {
    return kNsPerSecond;
}

std::uint64_t ManualClock::CycleCounter() {
    return PerformanceCounter();
}

std::int64_t ManualClock::CalendarSeconds() {
    const std::lock_guard<std::mutex> lock(mLock);
    return mStartCalendar + static_cast<std::int64_t>(mElapsedNs / kNsPerSecond);
}

std::tm ManualClock::LocalTime() {
    // CalendarSeconds takes mLock itself, so this method must not hold it here.
    const std::time_t t = static_cast<std::time_t>(CalendarSeconds());
    std::tm out{};
    ::gmtime_r(&t, &out);
    return out;
}

void ManualClock::Sleep(std::uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mLock);
    // Counted before any waiting, so a sleeper still blocked is already in the total.
    mSleptMs += milliseconds;
    const std::uint64_t span = milliseconds * kNsPerMs;
    // With no stepper set, any thread's sleep moves the time.
    if (!mStepper || *mStepper == std::this_thread::get_id()) {
        mElapsedNs += span;
        mStepped.notify_all();
        return;
    }
    // At 3 ms elapsed, Sleep(10) sets the wake-up to 13 ms. Advance(5) reaches 8 and the wait goes
    // on; another Advance(5) reaches 13 and ends it.
    const std::uint64_t wake = mElapsedNs + span;
    const auto entry = mWakes.insert(wake);
    mStepped.wait(lock, [&] { return mElapsedNs >= wake; });
    // Erasing by iterator removes just this sleeper's entry when others share the same wake-up
    // time.
    mWakes.erase(entry);
}

Clock& GetClock() {
    return *gActiveClock.load(std::memory_order_acquire);
}

Clock* SetClock(Clock* clock) {
    // The result is never null, so it can be passed back later to restore the earlier clock.
    return gActiveClock.exchange(clock != nullptr ? clock : &gSystemClock, std::memory_order_acq_rel);
}

std::uint32_t GetTickCount() {
    return GetClock().TickCount();
}
std::uint64_t QueryPerformanceCounter() {
    return GetClock().PerformanceCounter();
}
std::uint64_t QueryPerformanceFrequency() {
    return GetClock().PerformanceFrequency();
}
std::uint64_t ReadCycleCounter() {
    return GetClock().CycleCounter();
}
std::int64_t CalendarSeconds() {
    return GetClock().CalendarSeconds();
}
std::tm LocalTime() {
    return GetClock().LocalTime();
}
void Sleep(std::uint32_t milliseconds) {
    GetClock().Sleep(milliseconds);
}

std::uint32_t BeginTimerPeriod(std::uint32_t) {
    return 0;
}
std::uint32_t EndTimerPeriod(std::uint32_t) {
    return 0;
}

} // namespace platform
