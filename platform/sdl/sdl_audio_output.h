#pragma once

// The sound card through SDL2 audio: 44,100 Hz, 16-bit stereo, the mixer pulled from SDL's
// audio callback with its feeder on a thread of its own. Main thread.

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
    // Closes the device while resting (SDL's audio thread keeps waking a paused device) and
    // opens it again after; a device that cannot be opened again leaves the game silent.
    void SetResting(bool resting) override;

private:
    SdlAudioOutput();
    static void Callback(void* user, unsigned char* stream, int length);
    // The device, playing; 0 with one line on standard error when it cannot be opened.
    unsigned OpenDevice();

    AudioMixer mMixer;
    unsigned mDevice = 0;
    bool mResting = false;
};

// Makes SdlAudioOutput::Open the process's audio output factory.
void InstallSdlAudioOutput();

} // namespace platform
