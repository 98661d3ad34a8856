#pragma once

// The file functions of the readers that may find their files in an archive (images, font
// descriptors, sounds). Each asks for the process's shared pak interface and calls it; when
// none exists they use the plain file system through the platform's path resolver.

#include "base/pak_interface.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A new handle, or null when the file is neither in an archive nor on disk.
[[nodiscard]] PakFileHandle* PakFileOpen(const std::string& name, const std::string& mode);
// Frees the handle; returns 0.
int PakFileClose(PakFileHandle* handle);
// origin: SEEK_SET, SEEK_CUR or SEEK_END.
int PakFileSeek(PakFileHandle* handle, std::int32_t offset, int origin);
[[nodiscard]] long PakFileTell(PakFileHandle* handle);
// Whole elements read.
std::size_t PakFileRead(void* destination, std::size_t elementSize, std::size_t count, PakFileHandle* handle);
// 0..255, or -1 at the end.
[[nodiscard]] int PakFileGetC(PakFileHandle* handle);
// Non-zero at the end.
[[nodiscard]] int PakFileEof(PakFileHandle* handle);
