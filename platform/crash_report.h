#pragma once

// The crash handler: when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT), a text report "crash.dmp" is written into the crash-report folder: the signal, its
// code, the faulting address, the thread and a backtrace. It is a plain text report, not a
// mini-dump of the process. One line on standard error says where it went ("Error dumped to
// '<path>'.", "Error creating file '<path>'." or "Error writing dump"), then the signal is
// raised again with its default action, so the process ends as it would have without the
// handler (a core file where the system keeps them, the parent sees the signal).
//
// The handler runs on an alternate signal stack, so a stack overflow is reported too: the
// installing (main) thread gets one from InstallCrashHandler, every thread the project starts
// one of its own (ThreadSignalStack, through platform::StartThread). A thread started some other
// way (inside a library) still ends the process on an overflow, without a report. The handler
// only uses async-signal-safe calls: the path is computed and `backtrace` loaded when the
// handler is installed or the folder changes, never inside the handler. The executable is
// linked with its symbols exported, so the backtrace names our functions.

#include <csignal>
#include <string>
#include <string_view>

namespace platform {

// Installs the handler for the five signals, remembering what was installed before, and gives
// the calling thread an alternate signal stack. folder: where "crash.dmp" goes (empty: the
// working folder). Installing again only changes the folder.
void InstallCrashHandler(std::string_view folder);
// Puts the previous handlers and the previous alternate stack back.
void RemoveCrashHandler();
[[nodiscard]] bool IsCrashHandlerInstalled();

// Changes where the next report goes (the application's data folder once it is known).
void SetCrashReportFolder(std::string_view folder);
// The full path of the report ("<folder>crash.dmp", backslashes turned into slashes).
[[nodiscard]] std::string GetCrashReportPath();

// An alternate signal stack for the calling thread while the object lives (the one it had
// before comes back at the end). Memory that cannot be mapped leaves the thread as it was.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    [[nodiscard]] bool Installed() const { return mMemory != nullptr; }

private:
    void* mMemory = nullptr; // the mapping, its lowest page a guard
    stack_t mPrevious{};
};

// How many ThreadSignalStack objects hold a stack now: with the threads the project started
// still running, at least one per thread. Tests read it to see that a component's threads
// were started through platform::StartThread.
[[nodiscard]] int LiveThreadSignalStacks();

// Called first inside the handler when set. It runs in a signal handler: it may only do what
// is async-signal-safe (no locks, no allocation, no stdio).
using CrashHook = void (*)();
void SetCrashHook(CrashHook hook);

} // namespace platform
