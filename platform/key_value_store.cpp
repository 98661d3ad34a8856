/*
 * Turns typed values into prefixed text in an ini file and back, with one section per key path. A
 * handle holds just its normalised path, so reads and writes go through the ini functions on
 * whatever file the store path names at that moment. Typed setters build a RegistryValue and pass
 * it to SetValue, which encodes it; typed getters call QueryValue, which decodes it, and then
 * check the type. The shared state is the path override, guarded by its own mutex.
 */
#include "platform/key_value_store.h"

#include "platform/data_folder.h"
#include "platform/folder.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <mutex>

namespace platform {
namespace {

// Guards gPathOverride alone; it does not serialise reads and writes of the store file.
std::mutex gPathLock;
std::string gPathOverride;

// The prefix gives the type back on reading. It also stands before any leading blank of a string
// and keeps the stored text of an empty string or empty binary value from being empty, which would
// read as missing.
constexpr std::string_view kString = "sz:";
constexpr std::string_view kDword = "dw:";
constexpr std::string_view kBinary = "hex:";
constexpr char kHex[] = "0123456789abcdef";

// Takes both letter cases, though appendHexByte writes lower case, so hand-edited values decode
// too. Returns -1 for any other character, which callers must test before using the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendHexByte(std::string& out, unsigned char b) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
}

// Makes a string fit on one ini line. For example, a tab followed by "a\b" and a final blank
// becomes \x09a\\b\x20. Only the very last blank needs escaping: once it is no longer a blank,
// those before it are not at the end.
std::string escape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the bytes from 0x80 up would compare below 0x20
        // and UTF-8 text would be escaped.
        const auto b = static_cast<unsigned char>(text[i]);
        const bool lastBlank = i + 1 == text.size() && (b == ' ' || b == '\t');
        if (b == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b == 0x7F || lastBlank) {
            out += "\\x";
            appendHexByte(out, b);
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

// Reverses escape in one pass from left to right. A doubled backslash is consumed first, so \\x41
// gives the four characters \x41 and not "A". A backslash that starts no complete escape stays as
// it is, so hand-written text such as C:\dir survives.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
            // Skips three characters here and the fourth through the loop's own increment.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// "a/b\\\\c\\" → "a\\b\\c"; empty when nothing is left.
std::string normalizeKeyPath(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == '\\' || path[i] == '/'))
            ++i;
        std::size_t j = i;
        while (j < path.size() && path[j] != '\\' && path[j] != '/')
            ++j;
        if (j > i) {
            // A separator is added only between components, so leading, trailing and repeated ones
            // vanish.
            if (!out.empty()) out.push_back('\\');
            out.append(path.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

std::string storeFile() {
    return KeyValueStorePath();
}

// Lowest byte first whatever the machine's byte order: 0x12345678 gives 78 56 34 12.
std::vector<std::uint8_t> littleEndian(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
}

// Needs at least four bytes and does not check for them; SetValue tests the size, and QueryValue
// builds Dword data with exactly four. The casts come before the shifts because a byte of 0x80 or
// more shifted by 24 would not fit a signed int.
std::uint32_t fromLittleEndian(const std::vector<std::uint8_t>& b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

} // namespace

// Asked anew for each store access, so a changed override also applies to handles that already
// exist. The lock is released before the default folder is looked up.
std::string KeyValueStorePath() {
    {
        const std::lock_guard<std::mutex> lock(gPathLock);
        if (!gPathOverride.empty()) return gPathOverride;
    }
    return UserDataFolder("quendal", "") + "/registry.ini";
}

void SetKeyValueStorePath(std::string_view path) {
    const std::lock_guard<std::mutex> lock(gPathLock);
    gPathOverride = std::string(path);
}

// A key exists when the file has a section of that name, so the section list is searched. The
// handle keeps the caller's spelling, not the one found in the file.
std::optional<RegistryKey> RegistryKey::Open(std::string_view keyPath) {
    std::string path = normalizeKeyPath(keyPath);
    if (path.empty()) return std::nullopt;
    for (const std::string& section : GetIniSectionNames(storeFile())) {
        if (EqualsNoCase(section, path)) return RegistryKey(std::move(path));
    }
    return std::nullopt;
}

std::optional<RegistryKey> RegistryKey::Create(std::string_view keyPath) {
    std::string path = normalizeKeyPath(keyPath);
    // These characters would end or break the section's header line. The explicit length of 4 is
    // needed because a view made from the bare literal would stop at the null character and leave
    // it out of the set.
    if (path.empty() || path.find_first_of(std::string_view("]\r\n\0", 4)) != std::string::npos)
        return std::nullopt;
    return RegistryKey(std::move(path));
}

// Decodes by prefix. Text with a known prefix but a malformed rest yields nothing instead of
// falling back to a string, so "dw:12x" and "hex:abc" both read as missing.
std::optional<RegistryValue> RegistryKey::QueryValue(std::string_view name) const {
    if (mPath.empty() || name.empty()) return std::nullopt;
    // A value that is present is never empty: it always carries its type prefix.
    const std::string text = GetIniString(mPath, name, "", storeFile());
    if (text.empty()) return std::nullopt;
    const std::string_view t(text);
    RegistryValue value;
    if (t.substr(0, kDword.size()) == kDword) {
        const std::string_view digits = t.substr(kDword.size());
        // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum far from
        // overflow. Ten digits can still exceed 32 bits, as 4294967296 does, hence the range test
        // after the loop.
        if (digits.empty() || digits.size() > 10) return std::nullopt;
        std::uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + static_cast<unsigned>(c - '0');
        }
        if (n > 0xFFFFFFFFu) return std::nullopt;
        value.type = ValueType::Dword;
        value.data = littleEndian(static_cast<std::uint32_t>(n));
    } else if (t.substr(0, kBinary.size()) == kBinary) {
        const std::string_view hex = t.substr(kBinary.size());
        // Two digits make a byte, so an odd count is malformed; it also makes hex[i + 1] valid
        // below. A bare "hex:" passes and gives an empty binary value.
        if (hex.size() % 2 != 0) return std::nullopt;
        value.type = ValueType::Binary;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hexDigit(hex[i]);
            const int lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            value.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    } else {
        // "sz:" strings; a hand-written value without a prefix reads as the text it is.
        const std::string s =
            t.substr(0, kString.size()) == kString ? unescape(t.substr(kString.size())) : text;
        value.type = ValueType::String;
        value.data.assign(s.begin(), s.end());
    }
    return value;
}

std::optional<std::string> RegistryKey::QueryString(std::string_view name) const {
    std::optional<RegistryValue> v = QueryValue(name);
    if (!v || v->type != ValueType::String) return std::nullopt;
    return std::string(v->data.begin(), v->data.end());
}

std::optional<std::uint32_t> RegistryKey::QueryDword(std::string_view name) const {
    std::optional<RegistryValue> v = QueryValue(name);
    if (!v || v->type != ValueType::Dword) return std::nullopt;
    return fromLittleEndian(v->data);
}

std::optional<std::vector<std::uint8_t>> RegistryKey::QueryBinary(std::string_view name) const {
    std::optional<RegistryValue> v = QueryValue(name);
    if (!v || v->type != ValueType::Binary) return std::nullopt;
    // The move avoids a copy of the bytes; v is local and not used again.
    return std::move(v->data);
}

// Encodes the value by its type, makes sure the folder is there and writes one ini entry. A closed
// handle has an empty path and is refused, as is an unknown type code, before anything is touched
// on disk.
bool RegistryKey::SetValue(std::string_view name, const RegistryValue& value) {
    if (mPath.empty()) return false;
    std::string text;
    switch (value.type) {
    case ValueType::String:
        text = std::string(kString) +
               escape(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
        break;
    case ValueType::Dword: {
        // Must precede fromLittleEndian, which indexes four bytes unchecked.
        if (value.data.size() != 4) return false;
        text = std::string(kDword) + std::to_string(fromLittleEndian(value.data));
        break;
    }
    case ValueType::Binary:
        text = std::string(kBinary);
        for (std::uint8_t b : value.data)
            appendHexByte(text, b);
        break;
    default:
        return false;
    }
    const std::string file = storeFile();
    const std::size_t slash = file.rfind('/');
    // The folder may not exist before the first write. A file directly under the root, or a name
    // without a slash, has no folder to create. The outcome is not tested here; the write below
    // decides the result.
    if (slash != std::string::npos && slash > 0) CreateFolderTree(file.substr(0, slash));
    return WriteIniString(mPath, name, text, file);
}

bool RegistryKey::SetString(std::string_view name, std::string_view text) {
    return SetValue(name,
                    RegistryValue{ValueType::String, std::vector<std::uint8_t>(text.begin(), text.end())});
}

bool RegistryKey::SetDword(std::string_view name, std::uint32_t number) {
    return SetValue(name, RegistryValue{ValueType::Dword, littleEndian(number)});
}

bool RegistryKey::SetBinary(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return SetValue(name, RegistryValue{ValueType::Binary, bytes});
}

bool RegistryKey::DeleteValue(std::string_view name) {
    if (mPath.empty()) return false;
    return DeleteIniKey(mPath, name, storeFile());
}

} // namespace platform
