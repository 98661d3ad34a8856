/*
 * Tests the replaceable time source: a manual clock that moves when told to, the switching of the
 * active clock, and the real system clock. The manual clock derives ticks, counters and calendar
 * from one running time, so the tests advance it and compare all of them.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ManualClock, StepsOnlyWhenToldOrSleptOn) {
    platform::ManualClock clock(1000, 86400 + 3600 + 61); // 1970-01-02 01:01:01 UTC
    platform::ScopedClock active(clock);
    EXPECT_EQ(platform::GetTickCount(), 1000u);
    EXPECT_EQ(platform::QueryPerformanceCounter(), 0u);

    platform::Sleep(10);
    clock.Advance(5);
    // 10 + 5 ms and 999,999 ns make 15,999,999 ns: the counters show it in full, the tick count
    // just the 15 whole milliseconds.
    clock.AdvanceNanoseconds(999999); // less than a millisecond: the tick count does not move
    EXPECT_EQ(platform::GetTickCount(), 1015u);
    EXPECT_EQ(platform::QueryPerformanceCounter(), 15999999u);
    EXPECT_EQ(platform::QueryPerformanceFrequency(), 1000000000u);
    EXPECT_EQ(platform::ReadCycleCounter(), 15999999u);
    EXPECT_EQ(clock.SleptMilliseconds(), 10u);

    clock.Advance(2000);
    // 2.015999999 s have passed in all, so the calendar gains two whole seconds, 61 to 63.
    EXPECT_EQ(platform::CalendarSeconds(), 86400 + 3600 + 63);
    const std::tm t = platform::LocalTime();
    EXPECT_EQ(t.tm_year, 70);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 2);
    EXPECT_EQ(t.tm_hour, 1);
    EXPECT_EQ(t.tm_min, 1);
    EXPECT_EQ(t.tm_sec, 3);
}

TEST(ManualClock, WithAStepperAnotherThreadsSleepWaitsForItsSteps) {
    platform::ManualClock clock(1000);
    clock.MakeStepper();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.Sleep(25);
        woke = true;
    });
    // Time may move only once the sleeper is waiting; otherwise its 25 ms would start late and the
    // wake-up at 1025 would be missed.
    while (!clock.HasWaitingSleeper())
        std::this_thread::yield();
    EXPECT_EQ(clock.TickCount(), 1000u) << "the other thread's sleep moved no time";
    clock.Advance(10);
    clock.Sleep(10); // the stepper's own sleep moves the time
    EXPECT_EQ(clock.TickCount(), 1020u);
    EXPECT_TRUE(clock.HasWaitingSleeper());
    EXPECT_FALSE(woke);
    clock.Advance(5);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_FALSE(clock.HasWaitingSleeper());
    EXPECT_EQ(clock.TickCount(), 1025u);
    // Both threads' sleeps are counted, 25 + 10, although the time itself moved by 25.
    EXPECT_EQ(clock.SleptMilliseconds(), 35u);
}

TEST(ManualClock, TickCountWrapsAndDifferencesStayRight) {
    // 0x10 below the wrap, so advancing by 0x20 ends at 0x10.
    platform::ManualClock clock(0xFFFFFFF0u);
    const std::uint32_t before = clock.TickCount();
    clock.Advance(0x20);
    const std::uint32_t after = clock.TickCount();
    EXPECT_EQ(after, 0x10u);
    EXPECT_LT(after, before);
    EXPECT_EQ(after - before, 0x20u); // the unsigned difference is how callers compare
    // The wide counters do not wrap with it.
    EXPECT_EQ(clock.PerformanceCounter(), 0x20u * 1000000u);
}

TEST(Clock, SettingAndRestoringTheActiveClock) {
    platform::Clock* system = &platform::GetClock();
    {
        platform::ManualClock clock;
        platform::ScopedClock active(clock);
        EXPECT_EQ(&platform::GetClock(), &clock);
        EXPECT_EQ(platform::SetClock(nullptr), &clock);
        EXPECT_EQ(&platform::GetClock(), system);
        // SetClock(nullptr) brought the system clock back; the manual one is made active again so
        // that the scope's end has something to undo.
        platform::SetClock(&clock);
    }
    EXPECT_EQ(&platform::GetClock(), system);
    EXPECT_EQ(platform::BeginTimerPeriod(1), 0u);
    EXPECT_EQ(platform::EndTimerPeriod(1), 0u);
}

TEST(SystemClock, MovesForward) {
    platform::SystemClock clock;
    const std::uint64_t c0 = clock.PerformanceCounter();
    const std::uint32_t t0 = clock.TickCount();
    clock.Sleep(2);
    EXPECT_GE(clock.PerformanceCounter() - c0, 2000000u);
    // A tick count in whole milliseconds can show less than the time slept, hence 1 and not 2.
    EXPECT_GE(clock.TickCount() - t0, 1u);
    EXPECT_GT(clock.CalendarSeconds(), 1500000000); // after 2017
    EXPECT_GT(clock.CycleCounter(), 0u);
}

} // namespace
