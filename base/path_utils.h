#pragma once

// Path and folder helpers. Paths use '\' or '/' as separators, as the game's data does.

#include <cstdint>
#include <string>
#include <string_view>

namespace Kit {

// The application data folder: empty until set, and once set to a non-empty path it always
// ends in a separator ('\' is appended when the path ends in neither separator).
[[nodiscard]] std::string GetAppDataFolder();
void SetAppDataFolder(std::string_view path);

// The text before the last '/' or '\', or an empty text when there is none.
[[nodiscard]] std::string GetFileDirectory(std::string_view path);
// The file name without folder and without extension.
[[nodiscard]] std::string GetFileNameNoExt(std::string_view path);
// The path without one final '\' or '/'.
[[nodiscard]] std::string RemoveTrailingSlash(std::string_view path);
// Finds a file named relative to another file's folder: "../img/a.png" against "fonts/"
// gives "img/a.png". A relative path with a drive ("C:...") is returned unchanged. The
// result uses '\' when either argument does, else '/'.
[[nodiscard]] std::string ResolvePath(std::string_view relative, std::string_view base);

// Creates every folder along the path, the last component included. Folders that exist
// already, and failures, are ignored.
void MakeDirectories(std::string_view path);
// Deletes a folder with everything in it. A path of fewer than two characters fails; the
// result is true only when everything, the folder included, was deleted.
[[nodiscard]] bool DeleteTree(std::string_view folder);
// Seconds since 1970-01-01 of the file's last write, or 0 when it does not exist.
[[nodiscard]] std::int64_t GetFileDate(std::string_view path);

// Whether the system belongs to the Windows 95 family: never on this platform.
[[nodiscard]] bool IsWin9x();

} // namespace Kit
