// Preloaded into the game only for its run under valgrind (scripts/valgrind-run.sh).
//
// The video decoder's libraries pull in a SIMD helper library whose load-time initializer
// measures the timer with the rdtscp instruction. valgrind refuses rdtscp on processors that
// do not announce it, so the game died with SIGILL before main. This definition takes the
// helper's exported timer-resolution probe's place; nothing of ours calls it, and only the
// helper's own start-up figure changes.
#include <cstdint>

namespace hwy::platform {
std::uint64_t TimerResolution() {
    return 1;
}
} // namespace hwy::platform
