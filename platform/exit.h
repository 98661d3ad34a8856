#pragma once

// Ending the process from a fatal path. Open stdio streams are flushed, then the process ends
// at once: no static destructors run while other threads may still be working. Tests install
// a handler that throws instead, to see the exit code without losing the test process.

namespace platform {

using ExitHandler = void (*)(int code);

// Calls the installed handler (if any); when there is none, or it returns, ends the process.
[[noreturn]] void Exit(int code);

// Installs a handler (null: none) and returns the previous one.
ExitHandler SetExitHandler(ExitHandler handler);

// What ThrowExitRequest throws: the code that Exit was called with.
struct ExitRequest {
    int code;
};
// A handler for tests.
[[noreturn]] void ThrowExitRequest(int code);

} // namespace platform
