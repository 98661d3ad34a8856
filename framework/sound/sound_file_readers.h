#pragma once

// The sound manager's file readers (WAV and its own cache files, Ogg Vorbis, Sun AU) and the
// cache writer. Every sound file is untrusted: sizes are checked against the bytes really in
// the file before anything is allocated, and a bad file fails its load with one log line.
//
// The readers take a byte source, so the same code reads through the pak layer and, for the
// fuzzer, from memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PakFileHandle;

namespace Kit {

// Random access to the bytes of one file.
class SoundByteSource {
public:
    SoundByteSource() = default;
    virtual ~SoundByteSource() = default;
    SoundByteSource(const SoundByteSource&) = delete;
    SoundByteSource& operator=(const SoundByteSource&) = delete;

    // Bytes read (fewer at the end).
    virtual std::size_t Read(void* destination, std::size_t bytes) = 0;
    // origin SEEK_SET, SEEK_CUR or SEEK_END; false when the position would leave the file.
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    [[nodiscard]] virtual std::int64_t Tell() = 0;
    [[nodiscard]] virtual std::int64_t Size() = 0;
};

// A file of the pak layer (the archive first, then the disk); the source closes it.
class PakByteSource final : public SoundByteSource {
public:
    // Null when the file cannot be opened.
    [[nodiscard]] static std::unique_ptr<PakByteSource> Open(const std::string& name);
    ~PakByteSource() override;
    std::size_t Read(void* destination, std::size_t bytes) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;
    std::int64_t Size() override;

private:
    explicit PakByteSource(PakFileHandle* handle) : mHandle(handle) {}
    PakFileHandle* mHandle;
    std::int64_t mSize = -1;
};

// Bytes in memory (not owned).
class MemoryByteSource final : public SoundByteSource {
public:
    MemoryByteSource(const void* data, std::size_t size)
        : mData(static_cast<const std::uint8_t*>(data)), mSize(size) {}
    std::size_t Read(void* destination, std::size_t bytes) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override { return static_cast<std::int64_t>(mPosition); }
    std::int64_t Size() override { return static_cast<std::int64_t>(mSize); }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// Decoded PCM as a sound slot holds it: 8-bit unsigned or 16-bit signed little-endian.
struct DecodedSound {
    int channels = 1;
    int bitsPerSample = 16;
    int rate = 22050;
    std::vector<std::uint8_t> data;
};

// The largest decoded sound a reader accepts (Ogg totals and AU expansions above it fail).
inline constexpr std::size_t kMaxDecodedSoundBytes = 64u << 20;
// The key byte our cache writer combines every data byte with.
inline constexpr std::uint8_t kCacheKeyByte = 0x5A;

// The last-write time of a source named in a cache file's "dep " chunk (100-ns intervals since
// 1601; 0 when it cannot be opened).
using SoundFileTimeFunction = std::function<std::uint64_t(const std::string& name)>;
// The time the cache uses, when writing and when checking: the archive entry's time for a file
// inside the pak archive, else the disk file's last-write time, else 0.
[[nodiscard]] std::uint64_t SoundSourceFileTime(const std::string& name);

// The WAV reader (plain files and cache files). `name` is for log lines. A "dep " chunk whose
// time differs from fileTime(name in the chunk) fails the load (a stale cache entry).
[[nodiscard]] bool ReadWavSound(SoundByteSource& file, const std::string& name,
                                const SoundFileTimeFunction& fileTime, DecodedSound& out);
// Ogg Vorbis through the integer decoder, fed by the byte source.
[[nodiscard]] bool ReadOggSound(SoundByteSource& file, const std::string& name, DecodedSound& out);
// Sun AU: 8-bit mu-law (expanded to 16 bits) or 8-bit linear.
[[nodiscard]] bool ReadAuSound(SoundByteSource& file, const std::string& name, DecodedSound& out);

// One mu-law byte as the AU reader expands it.
[[nodiscard]] std::int16_t MuLawSample(std::uint8_t c);

// The bytes of a cache file for a decoded sound: "RIFF", "WAVE", "fmt ", "dep " (the source's
// name and file time), "xor " (the key) and "data" (every byte combined with the key).
[[nodiscard]] std::vector<std::uint8_t> BuildSoundCacheFile(const DecodedSound& sound,
                                                            const std::string& sourceName,
                                                            std::uint64_t sourceTime,
                                                            std::uint8_t key = kCacheKeyByte);

} // namespace Kit
