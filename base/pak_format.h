#pragma once

// The pak archive format, shared by the reader (pak_interface.h) and the archive builder tool.
//
// Every byte of an archive file is stored exclusive-or'ed with kPakScrambleKey. In plain form,
// little-endian:
//   u32 magic (kPakMagic), u32 version (kPakVersion),
//   index: records { u8 flags, u8 name length n, n bytes name, u32 size, u64 file time },
//          ended by a flags byte with kPakEndOfIndex set (nothing of that record follows),
//   data:  the entries' contents back to back in index order.
// Positions inside an archive are signed 32-bit, so a whole archive stays below 2 GiB.
//
// Names are UTF-8: the bytes of the game's own narrow strings when it asks for a file (paths
// from its XML data, and the file system's names of loose files). Lookup compares the
// requested bytes with the stored ones after a byte-wise toupper, which folds ASCII letters
// only, so "caf\xC3\xA9.txt" is found as "CAF\xC3\xA9.TXT" but not as "CAF\xC3\x89.TXT". An
// archive whose names hold Windows-1252 bytes serves its ASCII names only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Kit {

inline constexpr std::uint32_t kPakMagic = 0xBAC04AC0u;
inline constexpr std::uint32_t kPakVersion = 0;
// One fixed byte for every archive, for reading and for building.
inline constexpr std::uint8_t kPakScrambleKey = 0xF7;
inline constexpr std::uint8_t kPakEndOfIndex = 0x80;
// The largest archive whose positions fit the signed 32-bit fields of the reader.
inline constexpr std::uint64_t kPakMaxArchiveSize = 0x7FFFFFFFu;
inline constexpr std::size_t kPakMaxNameLength = 255;

// One entry of the index, as read or about to be written.
struct PakIndexEntry {
    std::string mName;           // as stored: '\' separators, no leading ".\"
    std::uint32_t mSize = 0;     // bytes of data
    std::uint64_t mFileTime = 0; // 100-ns intervals since 1601-01-01
    std::uint32_t mStart = 0;    // offset of the data from the start of the file (reading only)
};

enum class PakIndexStatus {
    Ok,
    WrongMagic,
    WrongVersion,
    // Truncated index, an entry too large or reaching past the end of the file, or a file
    // too large for the format; mError says which.
    Corrupt,
};

struct PakIndex {
    PakIndexStatus mStatus = PakIndexStatus::Corrupt;
    std::vector<PakIndexEntry> mEntries; // empty unless mStatus is Ok
    std::uint32_t mIndexLength = 0;      // header and index, up to and including the end flag
    std::string mError;
};

// Reads and checks the whole index of an archive held in memory in its scrambled form. Every
// entry is checked (its data must lie inside the file, and every position must fit the
// format's signed 32-bit fields) before the result reports Ok, so a caller never sees a part
// of a broken index. Never reads outside `file`.
[[nodiscard]] PakIndex ReadPakIndex(std::span<const std::uint8_t> file);

// Toggles the scrambling of bytes in place (the same operation scrambles and unscrambles).
void ScramblePakBytes(std::span<std::uint8_t> bytes);

// The scrambled header and index for these entries (mStart is ignored); the entries' data,
// scrambled, must follow in the same order. False, with a reason, when a name is longer than
// kPakMaxNameLength or the archive would reach kPakMaxArchiveSize.
[[nodiscard]] bool EncodePakHeader(const std::vector<PakIndexEntry>& entries, std::vector<std::uint8_t>& out,
                                   std::string& error);

// A whole archive in memory: the header of EncodePakHeader followed by every entry's data.
// mSize of each entry is taken from its data.
struct PakSourceFile {
    std::string mName;
    std::uint64_t mFileTime = 0;
    std::vector<std::uint8_t> mData;
};
[[nodiscard]] bool EncodePakArchive(const std::vector<PakSourceFile>& files, std::vector<std::uint8_t>& out,
                                    std::string& error);

} // namespace Kit
