/*
 * Header fields are appended byte by byte to a growing vector, so the result does not depend on
 * the host's byte order: low byte first for WAV, high byte first for AU. A WAV starts as a list of
 * chunks, which Riff joins behind the file header, giving each its tag and size. Both formats can
 * declare a size that differs from the real one, which is how tests make damaged files. Two small
 * helpers carry such vectors to and from disk.
 */
#pragma once

// Sound files for the tests, written in memory: WAV (with any chunks), Sun AU.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace test_sound {

// Bits above the low 16 are dropped, so 0x12345 is written as 45 23.
inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// The first byte out is the highest: 24 becomes 0, 0, 0, 24.
inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Byte by byte: GCC 12's -Wstringop-overflow misreads a four-byte range insert here when optimising.
inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    // Four bytes are read whatever the tag's length, so shorter names need their padding space, as
    // in "fmt " and "dep ".
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct Chunk {
    std::string id;
    std::vector<std::uint8_t> body;
    // 0xFFFFFFFF marks "not set" and therefore can't itself be declared; tests for huge sizes use
    // values such as 0xFFFFFFF0.
    std::uint32_t declaredSize = 0xFFFFFFFF; // the body's size unless set
};

inline Chunk FormatChunk(int channels, int bits, int rate, int tag = 1) {
    Chunk chunk{"fmt ", {}};
    Put16(chunk.body, static_cast<std::uint32_t>(tag));
    Put16(chunk.body, static_cast<std::uint32_t>(channels));
    Put32(chunk.body, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for 16-bit stereo. The next field is the frame
    // size, 4 bytes in that case.
    Put32(chunk.body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(chunk.body, static_cast<std::uint32_t>(channels * bits / 8));
    Put16(chunk.body, static_cast<std::uint32_t>(bits));
    return chunk;
}

// "RIFF" size "WAVE" and the chunks, unpadded.
inline std::vector<std::uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The overall size stays 0 even in files that tests expect to load, so a reader has to find
    // the end from its source.
    Put32(out, 0);
    PutTag(out, "WAVE");
    for (const Chunk& chunk : chunks) {
        PutTag(out, chunk.id.c_str());
        Put32(out, chunk.declaredSize != 0xFFFFFFFF ? chunk.declaredSize
                                                    : static_cast<std::uint32_t>(chunk.body.size()));
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    }
    return out;
}

inline std::vector<std::uint8_t> Wav16(const std::vector<std::int16_t>& samples, int channels = 1,
                                       int rate = 22050) {
    Chunk data{"data", {}};
    // Samples are taken in file order, so for stereo the caller passes them interleaved.
    for (const std::int16_t s : samples)
        Put16(data.body, static_cast<std::uint16_t>(s));
    return Riff({FormatChunk(channels, 16, rate), data});
}

inline std::vector<std::uint8_t> Au(std::uint32_t encoding, const std::vector<std::uint8_t>& samples,
                                    std::uint32_t channels = 1, std::uint32_t rate = 8000,
                                    std::uint32_t sizeOverride = 0xFFFFFFFF) {
    std::vector<std::uint8_t> out;
    PutTag(out, ".snd");
    // The offset of the samples: six header fields of 4 bytes each.
    PutBe32(out, 24);
    PutBe32(out, sizeOverride != 0xFFFFFFFF ? sizeOverride : static_cast<std::uint32_t>(samples.size()));
    PutBe32(out, encoding);
    PutBe32(out, rate);
    PutBe32(out, channels);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps line-end translation from changing the bytes on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace test_sound
