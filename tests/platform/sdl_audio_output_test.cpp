// The SDL2 audio sink on SDL's "dummy" driver: no sound card and no display needed, but SDL's
// audio thread calls our callback as a card would.

#include "platform/sdl/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(SdlAudioOutput, TheCallbackPullsTheMixer) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<platform::SdlAudioOutput> output = platform::SdlAudioOutput::Open();
    ASSERT_NE(output, nullptr);
    platform::AudioMixer& mixer = output->Mixer();
    std::vector<std::int16_t> pcm(2205, 1000);  // 50 ms at 44,100 Hz
    const int voice = mixer.CreateVoice(platform::AudioSamples::FromPcm(pcm.data(), pcm.size() * 2, 1, 16, 44100));
    mixer.PlayVoice(voice, false);
    // The callback plays it to its end; give SDL's thread generous time.
    for (int i = 0; i < 500 && mixer.IsVoicePlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
    mixer.DestroyVoice(voice);
}

} // namespace
