// The crash handler: a fatal signal in a child process (a death test) writes the text report
// and still ends the child by the same signal, also when a thread of ours other than the main
// one overflows its stack; the backtrace names our functions.
//
// AddressSanitizer and ThreadSanitizer keep their own handlers for SIGSEGV and SIGBUS; they let
// a program install its own (allow_user_segv_handler, on by default), which then replaces
// theirs, as it does in the game.

#include "platform/crash_report.h"
#include "platform/thread.h"
#include "tests/platform/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The functions a crash happens in have external linkage, so that the report can name them.
namespace crash_report_test {

// Recursion the compiler cannot see the end of, with a frame large enough to run out of stack
// soon.
[[gnu::noinline]] int RecurseWithoutEnd(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (frame[0] != 0 || depth > 0) return RecurseWithoutEnd(depth + 1) + frame[0];
    return frame[0];
}

// A write to an unmapped address just past null (UBSan stops a write through null itself),
// through a pointer the compiler cannot see the value of.
[[gnu::noinline]] void WriteThroughUnmappedPointer() {
    int* volatile target = reinterpret_cast<int*>(static_cast<std::uintptr_t>(::getpid() < 0 ? 4 : 16));
    *target = 1;
}

} // namespace crash_report_test

namespace {

using platform_test::TempFolder;

void CrashHookMark() {
    static const char mark[] = "crash hook ran\n";
    (void)!::write(STDERR_FILENO, mark, sizeof mark - 1);
}

enum class Trigger {
    RaiseSegv,
    RaiseBus,
    RaiseFpe,
    RaiseIll,
    Abort,
    UnmappedWrite,
    StackOverflow,
    ThreadStackOverflow
};

struct Case {
    const char* name;
    Trigger trigger;
    int signal;
    const char* signalLine;
    const char* namedFrame; // a function the backtrace must name, or null
};

[[noreturn]] void Crash(const std::string& folder, Trigger trigger) {
    platform::SetCrashHook(&CrashHookMark);
    platform::InstallCrashHandler(folder);
    switch (trigger) {
    case Trigger::RaiseSegv:
        std::raise(SIGSEGV);
        break;
    case Trigger::RaiseBus:
        std::raise(SIGBUS);
        break;
    case Trigger::RaiseFpe:
        std::raise(SIGFPE);
        break;
    case Trigger::RaiseIll:
        std::raise(SIGILL);
        break;
    case Trigger::Abort:
        std::abort();
    case Trigger::UnmappedWrite:
        crash_report_test::WriteThroughUnmappedPointer();
        break;
    case Trigger::StackOverflow:
        (void)crash_report_test::RecurseWithoutEnd(1);
        break;
    case Trigger::ThreadStackOverflow: {
        // The handler must find a stack of the overflowing thread's own to run on.
        std::thread thread = platform::StartThread([] { (void)crash_report_test::RecurseWithoutEnd(1); });
        thread.join();
        break;
    }
    }
    std::_Exit(0);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

TEST(CrashReport, FatalSignalWritesTheReportAndEndsTheProcessBySignal) {
    const Case cases[] = {
        {"raised SIGSEGV", Trigger::RaiseSegv, SIGSEGV, "Signal: 11 (SIGSEGV)", nullptr},
        {"raised SIGBUS", Trigger::RaiseBus, SIGBUS, "Signal: 7 (SIGBUS)", nullptr},
        {"raised SIGFPE", Trigger::RaiseFpe, SIGFPE, "Signal: 8 (SIGFPE)", nullptr},
        {"raised SIGILL", Trigger::RaiseIll, SIGILL, "Signal: 4 (SIGILL)", nullptr},
        {"abort", Trigger::Abort, SIGABRT, "Signal: 6 (SIGABRT)", nullptr},
        {"write to an unmapped address", Trigger::UnmappedWrite, SIGSEGV, "Signal: 11 (SIGSEGV)",
         "WriteThroughUnmappedPointer"},
        {"stack overflow", Trigger::StackOverflow, SIGSEGV, "Signal: 11 (SIGSEGV)", "RecurseWithoutEnd"},
        {"stack overflow on a second thread", Trigger::ThreadStackOverflow, SIGSEGV, "Signal: 11 (SIGSEGV)",
         "RecurseWithoutEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / "crash.dmp";
        EXPECT_EXIT(Crash(folder.Path() + "/", c.trigger), ::testing::KilledBySignal(c.signal),
                    ::testing::HasSubstr("crash hook ran\nError dumped to '" + path + "'.\n"));
        const std::vector<std::string> lines = Lines(folder.Read("crash.dmp"));
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[0], "Crash report");
        EXPECT_EQ(lines[1], c.signalLine);
        EXPECT_TRUE(lines[2].starts_with("Code: "));
        ASSERT_TRUE(lines[3].starts_with("Address: 0x")) << lines[3];
        EXPECT_EQ(lines[3].size(), std::string("Address: 0x").size() + 16);
        if (c.trigger == Trigger::UnmappedWrite) {
            EXPECT_EQ(lines[3], "Address: 0x0000000000000010");
        }
        EXPECT_TRUE(lines[4].starts_with("Instruction: 0x"));
        ASSERT_TRUE(lines[5].starts_with("Process: "));
        ASSERT_TRUE(lines[6].starts_with("Thread: "));
        // The main thread's id is the process id; the report names the thread that crashed.
        EXPECT_EQ(lines[5].substr(9) == lines[6].substr(8), c.trigger != Trigger::ThreadStackOverflow)
            << lines[5] << " / " << lines[6];
        EXPECT_EQ(lines[7], "Backtrace:");
        // One line a frame, each ending in its address: the handler's frame and its callers,
        // ours by name, the frame that crashed among them.
        std::size_t frames = 0;
        bool named = false;
        for (std::size_t i = 8; i < lines.size(); ++i) {
            frames += lines[i].find("[0x") != std::string::npos;
            named = named || (c.namedFrame != nullptr && lines[i].find(c.namedFrame) != std::string::npos);
        }
        EXPECT_GE(frames, 3u);
        if (c.namedFrame != nullptr) {
            EXPECT_TRUE(named) << c.namedFrame << " not in\n" << folder.Read("crash.dmp");
        }
    }
}

TEST(CrashReport, FailuresToWriteAreReportedAndTheProcessStillEnds) {
    TempFolder folder;
    // A folder that cannot exist: one of its parents is a file (root may write anywhere else).
    const std::string blocked = folder.Write("plain_file", "x") + "/sub/";
    EXPECT_EXIT(Crash(blocked, Trigger::RaiseSegv), ::testing::KilledBySignal(SIGSEGV),
                ::testing::HasSubstr("Error creating file '" + blocked + "crash.dmp'.\n"));

    // A report that cannot be written: the file leads to a full device.
    std::filesystem::create_directories(folder / "full");
    std::filesystem::create_symlink("/dev/full", folder / "full/crash.dmp");
    EXPECT_EXIT(Crash(folder / "full", Trigger::RaiseSegv), ::testing::KilledBySignal(SIGSEGV),
                ::testing::HasSubstr("Error writing dump\n"));
}

TEST(CrashReport, PathFollowsTheFolderAndRemovingRestoresThePreviousHandlers) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &before), 0);
    platform::InstallCrashHandler("C:\\data\\Quendal");
    EXPECT_TRUE(platform::IsCrashHandlerInstalled());
    EXPECT_EQ(platform::GetCrashReportPath(), "C:/data/Quendal/crash.dmp");
    platform::SetCrashReportFolder("/home/player/.local/share/Quendal/");
    EXPECT_EQ(platform::GetCrashReportPath(), "/home/player/.local/share/Quendal/crash.dmp");
    platform::SetCrashReportFolder("");
    EXPECT_EQ(platform::GetCrashReportPath(), "crash.dmp");

    struct sigaction during {};
    ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &during), 0);
    EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    stack_t stack{};
    ASSERT_EQ(::sigaltstack(nullptr, &stack), 0);
    EXPECT_FALSE(stack.ss_flags & SS_DISABLE);

    platform::RemoveCrashHandler();
    EXPECT_FALSE(platform::IsCrashHandlerInstalled());
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &after), 0);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
}

TEST(CrashReport, ThreadSignalStackIsTheThreadsOwnAndPutsThePreviousOneBack) {
    // On a fresh thread, as the project's threads meet it (a sanitizer runtime may have given
    // the thread a stack of its own already, which it frees at the thread's end).
    std::thread([] {
        stack_t before{};
        ASSERT_EQ(::sigaltstack(nullptr, &before), 0);
        {
            const platform::ThreadSignalStack own;
            ASSERT_TRUE(own.Installed());
            stack_t during{};
            ASSERT_EQ(::sigaltstack(nullptr, &during), 0);
            EXPECT_FALSE(during.ss_flags & SS_DISABLE);
            EXPECT_NE(during.ss_sp, before.ss_sp);
            EXPECT_GE(during.ss_size, std::size_t{64 * 1024});
        }
        stack_t after{};
        ASSERT_EQ(::sigaltstack(nullptr, &after), 0);
        EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
        if (!(before.ss_flags & SS_DISABLE)) {
            EXPECT_EQ(after.ss_sp, before.ss_sp);
            EXPECT_EQ(after.ss_size, before.ss_size);
        }
    }).join();
}

} // namespace
