#pragma once

// Paths as the data spells them: '\' or '/' separators, "./" prefixes, doubled separators and
// any letter case. Every open of the project goes through ResolvePath, so a data file named
// "Images\\Menu\\BG.png" finds "images/menu/bg.png" on a case-sensitive file system.

#include <string>
#include <string_view>

namespace platform {

// Either separator data paths use, '/' or '\\'.
[[nodiscard]] constexpr bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// Lexical normal form: '\' becomes '/', runs of separators fold into one, "." components go,
// ".." removes the component before it (a leading ".." of a relative path stays; at the root of
// an absolute path it is dropped), no trailing separator. A relative path that folds to nothing
// is "."; the empty path stays empty.
[[nodiscard]] std::string NormalizePath(std::string_view path);

// The normalised path, with each component replaced by the existing entry of its folder that
// matches it case-insensitively (ASCII folding) when the exact spelling is missing. Matching
// stops at the first component that has no match; the rest is kept as normalised, so a file
// about to be created inherits the existing spelling of its folders. When several entries
// differ only in case, the exact spelling wins, else the byte-wise smallest.
[[nodiscard]] std::string ResolvePath(std::string_view path);

// Whether `path`, after normalisation (relative paths taken from the current folder), lies
// strictly inside `folder`. Components compare case-insensitively, as the resolver matches
// them. Purely lexical: symbolic links are not followed. A path holding a NUL byte is never
// inside. Use it on every path built from outside input (player names, level data).
[[nodiscard]] bool IsInsideFolder(std::string_view folder, std::string_view path);

} // namespace platform
