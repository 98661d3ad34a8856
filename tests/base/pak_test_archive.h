#pragma once

// Builds archive bytes field by field, so that tests can write archives the encoder refuses
// to make (wrong magic, truncated or lying indexes).

#include "base/pak_format.h"
#include "base/pak_interface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pak_test {

class PlainArchive {
public:
    PlainArchive& U8(std::uint8_t value) { return Little(value, 1); }
    PlainArchive& U32(std::uint32_t value) { return Little(value, 4); }
    PlainArchive& U64(std::uint64_t value) { return Little(value, 8); }
    PlainArchive& Text(std::string_view text) {
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    PlainArchive& Header() { return U32(Kit::kPakMagic).U32(Kit::kPakVersion); }
    PlainArchive& Entry(std::string_view name, std::uint32_t size, std::uint64_t fileTime = 0) {
        return U8(0).U8(static_cast<std::uint8_t>(name.size())).Text(name).U32(size).U64(fileTime);
    }
    PlainArchive& End() { return U8(Kit::kPakEndOfIndex); }
    PlainArchive& Data(std::string_view bytes) { return Text(bytes); }

    [[nodiscard]] std::vector<std::uint8_t> Plain() const { return mBytes; }
    [[nodiscard]] std::vector<std::uint8_t> Scrambled() const {
        std::vector<std::uint8_t> bytes = mBytes;
        Kit::ScramblePakBytes(bytes);
        return bytes;
    }
    [[nodiscard]] std::string ScrambledText() const {
        const std::vector<std::uint8_t> bytes = Scrambled();
        return {bytes.begin(), bytes.end()};
    }

private:
    PlainArchive& Little(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            mBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }

    std::vector<std::uint8_t> mBytes;
};

// A whole valid archive of (name, contents) pairs, as text for TempFolder::Write.
inline std::string ArchiveText(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<Kit::PakSourceFile> sources;
    for (const auto& [name, contents] : files)
        sources.push_back({name, 0, std::vector<std::uint8_t>(contents.begin(), contents.end())});
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!Kit::EncodePakArchive(sources, bytes, error)) return {};
    return {bytes.begin(), bytes.end()};
}

inline constexpr const char* kMissing = "<missing>";

// Everything a handle yields through Read, or kMissing when the name does not open.
inline std::string ReadAll(PakInterfaceBase& pak, const std::string& name, const std::string& mode = "rb") {
    PakFileHandle* handle = pak.Open(name, mode);
    if (handle == nullptr) return kMissing;
    std::string text;
    char chunk[7];
    while (std::size_t n = pak.Read(chunk, 1, sizeof chunk, handle))
        text.append(chunk, n);
    pak.Close(handle);
    return text;
}

} // namespace pak_test
