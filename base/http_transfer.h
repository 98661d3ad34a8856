#pragma once

// Kit::HTTPTransfer: the framework's HTTP transfer object, of which the process has one. The game
// never starts a transfer, so it stays idle; what remains is its shutdown contract: Abort asks a
// running transfer to stop, and destruction waits until it has.

#include <array>
#include <atomic>
#include <string>

namespace Kit {

class HTTPTransfer {
public:
    // Takes the next id of the process-wide counter (the first transfer gets 1).
    HTTPTransfer();
    // Aborts, then waits in 20 ms sleeps while the transfer is still running.
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Sets the aborted and exiting flags; a running transfer stops at its next check.
    void Abort();

    int mId;
    // The transfer's texts (address, request, result and the like); nothing fills them.
    std::array<std::string, 8> mTexts;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mAborted{false};
    std::atomic<bool> mExiting{false};
    // Two switches that construction turns on; nothing reads them.
    std::array<bool, 2> mSetAtConstruction{true, true};
};

// The process-wide transfer, destroyed at exit.
[[nodiscard]] HTTPTransfer& GetHTTPTransfer();

} // namespace Kit
