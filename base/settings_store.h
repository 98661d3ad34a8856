#pragma once

// The settings store: typed values (a name, a type code, bytes) kept in the private-profile
// file "settings.ini" in the application data folder (the working folder while that is empty).
// A value name "Section\\Key" names a key of a section; a name without a backslash lives in
// section "settings". The type travels as a prefix of the stored text:
//   text    (1)  the text as it is; on reading, a leading "sz:" is dropped
//   binary  (3)  "bn:" + Base64 of the bytes
//   integer (4)  "dw:" + the signed 32-bit value in decimal
// Every call opens, reads or replaces and closes the file; nothing is cached. The application
// object's ReadFromRegistry / WriteToRegistry sit on these functions.

#include "base/data_number.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kit {

inline constexpr std::uint32_t kRegistryTypeText = 1;
inline constexpr std::uint32_t kRegistryTypeBinary = 3;
inline constexpr std::uint32_t kRegistryTypeInteger = 4;

// Values are read into a buffer of this many characters (terminator included), so a stored
// text of more than 64999 characters reads cut to that length.
inline constexpr std::size_t kSettingsReadBufferSize = 65000;

struct SettingsValueName {
    std::string mSection;
    std::string mKey;
};
// Section = text before the last '\', key = text after it; without '\', section "settings".
[[nodiscard]] SettingsValueName SplitSettingsValueName(std::string_view name);

// RFC 4648 Base64 with the standard alphabet and '=' padding; empty bytes give an empty text.
[[nodiscard]] std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Reads groups of four characters up to the first '=' or the first character outside the
// alphabet; a final group of 2 or 3 characters gives 1 or 2 bytes.
[[nodiscard]] std::vector<std::uint8_t> Base64Decode(std::string_view text);

// The stored text of a value, and the value of a stored text.
[[nodiscard]] std::string EncodeSettingsValue(const void* data, std::uint32_t type, std::uint32_t length);
struct SettingsValue {
    std::uint32_t mType = kRegistryTypeText;
    std::vector<std::uint8_t> mData; // text without terminator; an integer as 4 bytes, little-endian
};
// An integer ("dw:") is held inside ±kMaxDataInt (base/data_number.h); `where` names it in
// the log line of a clamped one.
[[nodiscard]] SettingsValue DecodeSettingsValue(std::string_view text,
                                                const DataSource& where = {"setting", {}});

// Data folder + "settings.ini".
[[nodiscard]] std::string GetSettingsFilePath();

// Writes one value: type 1 takes the text at data up to its terminator (at most length bytes),
// type 3 `length` bytes, type 4 the 32-bit integer at data; any other type writes an empty
// text. Creates the data folder when it is missing. False only when the file could not be
// written (or the name or text cannot be stored in it: a line break, '=' in a key).
bool RegistryWriteValue(std::string_view name, const void* data, std::uint32_t type, std::uint32_t length);
bool RegistryWriteString(std::string_view name, std::string_view text);
bool RegistryWriteInteger(std::string_view name, std::int32_t value);
bool RegistryWriteBoolean(std::string_view name, bool value);

// Reads one value: `type` receives its type code and `length` (on entry the buffer's size)
// the value's length. A missing value reads as an empty text (type 1, length 0). A value
// longer than the buffer is refused: false, nothing copied, `length` = the length needed.
bool RegistryReadValue(std::string_view name, std::uint32_t& type, std::uint8_t* buffer,
                       std::uint32_t& length);
// True only when the stored value has the integer form; `value` is left alone otherwise.
bool RegistryReadInteger(std::string_view name, std::int32_t& value);
// RegistryReadInteger, then value != 0.
bool RegistryReadBoolean(std::string_view name, bool& value);

} // namespace Kit
