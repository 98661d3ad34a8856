#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

namespace platform {

SdlAudioOutput::SdlAudioOutput() : mMixer(AudioMixer::Feeder::Threaded, false) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "No audio: %s\n", SDL_GetError());
        return nullptr;
    }
    // From here the output owns the subsystem: its destructor gives it back, also when no device
    // opens. Giving it back here as well would quit it twice, and with it SDL's event subsystem,
    // which the audio subsystem holds a count on: the window would hear no input again.
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->mDevice = output->OpenDevice();
    if (output->mDevice == 0) return nullptr;
    return output;
}

unsigned SdlAudioOutput::OpenDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &SdlAudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts if the card wants another format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        std::fprintf(stderr, "No audio: %s\n", SDL_GetError());
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void SdlAudioOutput::SetResting(bool resting) {
    if (resting == mResting) return;
    mResting = resting;
    if (resting) {
        // The feeder first, so that it does not render for a pull that no longer comes.
        mMixer.SetResting(true);
        if (mDevice != 0) SDL_CloseAudioDevice(mDevice); // joins SDL's audio thread
        mDevice = 0;
    } else {
        mDevice = OpenDevice();
        mMixer.SetResting(false);
    }
}

SdlAudioOutput::~SdlAudioOutput() {
    // The subsystem was initialised by Open whether or not a device is open now.
    if (mDevice != 0) SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* user, unsigned char* stream, int length) {
    auto* self = static_cast<SdlAudioOutput*>(user);
    const auto frames = static_cast<std::size_t>(length) / (2 * sizeof(std::int16_t));
    self->mMixer.Pull(reinterpret_cast<std::int16_t*>(stream), frames);
}

void InstallSdlAudioOutput() {
    (void)SetAudioOutputFactory([]() -> std::unique_ptr<AudioOutput> { return SdlAudioOutput::Open(); });
}

} // namespace platform
