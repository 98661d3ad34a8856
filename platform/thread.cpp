/*
 * Numbers threads, records their priorities and wraps std::thread in a handle that shares one
 * State with the running body. Start fills the State before launching, and the new thread puts it
 * in its thread-local record, so a priority set from either side lands in the same atomic. Threads
 * begun any other way get their number on first asking and keep their priority locally.
 */
#include "platform/thread.h"

#include <system_error>
#include <utility>

namespace platform {
namespace {

// Starts at 1 because 0 marks a thread without a number. Relaxed order is enough, since only
// uniqueness matters.
std::atomic<ThreadId> gNextId{1};

struct CurrentThread {
    ThreadId id = 0;
    std::shared_ptr<Thread::State> state; // set for threads started through Thread
    int priority = 0;                     // for every other thread
};

thread_local CurrentThread tCurrent;

} // namespace

ThreadId CurrentThreadId() {
    if (tCurrent.id == 0) tCurrent.id = gNextId.fetch_add(1, std::memory_order_relaxed);
    return tCurrent.id;
}

ThreadPriority CurrentThreadPriority() {
    if (tCurrent.state)
        return static_cast<ThreadPriority>(tCurrent.state->priority.load(std::memory_order_relaxed));
    return static_cast<ThreadPriority>(tCurrent.priority);
}

void SetCurrentThreadPriority(ThreadPriority priority) {
    if (tCurrent.state)
        tCurrent.state->priority.store(static_cast<int>(priority), std::memory_order_relaxed);
    else
        tCurrent.priority = static_cast<int>(priority);
}

Thread::~Thread() {
    Join();
    // A thread that drops its own handle keeps running on its own.
    if (mThread.joinable()) mThread.detach();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Join();
        // Still joinable only when the thread assigns to its own handle. Assigning over a joinable
        // std::thread would terminate the process.
        if (mThread.joinable()) mThread.detach();
        mState = std::move(other.mState);
        mThread = std::move(other.mThread);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body, ThreadPriority priority) {
    if (mThread.joinable()) return false;
    auto state = std::make_shared<State>();
    state->id = gNextId.fetch_add(1, std::memory_order_relaxed);
    state->priority.store(static_cast<int>(priority), std::memory_order_relaxed);
    try {
        // The lambda holds its own reference to the State, which therefore outlives a handle that
        // is dropped or reassigned.
        mThread = StartThread([state, body = std::move(body)] {
            tCurrent.id = state->id;
            tCurrent.state = state;
            body();
            // Release pairs with the acquire in IsRunning: whoever sees finished also sees what
            // the body wrote.
            state->finished.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only after a successful start, so a failed one leaves the earlier State in place.
    mState = std::move(state);
    return true;
}

void Thread::Join() {
    if (!mThread.joinable() || mThread.get_id() == std::this_thread::get_id()) return;
    mThread.join();
}

bool Thread::IsRunning() const {
    return mState && mThread.joinable() && !mState->finished.load(std::memory_order_acquire);
}

ThreadId Thread::Id() const {
    return mState ? mState->id : 0;
}

ThreadPriority Thread::Priority() const {
    return mState ? static_cast<ThreadPriority>(mState->priority.load(std::memory_order_relaxed))
                  : ThreadPriority::Normal;
}

void Thread::SetPriority(ThreadPriority priority) {
    if (mState) mState->priority.store(static_cast<int>(priority), std::memory_order_relaxed);
}

} // namespace platform
