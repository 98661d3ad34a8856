#pragma once

// One running copy per product: an exclusive lock on "<product>.lock" in the runtime folder (or
// the data folder). A second start learns that another copy holds it and can ask that copy to
// come forward through the FIFO "<product>.notify" beside the lock file; the holder's window
// system polls it and hands the request to the window procedure as a broadcast message.
//
// The lock is released by the system when the process ends, so a crashed run never blocks
// the next one. Descriptors are close-on-exec: helper programs started by the game do not
// inherit the lock.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class SingleInstance {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The folder for the lock: $XDG_RUNTIME_DIR when it names a folder, else dataFolder.
    [[nodiscard]] static std::filesystem::path DefaultFolder(const std::filesystem::path& dataFolder);

    // Takes the lock named after the product in the folder (created when missing). Characters
    // that would leave the folder ('/', '\\') are replaced in the name. Failed when the lock
    // file cannot be made; the caller then runs without the single-instance guarantee.
    Result Acquire(const std::filesystem::path& folder, std::string_view productName);
    [[nodiscard]] bool IsOwner() const { return mLockFd >= 0; }

    // Second start: asks the holder to restore and raise its window. False when no holder
    // listens (it is starting up, or the FIFO is missing or not ours).
    bool NotifyOwner();
    // Holder: true when one or more requests came since the last call.
    bool PollNotification();

private:
    void Release();

    int mLockFd = -1;
    int mFifoFd = -1;
    std::filesystem::path mFifoPath;
};

} // namespace platform
