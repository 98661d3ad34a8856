#pragma once

// Reads a whole data file (through the path resolver) into memory, refusing files larger
// than a given size before allocating, and anything that is not a regular file (a FIFO would
// block the read, a device never end) without waiting on it.

#include <cstddef>
#include <string>

enum class ReadFileResult { Ok, CannotOpen, NotRegular, TooLarge };

// The reason for a log line: "missing or unreadable", "not a regular file", "too large".
[[nodiscard]] const char* describeReadFileResult(ReadFileResult result);

[[nodiscard]] ReadFileResult readFileBytes(const std::string& fileName, std::size_t maxSize,
                                           std::string& bytes);
