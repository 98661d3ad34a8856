#include "platform/file.h"

#include "platform/path.h"

#include <sys/stat.h>

#include <string>

namespace platform {

std::FILE* OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::string stdioMode;
    for (const char* m = mode; *m != '\0'; ++m) {
        const char c = (*m >= 'A' && *m <= 'Z') ? static_cast<char>(*m + 32) : *m;
        if (c != 't') stdioMode.push_back(c);
    }
    return std::fopen(ResolvePath(path).c_str(), stdioMode.c_str());
}

bool FileExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    const std::int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    if (ticks < -static_cast<std::int64_t>(kFileTimeOf1970)) return 0;
    return kFileTimeOf1970 + static_cast<std::uint64_t>(ticks);
}

std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime) {
    if (fileTime < kFileTimeOf1970) return 0;
    return static_cast<std::int64_t>((fileTime - kFileTimeOf1970) / 10000000);
}

std::optional<std::uint64_t> FileLastWriteTime(std::string_view path) {
    struct stat st {};
    if (::stat(ResolvePath(path).c_str(), &st) != 0) return std::nullopt;
    return FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

} // namespace platform
