#pragma once

// Private-profile (.ini) files with the rules the callers were written for:
// - "[section]" lines open sections, "key=value" lines hold values; lines before the first
//   section, lines without '=' and lines of other sections are ignored by lookups;
// - section and key names compare without regard to ASCII case; the first occurrence counts;
// - blanks (spaces and tabs) around names and values are trimmed, and one pair of enclosing
//   quotes ('"' or '\'') around a value is stripped;
// - "\r\n" and "\n" line ends both read; a UTF-8 byte-order mark at the start is skipped.
// Every call opens, reads (and for writes, safely replaces) the file; nothing is cached. The
// file name goes through the path resolver. Only a regular file is read, and one larger than
// kMaxIniFileSize is refused with one line on standard output: reads then see no file (the
// defaults), and writes to it fail and leave it as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxIniFileSize = 4u * 1024 * 1024;

// Copies the value (or the default on any miss: no file, no section, no key) into the buffer,
// cut to size − 1 bytes and terminated. Returns the number of bytes copied without the
// terminator, so a cut value returns size − 1. Size 0 copies nothing and returns 0.
std::uint32_t GetIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           char* buffer, std::uint32_t size, std::string_view file);
// The whole value, or the default.
[[nodiscard]] std::string GetIniString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue, std::string_view file);

// Sets key=value in the section: an existing key's line is replaced in place (keeping the
// key's spelling); a new key is
// added after the last non-blank line of the section; a missing section is appended at the end
// of the file, which is created when missing (its folder must exist). The file is replaced
// safely (temporary file, flush, rename). Refused (false, file untouched): a section holding
// ']', a key holding '=' or starting with '[', a name that is empty after trimming, and any
// part holding a line break or NUL byte, since those would corrupt or inject lines.
// While one lives, writes to its file (WriteIniString, DeleteIniKey) change a copy in memory
// that reads see, and the file is written once, safely, when it ends; a batch that changed
// nothing writes nothing. One batch at a time: a second one while another lives does nothing.
class IniWriteBatch {
public:
    explicit IniWriteBatch(std::string_view file);
    // Commits when Commit was not called.
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;

    // Ends the batch now: writes the file when something changed. False when that write failed
    // (the file is then as it was before the batch). An inert batch, or a second call, does
    // nothing and returns true.
    bool Commit();

private:
    bool mOwner = false;
};

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view file);

// Removes the key's line from the section. True when the key is gone (also when it never was).
bool DeleteIniKey(std::string_view section, std::string_view key, std::string_view file);

// The section names in file order (duplicates listed once, as first spelled).
[[nodiscard]] std::vector<std::string> GetIniSectionNames(std::string_view file);
// The same as a list of terminated names ended by an extra terminator. When the buffer is too
// small the list is cut at a name boundary (or inside the first name), double-terminated, and
// size − 2 is returned; otherwise the length without the final terminator.
std::uint32_t GetIniSectionNames(char* buffer, std::uint32_t size, std::string_view file);

} // namespace platform
