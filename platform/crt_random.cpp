/*
 * Advances one shared 32-bit state by compare-and-swap, retrying when another thread got in
 * between.
 */
#include "platform/crt_random.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<std::uint32_t> gState{1};

} // namespace

int Rand() {
    std::uint32_t state = gState.load(std::memory_order_relaxed);
    std::uint32_t next = 0;
    do {
        // From state 1 the next state is 2745024, which gives 41.
        next = state * 214013u + 2531011u;
    } while (!gState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void SRand(std::uint32_t seed) {
    gState.store(seed, std::memory_order_relaxed);
}

} // namespace platform
