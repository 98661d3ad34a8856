#pragma once

// The sound card through SDL2 audio: 44,100 Hz, 16-bit stereo, the mixer pulled from SDL's
// audio callback with its feeder on a thread of its own.

#include "platform/audio_output.h"

#include <memory>

namespace platform {

class SdlAudioOutput final : public AudioOutput {
public:
    // Null when SDL's audio cannot be opened (no driver, no device).
    [[nodiscard]] static std::unique_ptr<SdlAudioOutput> Open();
    ~SdlAudioOutput() override;

    AudioMixer& Mixer() override { return mMixer; }
    [[nodiscard]] bool IsNull() const override { return false; }

private:
    SdlAudioOutput();
    static void Callback(void* user, unsigned char* stream, int length);

    AudioMixer mMixer;
    unsigned mDevice = 0;
};

// Makes SdlAudioOutput::Open the process's audio output factory.
void InstallSdlAudioOutput();

} // namespace platform
