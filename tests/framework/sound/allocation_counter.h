#pragma once

// Counts heap allocations and frees made by the threads that ask for it (the sound tests'
// pulling thread): the executable's operator new and delete go through this counter.

#include <cstdint>

namespace test_sound {

// Starts or stops counting on the calling thread.
void CountAllocationsOnThisThread(bool on);
// Allocations plus frees seen on counting threads since the start.
[[nodiscard]] std::uint64_t CountedAllocations();

} // namespace test_sound
