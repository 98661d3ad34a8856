#pragma once

#include <mutex>

namespace Kit {

// The framework's lock. It stands in for a Win32 critical section, so it is recursive: the
// thread that holds it may enter it again and must leave it as often as it entered.
// It meets the standard Lockable requirements, so std::lock_guard, std::unique_lock and
// std::scoped_lock hold it for a scope.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    [[nodiscard]] bool TryEnter() { return mMutex.try_lock(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }
    [[nodiscard]] bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mMutex;
};

} // namespace Kit
