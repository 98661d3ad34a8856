/*
 * Checks that the thread holding the lock can enter it again, that another thread is kept out
 * meanwhile, and that increments made under it by four threads are not lost.
 */
#include "base/critical_section.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, IsRecursive) {
    Kit::CriticalSection lock;
    std::lock_guard outer(lock);
    {
        std::lock_guard inner(lock);
        // A successful TryEnter adds a level even for the holder, so it needs its own Leave.
        EXPECT_TRUE(lock.TryEnter());
        lock.Leave();
    }
    // Held by this thread: another thread cannot enter.
    bool entered = true;
    // The attempt needs a second thread because the holder would succeed.
    std::thread([&] { entered = lock.TryEnter(); }).join();
    EXPECT_FALSE(entered);
}

TEST(CriticalSection, SerialisesThreads) {
    Kit::CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                lock.Enter();
                ++counter;
                lock.Leave();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}

} // namespace
