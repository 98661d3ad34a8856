// The developer diagnostics: the debugger output, the switched-off leak report and the idle
// HTTP transfer.

#include "base/debug_output.h"
#include "base/http_transfer.h"
#include "base/leak_report.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Turns the debugger output on (or off) for a test, whatever the environment said.
class ScopedDebugOutput {
public:
    // The old value is copied into a string before setenv replaces it, because the pointer from
    // getenv need not stay valid after the change.
    explicit ScopedDebugOutput(bool on) {
        if (const char* value = std::getenv("QUENDAL_DEBUG_OUTPUT")) mPrevious = value;
        ::setenv("QUENDAL_DEBUG_OUTPUT", on ? "1" : "0", 1);
    }
    // An empty mPrevious means there is no text to put back, so the variable is removed.
    ~ScopedDebugOutput() {
        if (mPrevious.empty())
            ::unsetenv("QUENDAL_DEBUG_OUTPUT");
        else
            ::setenv("QUENDAL_DEBUG_OUTPUT", mPrevious.c_str(), 1);
    }
    ScopedDebugOutput(const ScopedDebugOutput&) = delete;
    ScopedDebugOutput& operator=(const ScopedDebugOutput&) = delete;

private:
    std::string mPrevious;
};

// Binary mode keeps the bytes as written for an exact comparison. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OutputDebugF, FormatsToStandardErrorOnlyWhenAsked) {
    {
        ScopedDebugOutput on(true);
        ::testing::internal::CaptureStderr();
        Kit::OutputDebugF("%s has %d %s\n", "the board", 3, "layers");
        // An empty text adds nothing, so the capture holds the first line alone.
        Kit::OutputDebugF("%s", "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "the board has 3 layers\n");
    }
    ScopedDebugOutput off(false);
    ::testing::internal::CaptureStderr();
    Kit::OutputDebugF("unseen %d\n", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The switch and the records outlast a single test, and the records hold addresses of a test's
// local variables. Clearing both after each test keeps the next one at the default state.
class LeakReportTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Nothing may be left for the report at exit.
        Kit::SetLeakReportEnabled(false);
        Kit::ClearLeakRecords();
    }
};

TEST_F(LeakReportTest, SwitchedOffByDefaultAndThenWritesNothing) {
    EXPECT_FALSE(Kit::IsLeakReportEnabled());
    // A report left in the working directory by an earlier run would make the check below fail.
    std::filesystem::remove("mem_leaks.txt");
    int block = 0;
    Kit::RecordLeakAllocation(&block, 4, "a.cpp", 1);
    Kit::DumpLeakReport();
    EXPECT_FALSE(std::filesystem::exists("mem_leaks.txt"));
}

TEST_F(LeakReportTest, ReportListsEveryLiveBlockWithTheTotal) {
    // A fixed clock makes the date in the report's heading predictable, so the whole text can be
    // compared.
    platform::ManualClock clock(0, 0); // 1 January 1970, 00:00:00
    platform::ScopedClock scoped(clock);
    ScopedDebugOutput on(true);
    // Only the addresses matter here, as keys of the records; the recorded sizes are independent
    // of these one-byte elements.
    char blocks[4];
    Kit::RecordLeakAllocation(&blocks[0], 1, "framework/app/kit_app_base.cpp", 120);
    Kit::RecordLeakAllocation(&blocks[1], 3000, "render/images/memory_image.cpp", 45);
    Kit::RecordLeakAllocation(&blocks[2], 64, "gone.cpp", 7);
    Kit::RecordLeakAllocation(&blocks[3], 0, "empty.cpp", 9);
    // Dropping the 64-byte record leaves 1 + 3000 + 0 = 3001 bytes.
    Kit::ForgetLeakAllocation(&blocks[2]);
    Kit::ForgetLeakAllocation(nullptr); // unknown: ignored
    EXPECT_EQ(Kit::GetLeakTotal(), 3001u);

    Kit::SetLeakReportEnabled(true);
    ::testing::internal::CaptureStderr();
    Kit::DumpLeakReport();
    const std::string debugger = ::testing::internal::GetCapturedStderr();
    // Live blocks appear in the order they were recorded, the zero-sized one included. Sizes 0 and
    // 1 take "byte", larger ones "bytes", and the KB figure is cut, not rounded: 3001 / 1024 = 2.9
    // gives 2.
    const std::string expected = "Memory Leak Report for Thu Jan  1 00:00:00 1970\n\n"
                                 "framework/app/kit_app_base.cpp(120) : Leak 1 byte\n"
                                 "render/images/memory_image.cpp(45) : Leak 3000 bytes\n"
                                 "empty.cpp(9) : Leak 0 byte\n"
                                 "-----------------------------------------------------------\n"
                                 "Total Unfreed: 3001 bytes (2KB)\n\n";
    EXPECT_EQ(ReadFile("mem_leaks.txt"), expected);
    EXPECT_EQ(debugger, "\n" + expected);
}

TEST(HTTPTransfer, IdsCountUpAndDestructionWaitsForARunningTransfer) {
    // Taken before the other transfers are made, so that their ids must be greater.
    const int processWide = Kit::GetHTTPTransfer().mId;
    EXPECT_GE(processWide, 1);
    EXPECT_FALSE(Kit::GetHTTPTransfer().mRunning);
    EXPECT_TRUE(Kit::GetHTTPTransfer().mSetAtConstruction[0] && Kit::GetHTTPTransfer().mSetAtConstruction[1]);

    auto transfer = std::make_unique<Kit::HTTPTransfer>();
    EXPECT_GT(transfer->mId, processWide);
    EXPECT_FALSE(transfer->mAborted);
    transfer->Abort();
    EXPECT_TRUE(transfer->mAborted && transfer->mExiting);

    // A transfer still running when its owner goes: destruction asks it to stop and waits.
    transfer = std::make_unique<Kit::HTTPTransfer>();
    // Set by hand, since no real transfer runs; the worker below plays its part by waiting for
    // mExiting and then clearing mRunning.
    transfer->mRunning = true;
    std::atomic<bool> stopped{false};
    std::thread worker([&stopped, running = transfer.get()] {
        while (!running->mExiting.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The pause gives a destructor that did not wait the time to return while stopped is still
        // false.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The order matters: clearing mRunning lets the destructor finish, so stopped must be set
        // before it, and the worker must not touch the transfer after it.
        stopped = true;
        running->mRunning = false;
    });
    transfer.reset();
    EXPECT_TRUE(stopped);
    worker.join();
}

} // namespace
