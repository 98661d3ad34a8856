#pragma once

// File-name helpers of the game's loaders. A separator is "/" or "\".

#include <string>
#include <string_view>
#include <vector>

// The characters after the last "." of the file name; "" when the name has no dot (a dot in
// a folder name does not count).
[[nodiscard]] std::string getExtension(std::string_view path);
// The path without its extension: cut at the last "." when it comes after the last
// separator, else the path unchanged.
[[nodiscard]] std::string stripExtension(std::string_view path);
// stripExtension(path) + tail: "levels/a.xml" with "_meta.xml" gives "levels/a_meta.xml".
[[nodiscard]] std::string replaceExtension(std::string_view path, std::string_view tail);
// When the last occurrence of `marker` lies in the file name (after the last separator): the
// path up to it followed by `tail`; otherwise the whole path followed by `tail`.
[[nodiscard]] std::string replaceSuffix(std::string_view path, std::string_view marker,
                                        std::string_view tail);
// The file name without folder and extension.
[[nodiscard]] std::string getFileTitle(std::string_view path);

// Appends folder + name for every plain file of `folder` (which ends in a separator) whose
// extension equals `extension` without regard to ASCII case, or for every plain file when
// `extension` is "*". Names starting with "." and folders are skipped; names come sorted
// without regard to case. A folder that cannot be listed adds nothing.
void ListFolderFiles(const std::string& folder, std::string_view extension, std::vector<std::string>& files);
