#pragma once

// stdio-style file access through the path resolver. Only the open differs from the C
// runtime: read, write, seek, tell and close are the standard calls on the returned FILE.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace platform {

// fopen of ResolvePath(path). Modes as the callers use them: "r", "rb", "rt", "w", "wb", "a+"
// in either letter case (any other stdio mode is passed on as well); 't' only means text mode
// on the other system and is dropped. Returns null on failure, like fopen.
// Reading modes ("r", "rb", "r+") open regular files only, and never wait in the open: a
// FIFO, a device or a folder gives null (EINVAL, or EISDIR for a folder), so a damaged data
// folder can neither hang a reader nor feed it without end.
[[nodiscard]] std::FILE* OpenFile(const char* path, const char* mode);

// Whether the path (through the resolver) names an existing regular file.
[[nodiscard]] bool FileExists(std::string_view path);
// Whether the path names anything at all (a file, folder, FIFO, device, ...).
[[nodiscard]] bool PathExists(std::string_view path);

// File times are 100-nanosecond intervals since 1601-01-01 (UTC), as the callers store them.
inline constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;
[[nodiscard]] std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
// Whole seconds since 1970-01-01 of a file time (0 for times before 1970).
[[nodiscard]] std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime);

// Last-write time of the file or folder, or nothing when it does not exist.
[[nodiscard]] std::optional<std::uint64_t> FileLastWriteTime(std::string_view path);

} // namespace platform
