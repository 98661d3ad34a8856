#pragma once

// Writes a pak archive from the files of a folder, and lists an archive. Names are stored
// relative to the folder with '\' as the only separator and no leading ".\", as the reader
// expects, in UTF-8 (see pak_format.h); entries are written in the order the reader
// enumerates them (upper-cased names, byte-wise).

#include "base/pak_format.h"

#include <ostream>
#include <string>
#include <vector>

namespace pak_builder {

struct FolderFile {
    std::string mPath;         // on disk
    Kit::PakIndexEntry mEntry; // name as stored, size and last-write time
};

// Every regular file under `folder`, in archive order. `skipPath` (the archive being written,
// when it lies inside the folder) is left out. False, with a reason, when the folder cannot be
// read, a name does not fit the format (longer than 255 bytes, not UTF-8, a backslash inside a
// component), or two names differ only in letter case (the reader could serve only one).
[[nodiscard]] bool CollectFolder(const std::string& folder, const std::string& skipPath,
                                 std::vector<FolderFile>& files, std::string& error);

// Builds `archivePath` from `folder`. On failure no archive is left behind.
[[nodiscard]] bool BuildArchive(const std::string& folder, const std::string& archivePath,
                                std::string& error);

// Writes one line per entry ("size<TAB>name") to `out`. False, with a reason, when the file
// cannot be read or is not a pak archive.
[[nodiscard]] bool ListArchive(const std::string& archivePath, std::ostream& out, std::string& error);

} // namespace pak_builder
