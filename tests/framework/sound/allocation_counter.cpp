/*
 * Replaces the program's global operator new and delete with malloc and free, and adds one to a
 * shared atomic total for each call made while the calling thread's own flag is on.
 */
#include "tests/framework/sound/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
std::atomic<std::uint64_t> gCount{0};

void* Allocate(std::size_t size) {
    if (tCounting) gCount.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request takes one byte, because malloc(0) may return null and that would end in
    // bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void Free(void* p) noexcept {
    // Deleting null frees nothing, so it is not counted.
    if (p != nullptr && tCounting) gCount.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

namespace test_sound {

void CountAllocationsOnThisThread(bool on) {
    tCounting = on;
}
std::uint64_t CountedAllocations() {
    return gCount.load();
}

} // namespace test_sound

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
