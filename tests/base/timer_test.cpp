#include "base/perf_timer.h"
#include "base/profiler.h"

#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

TEST(PerfTimer, RunningAndFrozenDurations) {
    platform::ManualClock clock;
    platform::ScopedClock active(clock);
    Kit::PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    clock.Advance(5);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.0);
    // Still running: the time goes on.
    clock.AdvanceNanoseconds(250000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25);
    timer.Stop();
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25);
    // A second Stop changes nothing; a new Start times from now.
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25);
    timer.Start();
    clock.Advance(2);
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 2.0);
}

// A stepped clock for the cycle-rate measurement: each reading of the performance counter moves
// time on by one step, the cycle counter runs at a fixed rate against it, and every reading
// notes the thread's priority at that moment.
class SpinClock final : public platform::Clock {
public:
    SpinClock(std::uint64_t frequency, std::uint64_t step, std::uint64_t cyclesPerCount)
        : mFrequency(frequency), mStep(step), mCyclesPerCount(cyclesPerCount) {}

    std::uint32_t TickCount() override { return static_cast<std::uint32_t>(mCounter / 1000); }
    std::uint64_t PerformanceCounter() override {
        priorities.push_back(platform::CurrentThreadPriority());
        ++counterReads;
        mCounter += mStep;
        return mCounter;
    }
    std::uint64_t PerformanceFrequency() override { return mFrequency; }
    std::uint64_t CycleCounter() override { return mCounter * mCyclesPerCount; }
    std::int64_t CalendarSeconds() override { return 0; }
    std::tm LocalTime() override { return {}; }
    void Sleep(std::uint32_t milliseconds) override {
        ++sleeps;
        mCounter += mFrequency * milliseconds / 1000; // a sleep overshoots nothing here
    }

    std::vector<platform::ThreadPriority> priorities;
    int counterReads = 0;
    int sleeps = 0;

private:
    std::uint64_t mFrequency, mStep, mCyclesPerCount, mCounter = 5000;
};

TEST(CpuSpeed, SpinsTenMillisecondsOfTheCounterAtRaisedPriority) {
    // A 1 MHz counter read every 100 counts, 3000 cycles per count: 3 GHz. The spin ends at the
    // first reading at or past start + 10 000 counts, so the cycles of 10 000 counts are seen.
    SpinClock clock(1000000, 100, 3000);
    platform::ScopedClock active(clock);
    platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
    EXPECT_EQ(Kit::MeasureCpuSpeed(), 3000000000LL);
    EXPECT_EQ(clock.sleeps, 0);             // it spins: a sleep would count other work's cycles
    EXPECT_EQ(clock.counterReads, 1 + 100); // the start, then every step up to the target
    for (const platform::ThreadPriority p : clock.priorities)
        EXPECT_EQ(p, platform::ThreadPriority::Highest);
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::BelowNormal);
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
}

TEST(CpuSpeed, NoCounterFrequencyMeasuresZero) {
    SpinClock clock(0, 100, 3000);
    platform::ScopedClock active(clock);
    EXPECT_EQ(Kit::MeasureCpuSpeed(), 0);
    EXPECT_EQ(clock.counterReads, 0);
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::Normal);
}

TEST(CpuSpeed, MeasuredOnceAndCached) {
    const std::int64_t speed = Kit::GetCpuSpeed();
    EXPECT_GT(speed, 0);
    // Measured once: later calls return the cached value and read no clock.
    SpinClock clock(1000000, 100, 1);
    platform::ScopedClock active(clock);
    EXPECT_EQ(Kit::GetCpuSpeed(), speed);
    EXPECT_EQ(clock.counterReads, 0);
}

TEST(Profiler, EmptyRecordingReportsOnlyTheTotal) {
    Kit::ProfilerStart();
    EXPECT_TRUE(Kit::ProfilerIsRecording());
    Kit::ProfilerStop();
    EXPECT_FALSE(Kit::ProfilerIsRecording());
    EXPECT_TRUE(std::regex_match(Kit::ProfilerReport(), std::regex(R"(Total Time: -?\d+\.\d\d\n)")))
        << Kit::ProfilerReport();
}

TEST(Profiler, SectionsCountFromTheOutermostEntry) {
    (void)Kit::GetCpuSpeed();
    Kit::ProfilerStartSection("ignored"); // not recording yet
    Kit::ProfilerStart();
    Kit::ProfilerStartSection("draw");
    Kit::ProfilerStartSection("draw");
    Kit::ProfilerStopSection("draw");
    Kit::ProfilerStopSection("draw");
    Kit::ProfilerStartSection("draw");
    Kit::ProfilerStopSection("draw");
    Kit::ProfilerStopSection("unknown");
    Kit::ProfilerStartSection("update");
    Kit::ProfilerStopSection("update");
    Kit::ProfilerStop();
    const std::string report = Kit::ProfilerReport();
    const std::string number = R"(-?\d+\.\d\d)";
    const std::regex expected("Total Time: " + number + "\n" + "draw \\(3 calls, %" + number +
                              " time\\): " + number + " \\(" + number + " avg, " + number + " longest\\)\n" +
                              "update \\(1 calls, %" + number + " time\\): " + number + " \\(" + number +
                              " avg, " + number + " longest\\)\n");
    EXPECT_TRUE(std::regex_match(report, expected)) << report;

    // A new recording starts empty.
    Kit::ProfilerStart();
    Kit::ProfilerStop();
    EXPECT_EQ(report.find("ignored"), std::string::npos);
    EXPECT_EQ(Kit::ProfilerReport().find("draw"), std::string::npos);
}

} // namespace
