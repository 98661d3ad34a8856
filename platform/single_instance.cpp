#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SingleInstance::~SingleInstance() {
    Release();
}

void SingleInstance::Release() {
    if (mFifoFd >= 0) {
        // Only the holder removes the FIFO, and before it lets the lock go, so a newer holder's
        // FIFO is never removed.
        if (mLockFd >= 0) ::unlink(mFifoPath.c_str());
        ::close(mFifoFd);
        mFifoFd = -1;
    }
    if (mLockFd >= 0) {
        ::close(mLockFd);
        mLockFd = -1;
    }
}

std::filesystem::path SingleInstance::DefaultFolder(const std::filesystem::path& dataFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec)) return runtime;
    return dataFolder;
}

SingleInstance::Result SingleInstance::Acquire(const std::filesystem::path& folder,
                                               std::string_view productName) {
    Release();
    std::string name(productName.empty() ? "Product" : productName);
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    if (name == "." || name == "..") name = "Product";
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::filesystem::path lockPath = folder / (name + ".lock");
    mFifoPath = folder / (name + ".notify");

    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    mLockFd = fd;

    // A FIFO left by a run that crashed is replaced. Opened for reading and writing, so reads
    // never see end-of-file between two senders and the open never waits for one.
    ::unlink(mFifoPath.c_str());
    if (::mkfifo(mFifoPath.c_str(), 0600) == 0)
        mFifoFd = ::open(mFifoPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    return Result::Acquired;
}

bool SingleInstance::NotifyOwner() {
    if (mFifoPath.empty() || IsOwner()) return false;
    // Non-blocking: with no reader the open fails at once instead of waiting.
    const int fd = ::open(mFifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid();
    if (ok) {
        const char request = 1;
        // A full pipe means requests are already waiting; that is as good as sending one.
        ok = ::write(fd, &request, 1) == 1 || errno == EAGAIN;
    }
    ::close(fd);
    return ok;
}

bool SingleInstance::PollNotification() {
    if (mFifoFd < 0) return false;
    bool any = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(mFifoFd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return any;
}

} // namespace platform
