#pragma once

// The stand-in for the per-user registry: typed values under key paths such as
// "SOFTWARE\\Company\\Game". Everything lives in one small private-profile file, one section
// per key path, in the per-user data folder; each call reads the file, and each change replaces
// it safely. Key paths take '\' or '/' and compare without regard to ASCII case.
//
// Values are stored as text with a type prefix: "sz:" strings (backslash, control bytes and a
// final blank escaped as \\ and \xNN, so every byte string survives the file's trimming),
// "dw:" 32-bit numbers in decimal, "hex:" binary data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The registry's type codes.
enum class ValueType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegistryValue {
    ValueType type = ValueType::String;
    std::vector<std::uint8_t> data; // a string's bytes without terminator; a Dword's 4 bytes, little-endian
};

// The store's file: by default UserDataRoot() + "/quendal/registry.ini". Setting an empty path
// returns to the default.
[[nodiscard]] std::string KeyValueStorePath();
void SetKeyValueStorePath(std::string_view path);

class RegistryKey {
public:
    // Opens an existing key; nothing when the key has no values yet.
    [[nodiscard]] static std::optional<RegistryKey> Open(std::string_view keyPath);
    // Opens the key whether or not it exists yet; it comes into being with its first value.
    // Nothing when the path is empty or unusable.
    [[nodiscard]] static std::optional<RegistryKey> Create(std::string_view keyPath);

    [[nodiscard]] const std::string& Path() const { return mPath; }

    [[nodiscard]] std::optional<RegistryValue> QueryValue(std::string_view name) const;
    // Typed reads: nothing when the value is missing or of another type.
    [[nodiscard]] std::optional<std::string> QueryString(std::string_view name) const;
    [[nodiscard]] std::optional<std::uint32_t> QueryDword(std::string_view name) const;
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> QueryBinary(std::string_view name) const;

    // False when the store cannot be written or the name is unusable (empty, '=', line breaks).
    bool SetValue(std::string_view name, const RegistryValue& value);
    bool SetString(std::string_view name, std::string_view text);
    bool SetDword(std::string_view name, std::uint32_t number);
    bool SetBinary(std::string_view name, const std::vector<std::uint8_t>& bytes);
    // True when the value is gone afterwards (also when it never existed).
    bool DeleteValue(std::string_view name);

    // Handles hold no resources; Close exists for callers shaped like the registry's.
    void Close() { mPath.clear(); }

private:
    explicit RegistryKey(std::string path) : mPath(std::move(path)) {}
    std::string mPath; // normalised: components joined by '\'
};

} // namespace platform
