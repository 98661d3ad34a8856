/*
 * Turns three kinds of music data into 16-bit PCM, which the mixer pulls frame by frame through
 * Render. Each opening function builds a stream, lets its Open check and prepare the data, and
 * returns the stream only if that worked, so a caller never holds one that is half set up. The Ogg
 * and WAV streams keep their byte source and go on reading it while they play, with positions in
 * bytes of output. The module stream is loaded whole and counts positions in orders. Render and
 * Seek change the same play position with no lock, so calls on one stream must not overlap.
 */
#include "framework/sound/music_sources.h"

#include "base/logger.h"
#include "framework/sound/ogg_callbacks.h"

#include <tremor/ivorbisfile.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Kit {

namespace {

// Modules are small; anything larger is not one of ours.
constexpr std::int64_t kMaxModuleBytes = 32 << 20;

// The decoder delivers 16-bit samples itself, so Render needs no conversion. mVorbis holds a plain
// pointer to the byte source, so mFile must outlive ov_clear; it does, because the destructor's
// body runs before the members are destroyed.
class OggStream final : public platform::AudioStreamSource {
public:
    explicit OggStream(std::unique_ptr<SoundByteSource> file) : mFile(std::move(file)) {}
    ~OggStream() override {
        if (mOpen) ov_clear(&mVorbis);
    }
    bool Open() {
        if (ov_open_callbacks(mFile.get(), &mVorbis, nullptr, 0, SoundByteSourceCallbacks()) != 0)
            return false;
        // Set before the format check, so that a stream refused for its channels or rate is still
        // cleared by the destructor. After a failed open there is nothing to clear.
        mOpen = true;
        const vorbis_info* info = ov_info(&mVorbis, -1);
        if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) return false;
        mChannels = info->channels;
        mRate = static_cast<int>(info->rate);
        return true;
    }
    int Channels() const override { return mChannels; }
    int Rate() const override { return mRate; }
    std::size_t Render(std::int16_t* out, std::size_t frames) override {
        const std::size_t frameBytes = static_cast<std::size_t>(mChannels) * 2;
        std::size_t filled = 0;
        auto* bytes = reinterpret_cast<char*>(out);
        // ov_read may return less than asked, so the loop goes on until the buffer is full or the
        // decoder gives 0 (the end) or a negative error. For 1,024 stereo frames it collects 4,096
        // bytes.
        while (filled < frames * frameBytes) {
            int section = 0;
            const long got =
                ov_read(&mVorbis, bytes + filled, static_cast<int>(frames * frameBytes - filled), &section);
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        return filled / frameBytes;
    }
    bool Seek(std::int64_t position) override {
        // The decoder seeks by frames, not bytes: stereo position 4,410 is 4,410 / 4 = frame
        // 1,102, the odd half frame being dropped.
        const std::int64_t frame = position / (mChannels * 2);
        return frame >= 0 && ov_pcm_seek(&mVorbis, frame) == 0;
    }
    std::int64_t Position() const override {
        // ov_pcm_tell takes a non-const pointer, hence the cast in a const method.
        return static_cast<std::int64_t>(ov_pcm_tell(const_cast<OggVorbis_File*>(&mVorbis))) * mChannels * 2;
    }

private:
    std::unique_ptr<SoundByteSource> mFile;
    OggVorbis_File mVorbis{};
    bool mOpen = false;
    int mChannels = 2;
    int mRate = platform::kAudioOutputRate;
};

// mFrame is the next frame to play and stays between 0 and mDataFrames. Render works out the file
// offset from it on each call, so where the byte source was left in between does not matter.
class WavStream final : public platform::AudioStreamSource {
public:
    explicit WavStream(std::unique_ptr<SoundByteSource> file) : mFile(std::move(file)) {}
    bool Open() {
        // The same chunk walk as the static reader, but only the format and where the data is.
        std::uint8_t header[12];
        if (mFile->Read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
            std::memcmp(header + 8, "WAVE", 4) != 0)
            return false;
        const std::int64_t size = mFile->Size();
        std::int64_t position = 12;
        bool haveFormat = false;
        // The position is 64-bit, so a chunk size near 4 GB cannot wrap it. Each turn seeks to the
        // chunk header again, so a chunk need not be read to its end.
        while (position + 8 <= size) {
            std::uint8_t chunk[8];
            if (!mFile->Seek(position, SEEK_SET) || mFile->Read(chunk, 8) != 8) return false;
            const std::uint32_t chunkSize =
                static_cast<std::uint32_t>(chunk[4] | (chunk[5] << 8) | (chunk[6] << 16)) |
                (static_cast<std::uint32_t>(chunk[7]) << 24);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                std::uint8_t fmt[16];
                if (chunkSize < 16 || mFile->Read(fmt, 16) != 16 || (fmt[0] | (fmt[1] << 8)) != 1)
                    return false;
                mChannels = fmt[2] | (fmt[3] << 8);
                // The top bit is masked off to keep the int from turning negative; a rate of 0 is
                // refused at the data chunk.
                mRate = static_cast<int>(fmt[4] | (fmt[5] << 8) | (fmt[6] << 16) |
                                         (static_cast<std::uint32_t>(fmt[7] & 0x7F) << 24));
                mBits = fmt[14] | (fmt[15] << 8);
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // The format has to come first, since the frame size below is computed from it.
                if (!haveFormat || (mChannels != 1 && mChannels != 2) || (mBits != 8 && mBits != 16) ||
                    mRate <= 0)
                    return false;
                mDataStart = position + 8;
                const std::int64_t frameBytes = mChannels * mBits / 8;
                // A chunk that declares more than the file holds is cut to what is there, and a
                // partial last frame is dropped: 16-bit stereo with 1,000 bytes declared and 402
                // present gives 402 / 4 = 100 frames.
                mDataFrames = std::min<std::int64_t>(chunkSize, size - mDataStart) / frameBytes;
                return true;
            }
            position += 8 + static_cast<std::int64_t>(chunkSize);
        }
        return false;
    }
    int Channels() const override { return mChannels; }
    int Rate() const override { return mRate; }
    std::size_t Render(std::int16_t* out, std::size_t frames) override {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(frames), mDataFrames - mFrame));
        if (n == 0) return 0;
        const std::size_t samples = n * static_cast<std::size_t>(mChannels);
        const std::int64_t frameBytes = mChannels * mBits / 8;
        if (!mFile->Seek(mDataStart + mFrame * frameBytes, SEEK_SET)) return 0;
        if (mBits == 16) {
            // The raw bytes are read into the output buffer, and each sample is rebuilt over the
            // two bytes it came from, which works on either byte order.
            std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(out);
            const std::size_t got = mFile->Read(bytes, samples * 2) / 2;
            for (std::size_t i = 0; i < got; ++i)
                out[i] = static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
            mFrame += static_cast<std::int64_t>(got) / mChannels;
            return got / static_cast<std::size_t>(mChannels);
        }
        // 8-bit unsigned: read into the back half of the buffer and widen from the front.
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(out) + samples;
        // Sample i is written to bytes 2i and 2i + 1 while its source lies at samples + i, so no
        // source byte is overwritten before it is read. With 4 samples the last one reads byte 7,
        // then writes 6 and 7. Bytes 0, 128 and 255 become -32768, 0 and 32512.
        const std::size_t got = mFile->Read(bytes, samples);
        for (std::size_t i = 0; i < got; ++i)
            out[i] = static_cast<std::int16_t>((bytes[i] - 128) * 256);
        mFrame += static_cast<std::int64_t>(got) / mChannels;
        return got / static_cast<std::size_t>(mChannels);
    }
    bool Seek(std::int64_t position) override {
        // Positions count 16-bit output whatever the file's own width: in an 8-bit mono file
        // position 2,000 is frame 1,000, only 1,000 bytes into the data. The frame just past the
        // last is accepted, and Render then returns 0.
        const std::int64_t frame = position / (mChannels * 2);
        if (frame < 0 || frame > mDataFrames) return false;
        mFrame = frame;
        return true;
    }
    std::int64_t Position() const override { return mFrame * mChannels * 2; }

private:
    std::unique_ptr<SoundByteSource> mFile;
    int mChannels = 1;
    int mRate = 22050;
    int mBits = 16;
    std::int64_t mDataStart = 0;
    std::int64_t mDataFrames = 0;
    std::int64_t mFrame = 0;
};

// A libxmp context goes through nested states: created, module loaded, player running. mLoaded and
// mPlaying record how far it got, so the destructor undoes just those steps, innermost first.
class ModuleStream final : public platform::AudioStreamSource {
public:
    ModuleStream() : mContext(xmp_create_context()) {}
    ~ModuleStream() override {
        if (mPlaying) xmp_end_player(mContext);
        if (mLoaded) xmp_release_module(mContext);
        xmp_free_context(mContext);
    }
    bool Open(const std::vector<std::uint8_t>& bytes) {
        if (mContext == nullptr || bytes.empty()) return false;
        if (xmp_load_module_from_memory(mContext, bytes.data(), static_cast<long>(bytes.size())) != 0)
            return false;
        mLoaded = true;
        xmp_module_info info;
        xmp_get_module_info(mContext, &info);
        // Bounds the orders Start accepts; at 0, any order falls back to the beginning.
        mOrders = info.mod != nullptr ? info.mod->len : 0;
        return Start(0);
    }
    int Channels() const override { return 2; }
    int Rate() const override { return platform::kAudioOutputRate; }
    std::size_t Render(std::int16_t* out, std::size_t frames) override {
        // The end is remembered: further calls return 0 until Start clears the flag. The buffer
        // size below is in bytes, 4 for each 16-bit stereo frame.
        if (mEnded) return 0;
        // Loop count 0 plays forever; 1 plays the module once and then reports its end.
        if (xmp_play_buffer(mContext, out, static_cast<int>(frames * 4), mLooping ? 0 : 1) != 0) {
            mEnded = true;
            return 0;
        }
        return frames;
    }
    bool Seek(std::int64_t order) override { return Start(order); }
    std::int64_t Position() const override {
        xmp_frame_info info;
        xmp_get_frame_info(mContext, &info);
        return info.pos;
    }
    bool LoopsItself() const override { return true; }
    void SetLooping(bool looping) override { mLooping = looping; }
    void SetAmplify(int amplify) override {
        // Kept because Start creates a new player and has to set the volume on it again.
        mAmplify = amplify;
        xmp_set_player(mContext, XMP_PLAYER_VOLUME, amplify);
    }

private:
    // A fresh player (its loop count starts again) at the order's row 0; an order beyond the
    // module's list starts at order 0.
    bool Start(std::int64_t order) {
        // The running player is ended before another starts. If the start fails, mPlaying is left
        // false, so the destructor does not end a player that is not there.
        if (mPlaying) xmp_end_player(mContext);
        mPlaying = xmp_start_player(mContext, platform::kAudioOutputRate, 0) == 0;
        if (!mPlaying) return false;
        xmp_set_player(mContext, XMP_PLAYER_VOLUME, mAmplify);
        // With 20 orders, 0 to 19 are taken as given, while -1 and 20 both become 0.
        if (order < 0 || order >= mOrders) order = 0;
        if (order > 0) xmp_set_position(mContext, static_cast<int>(order));
        mEnded = false;
        return true;
    }

    xmp_context mContext;
    bool mLoaded = false;
    bool mPlaying = false;
    bool mEnded = false;
    bool mLooping = true;
    int mAmplify = 100;
    int mOrders = 0;
};

} // namespace

std::unique_ptr<platform::AudioStreamSource> OpenOggStream(std::unique_ptr<SoundByteSource> file) {
    if (!file) return nullptr;
    // The stream takes the file over at once, so a refused file is destroyed with it; trying
    // another reader needs a newly opened source.
    auto stream = std::make_unique<OggStream>(std::move(file));
    if (!stream->Open()) return nullptr;
    return stream;
}

std::unique_ptr<platform::AudioStreamSource> OpenWavStream(std::unique_ptr<SoundByteSource> file) {
    if (!file) return nullptr;
    auto stream = std::make_unique<WavStream>(std::move(file));
    if (!stream->Open()) return nullptr;
    return stream;
}

std::unique_ptr<platform::AudioStreamSource> OpenModule(const std::vector<std::uint8_t>& bytes) {
    auto module = std::make_unique<ModuleStream>();
    if (!module->Open(bytes)) return nullptr;
    return module;
}

bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& out) {
    std::unique_ptr<PakByteSource> file = PakByteSource::Open(name);
    if (!file) return false;
    const std::int64_t size = file->Size();
    // Checked before the resize, so an oversized file costs no memory; exactly 33,554,432 bytes
    // still passes. An empty file succeeds here and is turned away by ModuleStream::Open.
    if (size < 0 || size > kMaxModuleBytes) return false;
    out.resize(static_cast<std::size_t>(size));
    // The buffer is already resized when a read falls short, so its contents count only when the
    // result is true.
    return file->Read(out.data(), out.size()) == out.size();
}

} // namespace Kit
