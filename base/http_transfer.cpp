/*
 * Numbers transfers from a shared atomic counter, and has destruction raise both stop flags before
 * it polls the running flag until that clears.
 */
#include "base/http_transfer.h"

#include "platform/clock.h"

namespace Kit {
namespace {

constinit std::atomic<int> gNextTransferId{1};

} // namespace

HTTPTransfer::HTTPTransfer() : mId(gNextTransferId.fetch_add(1)) {}

HTTPTransfer::~HTTPTransfer() {
    Abort();
    while (mRunning.load())
        platform::Sleep(20);
}

void HTTPTransfer::Abort() {
    mAborted.store(true);
    mExiting.store(true);
}

HTTPTransfer& GetHTTPTransfer() {
    static HTTPTransfer transfer;
    return transfer;
}

} // namespace Kit
