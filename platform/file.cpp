/*
 * Opens files by stdio mode and answers existence and write-time queries, passing each path
 * through ResolvePath first. File times are 100-nanosecond ticks offset by kFileTimeOf1970, which
 * the two converters add and remove. Failures come back as null, false or nullopt.
 */
#include "platform/file.h"

#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

namespace platform {

std::FILE* OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::string stdioMode;
    for (const char* m = mode; *m != '\0'; ++m) {
        const char c = (*m >= 'A' && *m <= 'Z') ? static_cast<char>(*m + 32) : *m;
        // Mode "RT" thus becomes "r".
        if (c != 't') stdioMode.push_back(c);
    }
    const std::string resolved = ResolvePath(path);
    if (stdioMode.empty() || stdioMode.front() != 'r') return std::fopen(resolved.c_str(), stdioMode.c_str());

    // Reads take regular files only: opening a FIFO blocks until a writer comes, and a device
    // such as /dev/zero never ends. O_NONBLOCK keeps the open itself from blocking; the
    // descriptor blocks again once it is known to be a regular file.
    const bool update = stdioMode.find('+') != std::string::npos;
    const int fd = ::open(resolved.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // On success the stream owns fd and fclose closes it; after a failure it is still ours to
    // close.
    std::FILE* file = ::fdopen(fd, stdioMode.c_str());
    if (file == nullptr) ::close(fd);
    return file;
}

bool PathExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

bool FileExists(std::string_view path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    // 1 s and 250 ns give 10,000,002 ticks; the last 50 ns are dropped.
    const std::int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    if (ticks < -static_cast<std::int64_t>(kFileTimeOf1970)) return 0;
    // Negative ticks still work here: the unsigned sum wraps back to the right value, since the
    // check above bounds them.
    return kFileTimeOf1970 + static_cast<std::uint64_t>(ticks);
}

std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime) {
    // Keeps the unsigned subtraction from wrapping; earlier times read as 0, the same as 1970
    // itself.
    if (fileTime < kFileTimeOf1970) return 0;
    return static_cast<std::int64_t>((fileTime - kFileTimeOf1970) / 10000000);
}

std::optional<std::uint64_t> FileLastWriteTime(std::string_view path) {
    struct stat st {};
    if (::stat(ResolvePath(path).c_str(), &st) != 0) return std::nullopt;
    return FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

} // namespace platform
