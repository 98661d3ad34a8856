#pragma once

// Stream sources and sound files for the sound tests, made in memory.

#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test_sound {

// A ramp of 16-bit samples; every channel of frame i holds ValueAt(i). Position in bytes of
// decoded PCM.
class RampSource final : public platform::AudioStreamSource {
public:
    RampSource(int rate, std::size_t frames, int channels, int /*unused*/ = 0)
        : mRate(rate), mFrames(frames), mChannels(channels) {}
    static std::int16_t ValueAt(std::size_t frame) { return static_cast<std::int16_t>(frame % 20000 + 1); }

    int Channels() const override { return mChannels; }
    int Rate() const override { return mRate; }
    std::size_t Render(std::int16_t* out, std::size_t frames) override {
        const std::size_t n = std::min(frames, mFrames - mPosition);
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < mChannels; ++c)
                out[i * static_cast<std::size_t>(mChannels) + static_cast<std::size_t>(c)] =
                    ValueAt(mPosition + i);
        mPosition += n;
        return n;
    }
    bool Seek(std::int64_t position) override {
        const auto frame = static_cast<std::size_t>(position) / (2 * static_cast<std::size_t>(mChannels));
        if (position < 0 || frame > mFrames) return false;
        mPosition = frame;
        return true;
    }
    std::int64_t Position() const override {
        return static_cast<std::int64_t>(mPosition * 2 * static_cast<std::size_t>(mChannels));
    }

private:
    int mRate;
    std::size_t mFrames;
    int mChannels;
    std::size_t mPosition = 0;
};

} // namespace test_sound
