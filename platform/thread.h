#pragma once

// Threads as the callers use them: started with a body, a handle and an id the creator has at
// once, joined, and given a priority. On this system the priority is only recorded (per
// thread, readable by the creator and the thread itself); nothing may depend on it for
// correctness. Locks: critical sections are std::recursive_mutex (base wraps one as
// Kit::CriticalSection), interlocked counters are std::atomic.

#include "platform/crash_report.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace platform {

// The priority levels, with the other system's values.
enum class ThreadPriority : int {
    Idle = -15,
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
    TimeCritical = 15,
};

// Every thread of the project starts here: the body runs with an alternate signal stack of its
// own, so that the crash handler still writes its report when the thread overflows its stack.
// Throws std::system_error, as std::thread does, when no thread can start.
template <class Body> [[nodiscard]] std::thread StartThread(Body&& body) {
    return std::thread([body = std::forward<Body>(body)]() mutable {
        const ThreadSignalStack signalStack;
        body();
    });
}

// Small process-unique numbers, never 0, handed out in order of first use.
using ThreadId = std::uint32_t;

[[nodiscard]] ThreadId CurrentThreadId();
[[nodiscard]] ThreadPriority CurrentThreadPriority();
void SetCurrentThreadPriority(ThreadPriority priority);

class Thread {
public:
    Thread() = default;
    // Joins a thread that was not joined yet.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;

    // Starts the body on a new thread. False when a thread is still held or none could start.
    bool Start(std::function<void()> body, ThreadPriority priority = ThreadPriority::Normal);
    // Waits for the body to end. Nothing happens when no thread is held or when called from
    // the thread itself.
    void Join();
    [[nodiscard]] bool IsRunning() const; // started, body not finished yet
    [[nodiscard]] bool Joinable() const { return mThread.joinable(); }

    // 0 when no thread was started.
    [[nodiscard]] ThreadId Id() const;
    [[nodiscard]] ThreadPriority Priority() const;
    void SetPriority(ThreadPriority priority);

    // Shared between the handle and the thread.
    struct State {
        ThreadId id = 0;
        std::atomic<int> priority{0};
        std::atomic<bool> finished{false};
    };

private:
    std::shared_ptr<State> mState;
    std::thread mThread;
};

} // namespace platform
