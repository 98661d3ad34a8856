#pragma once

// Reads a whole data file (through the path resolver) into memory, refusing files larger
// than a given size before allocating.

#include <cstddef>
#include <string>

enum class ReadFileResult { Ok, CannotOpen, TooLarge };

[[nodiscard]] ReadFileResult readFileBytes(const std::string& fileName, std::size_t maxSize, std::string& bytes);
