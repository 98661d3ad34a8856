#pragma once

// Folders: listing with wildcard patterns, creating and removing trees, the current folder and
// the executable's path. Every path goes through the resolver.

#include <dirent.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name; // the entry's own name, without its folder
    bool isFolder = false;
    std::uint64_t size = 0;          // bytes; 0 for folders
    std::uint64_t lastWriteTime = 0; // 100-ns intervals since 1601-01-01 (see file.h)
};

// Whether a name matches a wildcard pattern the way the callers write them: '*' any run of
// characters, '?' one character, ASCII case ignored. "*.*" matches every name, and a pattern
// ending in ".*" also matches the name without any extension ("base.*" matches "base").
[[nodiscard]] bool MatchWildcard(std::string_view pattern, std::string_view name);

// The entries of the pattern's folder whose names match its last component ("images\\*.png",
// "demos/base*.dmo", "*.*" for the current folder), sorted by name without regard to ASCII
// case (byte order breaks ties), so "the first file" is the same on every run. "." and ".."
// are never listed. A missing folder gives an empty list.
[[nodiscard]] std::vector<FolderEntry> ListFolder(std::string_view pattern);

// Closes a folder read with opendir: std::unique_ptr<DIR, DirCloser>.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Deletes a file (not a folder). False when it did not exist or could not be deleted.
bool DeleteFile(std::string_view path);
// Creates every missing folder along the path. True when the path is a folder afterwards.
bool CreateFolderTree(std::string_view path);
// Deletes a folder with everything in it; symbolic links inside are removed, never followed.
// Refuses the empty path, "." and the root. True when every entry and the folder went.
bool RemoveFolderTree(std::string_view path);

// The process's working folder (absolute, no trailing separator), and changing it.
[[nodiscard]] std::string CurrentFolder();
bool SetCurrentFolder(std::string_view path);
// The absolute path of the running executable, or "" when the system cannot tell.
[[nodiscard]] std::string ExecutablePath();

} // namespace platform
