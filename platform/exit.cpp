/*
 * Ends the process through one swappable process-wide handler, which may leave Exit by throwing;
 * if it returns, the exit goes ahead.
 */
#include "platform/exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<ExitHandler> gHandler{nullptr};

} // namespace

void Exit(int code) {
    if (ExitHandler handler = gHandler.load(std::memory_order_acquire)) handler(code);
    // _Exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(code);
}

ExitHandler SetExitHandler(ExitHandler handler) {
    return gHandler.exchange(handler, std::memory_order_acq_rel);
}

void ThrowExitRequest(int code) {
    throw ExitRequest{code};
}

} // namespace platform
