#pragma once

// The crash handler: when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT), a text report "crash.dmp" is written into the crash-report folder: the signal, its
// code, the faulting address, the thread and a backtrace. It is a plain text report, not a
// mini-dump of the process. One line on standard error says where it went ("Error dumped to
// '<path>'.", "Error creating file '<path>'." or "Error writing dump"), then the signal is
// raised again with its default action, so the process ends as it would have without the
// handler (a core file where the system keeps them, the parent sees the signal).
//
// The handler runs on an alternate signal stack, so a stack overflow of the installing (main)
// thread is reported too; on another thread an overflow ends the process without a report. It only
// uses async-signal-safe calls: the path is computed and `backtrace` loaded when the handler is
// installed or the folder changes, never inside the handler.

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

// Called first inside the handler when set. It runs in a signal handler: it may only do what
// is async-signal-safe (no locks, no allocation, no stdio).
using CrashHook = void (*)();
void SetCrashHook(CrashHook hook);

} // namespace platform
