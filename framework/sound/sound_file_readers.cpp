/*
 * Decodes WAV, Ogg Vorbis and Sun AU sounds whole into memory, and builds the cache file that the
 * WAV reader can load back. The byte sources give pak files and memory blocks the same read, seek
 * and size calls, so the readers need not know where the data lives. A reader checks the header,
 * then the size, then reads, and fills its result only once the samples are in hand, so a false
 * return leaves the caller's sound as it was. BuildSoundCacheFile and ReadWavSound must agree on
 * two private chunks: "dep " ties an entry to its source's file time, "xor " holds the byte that
 * masks the samples.
 */
#include "framework/sound/sound_file_readers.h"

#include "base/logger.h"
#include "base/pak_file.h"
#include "framework/sound/ogg_callbacks.h"
#include "platform/file.h"
#include "platform/path.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Kit {

namespace {

// Used once a file has the right signature but contents that cannot be used; on a wrong signature
// the readers return false without logging.
void LogBad(const std::string& name, const char* what) {
    GetGameLogger()->Log("DSoundManager", Logger::Error, "Bad sound file %s: %s", name.c_str(), what);
}

// A short read is a failure whether the data ended or an error came; asking for 0 bytes succeeds.
bool ReadExact(SoundByteSource& file, void* destination, std::size_t bytes) {
    return file.Read(destination, bytes) == bytes;
}

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before the shift, because a byte of 128 or more moved up by 24 would reach
// an int's sign bit. Hex bytes 44 AC 00 00 give 44,100.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// AU headers store the high byte first, so the same 44,100 reads 00 00 AC 44.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Passing this also fixes the frame size at 1, 2 or 4 bytes, so dividing by it cannot meet 0.
bool ValidFormat(int channels, int bits, int rate) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0;
}

// Low byte first; bits above the 16th are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

// ------------------------------------------------------------------------------------------
// Byte sources

std::unique_ptr<PakByteSource> PakByteSource::Open(const std::string& name) {
    // The returned object owns the handle and closes it when destroyed. A name that cannot be
    // opened gives null.
    PakFileHandle* handle = PakFileOpen(name, "rb");
    if (handle == nullptr) return nullptr;
    return std::unique_ptr<PakByteSource>(new PakByteSource(handle));
}

PakByteSource::~PakByteSource() {
    PakFileClose(mHandle);
}

std::size_t PakByteSource::Read(void* destination, std::size_t bytes) {
    return bytes == 0 ? 0 : PakFileRead(destination, 1, bytes, mHandle);
}

bool PakByteSource::Seek(std::int64_t offset, int origin) {
    // Every origin is turned into an offset from the start, so one range check serves all: in a
    // file of 1,000 bytes, SEEK_END with -100 gives 900. The end itself is a valid target, which
    // the Ogg decoder needs to find the length.
    std::int64_t target = offset;
    if (origin == SEEK_CUR)
        target += Tell();
    else if (origin == SEEK_END)
        target += Size();
    // The pak layer is given a 32-bit offset, so anything above 2,147,483,647 is refused before
    // the cast could cut it.
    if (target < 0 || target > Size() || target > std::numeric_limits<std::int32_t>::max()) return false;
    return PakFileSeek(mHandle, static_cast<std::int32_t>(target), SEEK_SET) == 0;
}

std::int64_t PakByteSource::Tell() {
    return PakFileTell(mHandle);
}

std::int64_t PakByteSource::Size() {
    // A negative mSize means not measured yet. Measuring moves the file to its end, so the old
    // position is put back, as Seek may call this in the middle of reading. A failed measurement
    // is kept as 0 and not tried again.
    if (mSize < 0) {
        const long here = PakFileTell(mHandle);
        PakFileSeek(mHandle, 0, SEEK_END);
        mSize = PakFileTell(mHandle);
        PakFileSeek(mHandle, static_cast<std::int32_t>(here), SEEK_SET);
        if (mSize < 0) mSize = 0;
    }
    return mSize;
}

std::size_t MemoryByteSource::Read(void* destination, std::size_t bytes) {
    // The unsigned subtraction relies on mPosition staying at or below mSize, which Seek and Read
    // both preserve. With 10 bytes and position 8, a request for 5 yields 2.
    const std::size_t n = std::min(bytes, mSize - mPosition);
    if (n > 0) std::memcpy(destination, mData + mPosition, n);
    mPosition += n;
    return n;
}

bool MemoryByteSource::Seek(std::int64_t offset, int origin) {
    std::int64_t target = offset;
    if (origin == SEEK_CUR)
        target += static_cast<std::int64_t>(mPosition);
    else if (origin == SEEK_END)
        target += static_cast<std::int64_t>(mSize);
    // A refused seek leaves the position where it was.
    if (target < 0 || target > static_cast<std::int64_t>(mSize)) return false;
    mPosition = static_cast<std::size_t>(target);
    return true;
}

std::uint64_t SoundSourceFileTime(const std::string& name) {
    // An entry with a pak record uses the time stored there, other files the time on disk. The
    // result 0 covers both a name that cannot be opened and a time that cannot be read.
    PakFileHandle* handle = PakFileOpen(name, "rb");
    if (handle == nullptr) return 0;
    std::uint64_t time = 0;
    if (handle->mRecord != nullptr)
        time = handle->mRecord->mFileTime;
    else
        time = platform::FileLastWriteTime(name).value_or(0);
    PakFileClose(handle);
    return time;
}

// ------------------------------------------------------------------------------------------
// WAV

bool ReadWavSound(SoundByteSource& file, const std::string& name, const SoundFileTimeFunction& fileTime,
                  DecodedSound& out) {
    std::uint8_t header[12];
    if (!ReadExact(file, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    // These values apply if no format chunk precedes the data. Chunks take effect in file order,
    // so format, "dep " and "xor " matter only ahead of the data chunk, where the walk ends.
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    std::uint8_t key = 0;
    const std::int64_t size = file.Size();
    std::int64_t position = 12;
    // Each chunk is skipped by its size, without the RIFF pad byte: our own cache files rely on
    // that (the "dep " chunk has an odd size whenever the name's length is odd). Every step
    // moves forward by at least the 8 bytes of a chunk header.
    while (position + 8 <= size) {
        if (!file.Seek(position, SEEK_SET)) return false;
        std::uint8_t chunk[8];
        if (!ReadExact(file, chunk, sizeof chunk)) return false;
        const std::uint32_t chunkSize = Le32(chunk + 4);
        const std::int64_t body = position + 8;
        const std::int64_t left = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t fmt[16];
            if (chunkSize < sizeof fmt || !ReadExact(file, fmt, sizeof fmt)) {
                LogBad(name, "short format chunk");
                return false;
            }
            if (Le16(fmt) != 1) {
                LogBad(name, "not PCM");
                return false;
            }
            channels = Le16(fmt + 2);
            // Capped so that a rate of 2^31 or more stays a positive int; ValidFormat later
            // refuses 0.
            rate = static_cast<int>(std::min<std::uint32_t>(Le32(fmt + 4), 0x7FFFFFFF));
            bits = Le16(fmt + 14);
        } else if (std::memcmp(chunk, "dep ", 4) == 0) {
            // The name and the time are read inside the chunk's declared size.
            std::uint8_t length[2];
            if (chunkSize < 2 || !ReadExact(file, length, 2)) return false;
            const std::size_t fullLength = Le16(length);
            const std::size_t kept = std::min<std::size_t>(fullLength, 255);
            // The 2-byte length, the whole name and the 8-byte time must fit in the chunk: a
            // 12-character name needs 22 bytes.
            if (2 + fullLength + 8 > chunkSize) return false;
            std::string source(kept, '\0');
            if (!ReadExact(file, source.data(), kept)) return false;
            // The time follows the whole name, also when the name was cut.
            if (!file.Seek(body + 2 + static_cast<std::int64_t>(fullLength), SEEK_SET)) return false;
            std::uint8_t time[8];
            if (!ReadExact(file, time, 8)) return false;
            const std::uint64_t stored = Le32(time) | (static_cast<std::uint64_t>(Le32(time + 4)) << 32);
            // Without a time function the current time counts as 0, so only an entry stored with
            // time 0 is accepted.
            const std::uint64_t current = fileTime ? fileTime(source) : 0;
            if (stored != current) return false; // stale cache entry: not an error
        } else if (std::memcmp(chunk, "xor ", 4) == 0) {
            if (chunkSize < 1 || !ReadExact(file, &key, 1)) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!ValidFormat(channels, bits, rate)) {
                LogBad(name, "unsupported channels, bits or rate");
                return false;
            }
            // Checked before the buffer is allocated, so a false size cannot ask for more memory
            // than the file has bytes.
            if (static_cast<std::int64_t>(chunkSize) > left) {
                LogBad(name, "data chunk runs past the end of the file");
                return false;
            }
            const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
            // Only whole frames are kept: 1,003 bytes of 16-bit stereo become 1,003 / 4 * 4 =
            // 1,000.
            const std::size_t bytes = chunkSize / frameBytes * frameBytes;
            std::vector<std::uint8_t> data(bytes);
            if (!ReadExact(file, data.data(), bytes)) return false;
            if (key != 0)
                for (std::uint8_t& b : data)
                    b ^= key;
            out.channels = channels;
            out.bitsPerSample = bits;
            out.rate = rate;
            out.data = std::move(data);
            return true;
        }
        position = body + static_cast<std::int64_t>(chunkSize);
    }
    return false;
}

// ------------------------------------------------------------------------------------------
// Ogg Vorbis

bool ReadOggSound(SoundByteSource& file, const std::string& name, DecodedSound& out) {
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, SoundByteSourceCallbacks()) != 0) return false;
    // Created only after the open succeeded, so every return from here on releases the decoder
    // once. The byte source stays with the caller.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&vorbis};
    const vorbis_info* info = ov_info(&vorbis, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        LogBad(name, "unsupported Ogg channels or rate");
        return false;
    }
    const ogg_int64_t total = ov_pcm_total(&vorbis, -1);
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(info->channels) * 2;
    // Dividing the limit instead of multiplying the length keeps a huge total from overflowing.
    // ov_pcm_total is negative when the length cannot be known, as on a source that cannot seek.
    if (total < 0 || static_cast<std::uint64_t>(total) > kMaxDecodedSoundBytes / frameBytes) {
        LogBad(name, "Ogg length unknown or above the limit");
        return false;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(total) * frameBytes);
    std::size_t filled = 0;
    int section = 0;
    while (filled < data.size()) {
        // The piece size keeps the request within the int ov_read takes; the decoder may return
        // less, which the loop allows for.
        const int want = static_cast<int>(std::min<std::size_t>(data.size() - filled, 65536));
        const long got = ov_read(&vorbis, reinterpret_cast<char*>(data.data() + filled), want, &section);
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // A stream that stops before its stated length is refused, so no sound ends in a stretch of
    // unfilled zeros.
    if (filled != data.size()) return false;
    out.channels = info->channels;
    out.bitsPerSample = 16;
    out.rate = static_cast<int>(info->rate);
    out.data = std::move(data);
    return true;
}

// ------------------------------------------------------------------------------------------
// Sun AU

std::int16_t MuLawSample(std::uint8_t c) {
    // The top bit is the sign, set for positive; with it forced on, k selects one of eight bands
    // whose step doubles from 2 to 256 as k falls. Code 200 gives (221 - 200) * 16 = 336, times 4
    // = 1,344; code 72 has the same k and gives -1,344.
    const int s = c >= 128 ? 1 : -1;
    const int k = c | 0x80;
    int level;
    if (k >= 240)
        level = (255 - k) * 2;
    else if (k >= 224)
        level = (247 - k) * 4;
    else if (k >= 208)
        level = (235 - k) * 8;
    else if (k >= 192)
        level = (221 - k) * 16;
    else if (k >= 176)
        level = (206 - k) * 32;
    else if (k >= 160)
        level = 12192 - 64 * k;
    else if (k >= 144)
        level = 22368 - 128 * k;
    else if (k >= 129)
        level = 40672 - 256 * k;
    else
        level = 255;
    return static_cast<std::int16_t>(std::clamp(4 * s * level, -32768, 32767));
}

bool ReadAuSound(SoundByteSource& file, const std::string& name, DecodedSound& out) {
    std::uint8_t header[24];
    if (!ReadExact(file, header, sizeof header) || std::memcmp(header, ".snd", 4) != 0) return false;
    const std::uint32_t offset = Be32(header + 4);
    const std::uint32_t size = Be32(header + 8);
    const std::uint32_t encoding = Be32(header + 12);
    const std::uint32_t rate = Be32(header + 16);
    const std::uint32_t channels = Be32(header + 20);
    if (encoding != 1 && encoding != 2) {
        LogBad(name, "unsupported AU encoding");
        return false;
    }
    if ((channels != 1 && channels != 2) || rate == 0 || rate > 0x7FFFFFFF) {
        LogBad(name, "unsupported AU channels or rate");
        return false;
    }
    // Added in 64 bits, since in 32 bits an offset of 24 and a size of 0xFFFFFFFF would wrap to 23
    // and pass.
    if (static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(size) > file.Size()) {
        LogBad(name, "AU data runs past the end of the file");
        return false;
    }
    // Both encodings use one byte a sample, so whole frames means a multiple of the channel count:
    // 1,001 stereo bytes leave 1,000 samples.
    const std::size_t samples = size / channels * channels;
    // Encoding 1 grows from one byte to two a sample, so the limit is tested on the decoded size.
    if (encoding == 1 && samples * 2 > kMaxDecodedSoundBytes) {
        LogBad(name, "AU data above the limit");
        return false;
    }
    if (!file.Seek(offset, SEEK_SET)) return false;
    std::vector<std::uint8_t> raw(samples);
    if (!ReadExact(file, raw.data(), raw.size())) return false;
    out.channels = static_cast<int>(channels);
    out.rate = static_cast<int>(rate);
    if (encoding == 1) {
        out.bitsPerSample = 16;
        out.data.resize(samples * 2);
        for (std::size_t i = 0; i < samples; ++i) {
            // Made unsigned so the shift yields the plain high byte: -1,344 is hex FAC0, stored as
            // C0 then FA.
            const auto v = static_cast<std::uint16_t>(MuLawSample(raw[i]));
            out.data[2 * i] = static_cast<std::uint8_t>(v);
            out.data[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    } else {
        // AU's 8-bit linear samples are signed, 8-bit PCM buffers unsigned: flip the top bit.
        out.bitsPerSample = 8;
        // Signed 0 becomes 128, the unsigned midpoint, and -128 becomes 0.
        for (std::uint8_t& b : raw)
            b ^= 0x80;
        out.data = std::move(raw);
    }
    return true;
}

// ------------------------------------------------------------------------------------------
// Cache writer

std::vector<std::uint8_t> BuildSoundCacheFile(const DecodedSound& sound, const std::string& sourceName,
                                              std::uint64_t sourceTime, std::uint8_t key) {
    const auto dataLength = static_cast<std::uint32_t>(sound.data.size());
    // The length is stored in 16 bits, so a longer name is cut to 65,535 bytes.
    const std::size_t nameLength = std::min<std::size_t>(sourceName.size(), 0xFFFF);
    const auto blockAlign = static_cast<std::uint32_t>(sound.channels * sound.bitsPerSample / 8);
    std::vector<std::uint8_t> out;
    // Headers and fixed fields take 71 bytes besides the name and samples, so 80 spare bytes avoid
    // a second allocation.
    out.reserve(sound.data.size() + nameLength + 80);
    PutTag(out, "RIFF");
    Put32(out, dataLength + 36);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(sound.channels));
    Put32(out, static_cast<std::uint32_t>(sound.rate));
    // Bytes per second: 44,100 Hz in 16-bit stereo is 44,100 * 4 = 176,400.
    Put32(out, static_cast<std::uint32_t>(sound.rate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, static_cast<std::uint32_t>(sound.bitsPerSample));
    // Written ahead of the samples, so that ReadWavSound can drop a stale entry before reading
    // them.
    PutTag(out, "dep ");
    // The 10 is the 2-byte name length plus the 8-byte time. A 5-character name gives 15, and the
    // next chunk follows directly with no pad byte.
    Put32(out, static_cast<std::uint32_t>(nameLength + 10));
    Put16(out, static_cast<std::uint32_t>(nameLength));
    out.insert(out.end(), sourceName.begin(), sourceName.begin() + static_cast<std::ptrdiff_t>(nameLength));
    // Low half first, the order in which ReadWavSound joins the two halves again.
    Put32(out, static_cast<std::uint32_t>(sourceTime));
    Put32(out, static_cast<std::uint32_t>(sourceTime >> 32));
    // Must come before the data chunk, because the reader unmasks the samples with the key it has
    // met by then.
    PutTag(out, "xor ");
    Put32(out, 1);
    out.push_back(key);
    PutTag(out, "data");
    Put32(out, dataLength);
    // Applying the same byte twice restores the sample: with key 0x5A, 0x80 is stored as 0xDA and
    // read back as 0x80. Key 0 leaves the samples plain.
    for (const std::uint8_t b : sound.data)
        out.push_back(static_cast<std::uint8_t>(b ^ key));
    return out;
}

} // namespace Kit
