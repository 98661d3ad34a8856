// The SDL2 audio sink on SDL's "dummy" driver: no sound card and no display needed, but SDL's
// audio thread calls our callback as a card would.

#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SdlAudioOutput, TheCallbackPullsTheMixer) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<platform::SdlAudioOutput> output = platform::SdlAudioOutput::Open();
    ASSERT_NE(output, nullptr);
    platform::AudioMixer& mixer = output->Mixer();
    std::vector<std::int16_t> pcm(2205, 1000); // 50 ms at 44,100 Hz
    const int voice =
        mixer.CreateVoice(platform::AudioSamples::FromPcm(pcm.data(), pcm.size() * 2, 1, 16, 44100));
    mixer.PlayVoice(voice, false);
    // The callback plays it to its end; give SDL's thread generous time.
    for (int i = 0; i < 500 && mixer.IsVoicePlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
    mixer.DestroyVoice(voice);
}

// SDL's audio threads of this process ("SDLAudioP<n>"), by their names in /proc.
int SdlAudioThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("SDLAudioP", 0) == 0) ++count;
    }
    return count;
}

// A new thread names itself once it runs: waited for, with a bound only a hang reaches.
int SdlAudioThreadsOnceStarted() {
    for (int i = 0; i < 500 && SdlAudioThreads() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return SdlAudioThreads();
}

// At rest the device is closed, so SDL's thread is gone and nothing pulls: a sound stays where
// it was; after the rest it plays on to its end.
TEST(SdlAudioOutput, RestingClosesTheDeviceAndTheSoundWaits) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<platform::SdlAudioOutput> output = platform::SdlAudioOutput::Open();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(SdlAudioThreadsOnceStarted(), 1);
    platform::AudioMixer& mixer = output->Mixer();
    output->SetResting(true);
    EXPECT_TRUE(output->IsResting());
    EXPECT_EQ(SdlAudioThreads(), 0) << "closing the device joins SDL's thread";
    std::vector<std::int16_t> pcm(441, 1000); // 10 ms
    const int voice =
        mixer.CreateVoice(platform::AudioSamples::FromPcm(pcm.data(), pcm.size() * 2, 1, 16, 44100));
    mixer.PlayVoice(voice, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mixer.IsVoicePlaying(voice)) << "nothing pulls at rest";
    output->SetResting(false);
    EXPECT_FALSE(output->IsResting());
    EXPECT_EQ(SdlAudioThreadsOnceStarted(), 1);
    for (int i = 0; i < 500 && mixer.IsVoicePlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
    mixer.DestroyVoice(voice);
}

// A machine without a sound card: the audio subsystem starts but no device opens. The game plays
// on without sound, and SDL's event subsystem, which the window's input comes through, stays up
// (SDL's disk driver stands in for the card: its file cannot be written).
TEST(SdlAudioOutput, NoDeviceLeavesTheEventSubsystemRunning) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/sound.raw", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(platform::SdlAudioOutput::Open(), nullptr);
        EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "attempt " << attempt;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "attempt " << attempt;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ::unsetenv("SDL_DISKAUDIOFILE");
}

} // namespace
