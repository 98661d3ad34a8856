/*
 * Keeps typed values as prefixed text in an ini file. A write splits the name into section and
 * key, encodes the value and stores the text; a read takes the same path backwards. The string,
 * integer and boolean helpers all go through RegistryWriteValue and RegistryReadValue, so the
 * format is decided only in EncodeSettingsValue and DecodeSettingsValue, which must stay in step.
 * The file path is built anew on each call, so a changed data folder takes effect at once.
 */
#include "base/settings_store.h"

#include "base/data_number.h"
#include "base/path_utils.h"
#include "platform/folder.h"
#include "platform/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace Kit {

namespace {

// A character's position is its 6-bit value; Base64Value is the inverse and must change with it.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a Base64 character, or -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // This includes '=', which is how padding ends the decoding.
    return -1;
}

// The C runtime's atol (leading blanks, an optional sign, digits up to the first other
// character), held like every number read from a file inside the data range, so a damaged
// window position or volume cannot overflow the arithmetic done with it.
std::int32_t ParseInteger(std::string_view text, const DataSource& where) {
    return ReadDataInt(text, where);
}

} // namespace

SettingsValueName SplitSettingsValueName(std::string_view name) {
    // The last backslash divides, so a section may contain some itself: "A\B\Key" gives section
    // "A\B" and key "Key".
    const std::size_t slash = name.rfind('\\');
    if (slash == std::string_view::npos) return {"settings", std::string(name)};
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // The exact length, with the last group rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Up to three bytes are packed from the top of 24 bits. The single byte 0x4D gives
        // 0x4D0000, whose first two 6-bit values are 19 and 16, so the text is "TQ==".
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (n > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) group |= bytes[i + 2];
        // n bytes give n + 1 characters; '=' pads the group to four.
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Three bytes for each full group, plus at most two from a short last one.
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::size_t i = 0;
    for (;;) {
        std::uint32_t group = 0;
        std::size_t n = 0;
        for (; n < 4 && i < text.size(); ++n, ++i) {
            const int value = Base64Value(text[i]);
            // Leaves n below 4, which also ends the outer loop. The end of the text does the same,
            // with n = 0 when the last group was full. A single leftover character holds only 6
            // bits and gives no byte.
            if (value < 0) break;
            group |= static_cast<std::uint32_t>(value) << (18 - 6 * n);
        }
        // A group of n characters carries n - 1 whole bytes.
        for (std::size_t k = 0; k + 1 < n; ++k)
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
        if (n < 4) return bytes;
    }
}

std::string EncodeSettingsValue(const void* data, std::uint32_t type, std::uint32_t length) {
    if (data == nullptr) length = 0;
    // Gives the code below a valid address to read from when there is no data; an integer then
    // encodes as "dw:0".
    static const std::uint8_t kNothing = 0;
    if (length == 0) data = &kNothing;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    switch (type) {
    case kRegistryTypeText: {
        const char* text = static_cast<const char*>(data);
        // Stops at a terminator or at length, so the data need not be terminated.
        return std::string(text, strnlen(text, length));
    }
    case kRegistryTypeBinary:
        return "bn:" + Base64Encode(std::span(bytes, length));
    case kRegistryTypeInteger: {
        std::int32_t value = 0;
        // Fewer than four bytes fill the start of value and leave the rest zero; bytes past the
        // fourth are ignored.
        std::memcpy(&value, data, std::min<std::size_t>(length, sizeof value));
        return "dw:" + std::to_string(value);
    }
    default:
        return {};
    }
}

SettingsValue DecodeSettingsValue(std::string_view text, const DataSource& where) {
    SettingsValue value;
    // Texts shorter than three characters cannot hold a prefix and are taken as plain text.
    const std::string_view prefix = text.size() > 2 ? text.substr(0, 3) : std::string_view();
    if (prefix == "bn:") {
        value.mType = kRegistryTypeBinary;
        value.mData = Base64Decode(text.substr(3));
    } else if (prefix == "dw:") {
        value.mType = kRegistryTypeInteger;
        const std::int32_t number = ParseInteger(text.substr(3), where);
        value.mData.resize(sizeof number);
        std::memcpy(value.mData.data(), &number, sizeof number);
    } else {
        // The type keeps its default, text.
        if (prefix == "sz:") text.remove_prefix(3);
        value.mData.assign(text.begin(), text.end());
    }
    return value;
}

std::string GetSettingsFilePath() {
    // The folder is empty or ends in a separator, so the name can be appended directly.
    return GetAppDataFolder() + "settings.ini";
}

bool RegistryWriteValue(std::string_view name, const void* data, std::uint32_t type, std::uint32_t length) {
    const SettingsValueName split = SplitSettingsValueName(name);
    const std::string text = EncodeSettingsValue(data, type, length);
    // On a first run the data folder does not exist yet; without it the value would be lost.
    const std::string folder = GetAppDataFolder();
    if (!folder.empty()) platform::CreateFolderTree(folder);
    return platform::WriteIniString(split.mSection, split.mKey, text, GetSettingsFilePath());
}

bool RegistryWriteString(std::string_view name, std::string_view text) {
    // A view need not be terminated, so a copy supplies the terminator, which the length passed on
    // includes.
    const std::string terminated(text);
    return RegistryWriteValue(name, terminated.c_str(), kRegistryTypeText,
                              static_cast<std::uint32_t>(terminated.size() + 1));
}

bool RegistryWriteInteger(std::string_view name, std::int32_t value) {
    return RegistryWriteValue(name, &value, kRegistryTypeInteger, sizeof value);
}

bool RegistryWriteBoolean(std::string_view name, bool value) {
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool RegistryReadValue(std::string_view name, std::uint32_t& type, std::uint8_t* buffer,
                       std::uint32_t& length) {
    const SettingsValueName split = SplitSettingsValueName(name);
    std::string text = platform::GetIniString(split.mSection, split.mKey, "", GetSettingsFilePath());
    // The limit applies to the stored text, prefix included: after "bn:" 64996 Base64 characters
    // remain, which is 48747 bytes at most.
    if (text.size() > kSettingsReadBufferSize - 1) text.resize(kSettingsReadBufferSize - 1);
    const SettingsValue value = DecodeSettingsValue(text, {split.mKey, "settings.ini"});
    type = value.mType;
    // length is both input and output, so the buffer size is saved before it is overwritten.
    const std::uint32_t capacity = length;
    length = static_cast<std::uint32_t>(value.mData.size());
    // type and length are already set here, so the caller can retry with a buffer of the size
    // reported.
    if (value.mData.size() > capacity) return false;
    std::copy(value.mData.begin(), value.mData.end(), buffer);
    return true;
}

bool RegistryReadInteger(std::string_view name, std::int32_t& value) {
    std::uint8_t buffer[sizeof(std::int32_t)];
    std::uint32_t type = 0;
    std::uint32_t length = sizeof buffer;
    // Longer values fail on the buffer size, and short texts such as "abc" on the type. A decoded
    // integer is four bytes long, so buffer is completely filled when both tests pass.
    if (!RegistryReadValue(name, type, buffer, length) || type != kRegistryTypeInteger) return false;
    std::memcpy(&value, buffer, sizeof value);
    return true;
}

bool RegistryReadBoolean(std::string_view name, bool& value) {
    // A separate number keeps value untouched when the read fails.
    std::int32_t number = 0;
    if (!RegistryReadInteger(name, number)) return false;
    value = number != 0;
    return true;
}

} // namespace Kit
