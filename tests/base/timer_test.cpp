#include "base/perf_timer.h"
#include "base/profiler.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <regex>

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

TEST(CpuSpeed, MeasuredOnceAndPositive) {
    const std::int64_t speed = Kit::GetCpuSpeed();
    EXPECT_GT(speed, 0);
    // Measured once: later calls return the cached value whatever the clock does.
    platform::ManualClock frozen;
    platform::ScopedClock active(frozen);
    EXPECT_EQ(Kit::GetCpuSpeed(), speed);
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
    const std::regex expected("Total Time: " + number + "\n" +
                              "draw \\(3 calls, %" + number + " time\\): " + number + " \\(" + number + " avg, " + number + " longest\\)\n" +
                              "update \\(1 calls, %" + number + " time\\): " + number + " \\(" + number + " avg, " + number + " longest\\)\n");
    EXPECT_TRUE(std::regex_match(report, expected)) << report;

    // A new recording starts empty.
    Kit::ProfilerStart();
    Kit::ProfilerStop();
    EXPECT_EQ(report.find("ignored"), std::string::npos);
    EXPECT_EQ(Kit::ProfilerReport().find("draw"), std::string::npos);
}

} // namespace
