// The sound layer's threads together: the loading thread loads sounds while the main thread
// plays, stops and changes them and loads, plays, fades and unloads music; the mixer's feeder
// fills the stream rings and a pulling thread (the audio callback's stand-in) mixes. Run under
// ThreadSanitizer as well. The pulling thread must not allocate or free.

#include "framework/sound/bass_music_interface.h"
#include "framework/sound/ds_sound_manager.h"
#include "platform/audio_output.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/sound/allocation_counter.h"
#include "tests/framework/sound/sound_files.h"
#include "tools/sound_gen/mod_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A device-like output: the feeder on its own thread, pulled by the test.
class PulledOutput final : public platform::AudioOutput {
public:
    PulledOutput() : mMixer(platform::AudioMixer::Feeder::Threaded, false) {}
    platform::AudioMixer& Mixer() override { return mMixer; }
    bool IsNull() const override { return false; }

private:
    platform::AudioMixer mMixer;
};

class SoundThreadsTest : public kit_test::HeadlessAppTest {};

TEST_F(SoundThreadsTest, LoadsPlaysMusicFeederAndPullTogether) {
    // The counter sees what it should: one allocation and one free. The allocation functions
    // are called by name: a new-expression whose result goes unused may be optimised away.
    const std::uint64_t before = test_sound::CountedAllocations();
    test_sound::CountAllocationsOnThisThread(true);
    ::operator delete(::operator new(sizeof(int)));
    test_sound::CountAllocationsOnThisThread(false);
    ASSERT_EQ(test_sound::CountedAllocations(), before + 2);
    const std::uint64_t baseline = test_sound::CountedAllocations();

    fs::create_directories("sounds");
    fs::create_directories("music");
    test_sound::WriteBytes("sounds/a.wav", test_sound::Wav16(std::vector<std::int16_t>(4000, 3000)));
    fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/tone.ogg", "sounds/b.ogg");
    fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/music.ogg", "music/track.ogg");
    test_sound::WriteBytes("music/tune.mod", sound_gen::WriteMod(sound_gen::DemoSong(2)));

    platform::AudioOutputFactory previous = platform::SetAudioOutputFactory(
        [] { return std::unique_ptr<platform::AudioOutput>(new PulledOutput()); });
    {
        Kit::DSoundManager manager(static_cast<platform::WindowHandle>(1), false);
        ASSERT_TRUE(manager.IsInitialized());
        Kit::BassMusicInterface music(platform::AcquireAudioOutput());
        platform::AudioMixer& mixer = *manager.Mixer();
        ASSERT_TRUE(manager.LoadSoundFile(0, "sounds/a"));

        std::atomic<bool> stop{false};
        std::atomic<int> pulls{0};
        std::thread puller([&] {
            std::vector<std::int16_t> buffer(2 * 512);
            test_sound::CountAllocationsOnThisThread(true);
            while (!stop.load()) {
                mixer.Pull(buffer.data(), 512);
                pulls.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            test_sound::CountAllocationsOnThisThread(false);
        });
        std::thread loader([&] {
            for (int i = 0; i < 30; ++i)
                (void)manager.LoadSoundFile(10 + i % 6, i % 2 == 0 ? "sounds/a" : "sounds/b");
        });

        for (int i = 0; i < 150; ++i) {
            if (Kit::SoundInstance* instance = manager.GetSoundInstance(i % 3 == 0 ? 0 : 10 + i % 6)) {
                instance->SetVolume(0.3 + (i % 5) * 0.1);
                instance->SetPan((i % 7 - 3) * 500);
                instance->AdjustPitch(i % 4);
                instance->Play(i % 11 == 0, true);
                if (i % 4 == 0) instance->Stop();
            } else {
                manager.MakeRoomForInstance();
            }
            if (i % 25 == 0) {
                const int song = i / 25;
                ASSERT_TRUE(music.LoadSong(song, song % 2 == 0 ? "music/track.ogg" : "music/tune.mod"));
                music.FadeInSong(song, -1, 0.05, false);
                music.SetMusicVolume(0.8);
            }
            if (i % 25 == 12) {
                music.FadeOutAllSongs(true, 0.1);
                music.UnloadSong(i / 25 - 1);
            }
            music.UpdateMusic();
            manager.SetVolume(0.5 + (i % 2) * 0.5);
            if (i % 30 == 0) manager.ReleaseLoopingInstances();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        loader.join();
        while (pulls.load() < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop.store(true);
        puller.join();
        music.UnloadAllSongs();
        manager.ReleaseChannels();
    }
    platform::SetAudioOutputFactory(previous);
    EXPECT_EQ(test_sound::CountedAllocations(), baseline);
}

} // namespace
