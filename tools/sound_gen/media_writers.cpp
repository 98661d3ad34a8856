/*
 * Turns float samples into complete mono WAV and AU files, writing the header and then the sample
 * data in one forward pass. Both writers send their fields through Out, whose helpers fix the byte
 * order: little-endian for WAV, big-endian for AU. A failed open or write is remembered, so the
 * writers test the result once, at the end.
 */
#include "media_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace sound_gen {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class Out {
public:
    explicit Out(const std::string& path) : mFile(std::fopen(path.c_str(), "wb")) {}
    [[nodiscard]] bool ok() const { return mFile && mOk; }
    void bytes(const void* data, std::size_t size) {
        // After one failed write mOk stays false and later calls write nothing.
        mOk = mOk && mFile && std::fwrite(data, 1, size, mFile.get()) == size;
    }
    void text(const char* four) { bytes(four, 4); }
    void le16(std::uint32_t v) { put({v & 0xFF, (v >> 8) & 0xFF}); }
    void le32(std::uint32_t v) { put({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24}); }
    void be16(std::uint32_t v) { put({(v >> 8) & 0xFF, v & 0xFF}); }
    void be32(std::uint32_t v) { put({v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}); }
    void byte(std::uint32_t v) { put({v & 0xFF}); }
    void padded(const std::string& s, std::size_t size) {
        std::vector<char> field(size, '\0');
        std::copy_n(s.begin(), std::min(s.size(), size), field.begin());
        bytes(field.data(), size);
    }

private:
    void put(std::initializer_list<std::uint32_t> values) {
        for (const std::uint32_t v : values) {
            const auto b = static_cast<unsigned char>(v);
            bytes(&b, 1);
        }
    }
    std::unique_ptr<std::FILE, FileCloser> mFile;
    bool mOk = true;
};

// Clamping first keeps overshoot from wrapping in the callers' 16-bit range; -1 gives -32767, not
// -32768.
int To16(float v) {
    return static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
    Out out(path);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.text("RIFF");
    // The 36 bytes between this field and the samples: "WAVE" 4, the fmt chunk 24, the data
    // chunk's header 8.
    out.le32(36 + dataBytes);
    out.text("WAVE");
    out.text("fmt ");
    out.le32(16);
    out.le16(1); // PCM
    out.le16(1); // mono
    out.le32(static_cast<std::uint32_t>(rate));
    out.le32(static_cast<std::uint32_t>(rate * 2));
    out.le16(2);
    out.le16(16);
    out.text("data");
    out.le32(dataBytes);
    for (const float v : samples)
        out.le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(To16(v))));
    return out.ok();
}

std::uint8_t MuLawEncode(int sample) {
    // G.711: bias 0x84, clip 32635, sign in the top bit, then exponent and mantissa, inverted.
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    const int sign = sample < 0 ? 0x80 : 0;
    // Clipping before the bias keeps the sum within 15 bits: 32635 + 132 = 32767.
    int magnitude = std::min(sample < 0 ? -sample : sample, kClip) + kBias;
    int exponent = 7;
    // Finds the highest set bit: bit 14 gives exponent 7, bit 7 gives 0. Sample 1000 becomes 1132,
    // bit 10, so exponent 3, mantissa 1 and byte 0xCE.
    for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

bool WriteMuLawAu(const std::string& path, const std::vector<float>& samples, int rate) {
    Out out(path);
    out.text(".snd");
    out.be32(24); // data offset: right after the header
    out.be32(static_cast<std::uint32_t>(samples.size()));
    out.be32(1); // 8-bit mu-law
    out.be32(static_cast<std::uint32_t>(rate));
    out.be32(1); // mono
    for (const float v : samples)
        out.byte(MuLawEncode(To16(v)));
    return out.ok();
}

} // namespace sound_gen
