/*
 * Checks the thread wrapper: when its id is known, how priorities are recorded, and what joining,
 * moving and destroying a handle do. The bodies spin on an atomic flag where the creator must look
 * at or change a running thread first, which makes the order certain without sleeping.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using platform::ThreadPriority;

TEST(Thread, IdIsKnownToTheCreatorAtOnce) {
    // Holds the body back until the checks below are done; otherwise it could end before IsRunning
    // is asked.
    std::atomic<bool> go{false};
    std::atomic<platform::ThreadId> seen{0};
    platform::Thread thread;
    EXPECT_EQ(thread.Id(), 0u);
    ASSERT_TRUE(thread.Start([&] {
        while (!go.load()) {
        }
        seen = platform::CurrentThreadId();
    }));
    const platform::ThreadId id = thread.Id(); // before the body has done anything
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, platform::CurrentThreadId());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start([] {})); // one thread per handle
    go = true;
    thread.Join();
    EXPECT_EQ(seen.load(), id);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.Joinable());
    thread.Join(); // harmless
}

TEST(Thread, PriorityIsARecordedHint) {
    std::atomic<bool> release{false};
    std::atomic<int> inside{99};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            // Waits until the creator has raised the priority, so the read below surely finds
            // Highest and not the BelowNormal it started with.
            while (!release.load()) {
            }
            inside = static_cast<int>(platform::CurrentThreadPriority());
            platform::SetCurrentThreadPriority(ThreadPriority::Idle);
        },
        ThreadPriority::BelowNormal));
    EXPECT_EQ(thread.Priority(), ThreadPriority::BelowNormal);
    thread.SetPriority(ThreadPriority::Highest); // the loader's waiter raises it
    release = true;
    thread.Join();
    EXPECT_EQ(inside.load(), static_cast<int>(ThreadPriority::Highest));
    // The body's own last change shows through the handle, even after the join.
    EXPECT_EQ(thread.Priority(), ThreadPriority::Idle);

    // Threads not started here (this one) keep their own record.
    EXPECT_EQ(platform::CurrentThreadPriority(), ThreadPriority::Normal);
    platform::SetCurrentThreadPriority(ThreadPriority::AboveNormal);
    EXPECT_EQ(platform::CurrentThreadPriority(), ThreadPriority::AboveNormal);
    // Later tests may run on this same thread, so its record goes back to Normal.
    platform::SetCurrentThreadPriority(ThreadPriority::Normal);
}

TEST(Thread, DestructorJoinsAndIdsAreUnique) {
    // The mutex and the ids stand outside the block so that they outlive the threads using them.
    std::mutex lock;
    std::vector<platform::ThreadId> ids;
    {
        std::vector<platform::Thread> threads(4);
        for (auto& t : threads) {
            ASSERT_TRUE(t.Start([&] {
                const std::lock_guard<std::mutex> guard(lock);
                ids.push_back(platform::CurrentThreadId());
            }));
        }
        // The running thread changes handles and leaves threads[0] empty with id 0. At the end of
        // the block the destructors join all four threads, so ids is complete and can be read
        // without the lock.
        platform::Thread moved = std::move(threads[0]);
        EXPECT_EQ(threads[0].Id(), 0u);
        EXPECT_NE(moved.Id(), 0u);
    }
    ASSERT_EQ(ids.size(), 4u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
}

} // namespace
