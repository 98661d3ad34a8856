/*
 * Checks intrusive reference counting through boost::intrusive_ptr: an object starts with a count
 * of 0, every handle adds one, and losing the last handle deletes it. The test objects report
 * their own destruction by adding to an int that belongs to the test, so a value of 1 shows that
 * deletion happened exactly once. The cases also cover copied objects, handles that adopt without
 * counting, handles to const, and handles copied by several threads at once.
 */
#include "base/basic_counted.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The destructor writes through the pointer, so the int has to outlive the object. The tests
// declare it before their handles, which are therefore destroyed first.
struct Counted : boost::basic_counted {
    explicit Counted(int* deletions) : mDeletions(deletions) {}
    ~Counted() override { ++*mDeletions; }
    int* mDeletions;
};

// A subclass of a subclass: deletion must reach the most derived destructor.
struct Derived : Counted {
    Derived(int* deletions, int* derivedDeletions)
        : Counted(deletions), mDerivedDeletions(derivedDeletions) {}
    ~Derived() override { ++*mDerivedDeletions; }
    int* mDerivedDeletions;
};

TEST(BasicCounted, LastHandleDeletesOnce) {
    int deletions = 0;
    int derivedDeletions = 0;
    auto* object = new Derived(&deletions, &derivedDeletions);
    // A plain new takes no reference; the first handle below raises the count to 1.
    EXPECT_EQ(object->use_count(), 0);
    {
        boost::intrusive_ptr<Counted> first(object);
        EXPECT_EQ(object->use_count(), 1);
        boost::intrusive_ptr<Counted> second = first;
        EXPECT_EQ(object->use_count(), 2);
        const boost::intrusive_ptr<Counted>& same = second;
        second = same; // self-assignment neither deletes nor changes the count
        EXPECT_EQ(object->use_count(), 2);
        first.reset();
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(derivedDeletions, 1);
}

TEST(BasicCounted, CopiesStartWithoutHolders) {
    int deletions = 0;
    boost::intrusive_ptr<Counted> held(new Counted(&deletions));
    boost::intrusive_ptr<Counted> alsoHeld = held;
    // The count belongs to the object and not to its value: neither construction nor assignment
    // carries over the 2 of held. No handle may own this copy, since it lives on the stack.
    Counted copy(*held);
    EXPECT_EQ(copy.use_count(), 0);
    copy = *held;
    EXPECT_EQ(copy.use_count(), 0);
    EXPECT_EQ(held->use_count(), 2);
}

TEST(BasicCounted, ReleaseBelowOneDeletes) {
    // A handle that adopts an object without adding a reference (count 0) still deletes it
    // when released: the count falls below 1.
    int deletions = 0;
    { boost::intrusive_ptr<Counted> adopted(new Counted(&deletions), false); }
    EXPECT_EQ(deletions, 1);
}

TEST(BasicCounted, ConstHandlesCount) {
    int deletions = 0;
    boost::intrusive_ptr<const Counted> handle(new Counted(&deletions));
    EXPECT_EQ(handle->use_count(), 1);
    handle.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(BasicCounted, CountIsAtomicAcrossThreads) {
    int deletions = 0;
    boost::intrusive_ptr<Counted> shared(new Counted(&deletions));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing by value gives each thread a handle of its own. Once all are joined those
        // handles are gone, and a lost update would show as a count other than 1.
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                boost::intrusive_ptr<Counted> copy = shared;
                (void)copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared->use_count(), 1);
    shared.reset();
    EXPECT_EQ(deletions, 1);
}

} // namespace
