/*
 * Plays songs through two music interfaces that share one mixer, and checks them by the mixer's
 * state and records. A song is loaded under an id and then played, faded, paused or stopped by
 * that id; operations on an id that holds nothing are ignored. Fades move only when the music is
 * updated, while positions move only when the clock advances or a test pulls frames. The second
 * interface also plays decoded samples as looping voices. Near the end a separate test compares a
 * mix with the sum of its parts, and a last one covers the base class, which stays silent.
 */
#include "base/path_utils.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/fmod_music_interface.h"
#include "framework/sound/music_sources.h"
#include "platform/audio_output.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/sound/sound_files.h"
#include "tools/sound_gen/mod_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platform::AudioRecord;

// Two orders of one pattern each, at speed 1: 64 rows of 20 ms, 1.28 s an order.
std::vector<std::uint8_t> QuickModule() {
    sound_gen::ModSong song = sound_gen::DemoSong(2);
    // The added note carries effect F with parameter 1, which sets one tick per row. At the usual
    // MOD tempo of 125 a tick lasts 2.5 / 125 s = 20 ms, so 64 rows take 1.28 s.
    for (std::vector<sound_gen::ModNote>& pattern : song.patterns)
        pattern.push_back(sound_gen::ModNote{0, 1, 0, 0, 0xF, 1});
    return sound_gen::WriteMod(song);
}

// Holds the same output that the interface under test is given, so a test can look at the mixer
// behind it. The records are cleared at the end of SetUp, so they start with the test's own calls.
class MusicInterfaceTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        Kit::SetAppDataFolder(dataFolder());
        fs::create_directories("music");
        fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/music.ogg", "music/track.ogg");
        fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/music.ogg", "music/upper.OGG");
        fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/tone.ogg", "music/tone.ogg");
        test_sound::WriteBytes("music/tune.mod", QuickModule());
        // These bytes never need decoding, because both interfaces refuse the .mp3 file.
        test_sound::WriteBytes("music/song.mp3", std::vector<std::uint8_t>(64, 0xFF));
        mOutput = platform::AcquireAudioOutput();
        mOutput->Mixer().ClearRecords();
    }
    void TearDown() override {
        // The output is let go before the base class takes down the environment it was acquired
        // in.
        mOutput.reset();
        Kit::SetAppDataFolder("");
        HeadlessAppTest::TearDown();
    }
    // Time passes only here: the mixer plays on by this many milliseconds without any real
    // waiting.
    static void Advance(std::uint32_t ms) { kit_test::ActiveManualClock()->Advance(ms); }
    platform::AudioMixer& Mixer() { return mOutput->Mixer(); }

    std::shared_ptr<platform::AudioOutput> mOutput;
};

TEST_F(MusicInterfaceTest, FadesFollowTheUpdates) {
    Kit::BassMusicInterface music(mOutput);
    ASSERT_TRUE(music.LoadSong(1, "music/track.ogg"));
    music.SetSongVolume(1, 0.5);
    // The fade starts from the volume the song has, 0.5, and not from zero: 250 updates of 0.002
    // add the missing 0.5. Adding in floating point may end a hair beside 1.0, so one more update
    // is needed before the value is exactly 1.
    music.FadeInSong(1, -1, 0.002, false);
    EXPECT_TRUE(music.IsSongPlaying(1));
    for (int i = 0; i < 250; ++i)
        music.UpdateMusic();
    EXPECT_NEAR(music.GetSongVolume(1), 1.0, 1e-9);
    music.UpdateMusic();
    EXPECT_DOUBLE_EQ(music.GetSongVolume(1), 1.0);
    EXPECT_EQ(Mixer().GetStreamVolume(music.GetSongStream(1)), 100);

    // Fade-out with stop ends stopped; without stop the stream keeps playing silently.
    music.FadeOutSong(1, true, 0.25);
    // Four steps of 0.25 lead from 1.0 to 0, and the fifth shows that the volume stays there.
    for (int i = 0; i < 5; ++i)
        music.UpdateMusic();
    EXPECT_DOUBLE_EQ(music.GetSongVolume(1), 0.0);
    EXPECT_FALSE(music.IsSongPlaying(1));
    music.PlaySong(1, -1, false);
    music.FadeOutSong(1, false, 0.25);
    for (int i = 0; i < 5; ++i)
        music.UpdateMusic();
    EXPECT_TRUE(music.IsSongPlaying(1));
    EXPECT_EQ(Mixer().GetStreamVolume(music.GetSongStream(1)), 0);

    // The cap lowers a louder song at once.
    music.SetSongVolume(1, 0.8);
    music.SetSongMaxVolume(1, 0.3);
    EXPECT_DOUBLE_EQ(music.GetSongVolume(1), 0.3);
    EXPECT_EQ(Mixer().GetStreamVolume(music.GetSongStream(1)), 30);
    // Playing the song again does not lift it over the cap.
    music.PlaySong(1, -1, false);
    EXPECT_DOUBLE_EQ(music.GetSongVolume(1), 0.3);

    music.SetMusicVolume(0.456);
    // The percentage is cut off, not rounded: 0.456 gives 45.
    EXPECT_EQ(Mixer().GetMusicVolume(), 45);
}

TEST_F(MusicInterfaceTest, FileKindsByExtension) {
    Kit::BassMusicInterface music(mOutput);
    EXPECT_TRUE(music.LoadSong(1, "music/upper.OGG")); // a stream, capitals or not
    EXPECT_FALSE(music.LoadSong(2, "music/song.mp3"));
    EXPECT_FALSE(music.LoadSong(3, "music/missing.mod"));
    EXPECT_FALSE(music.LoadSong(4, "music/track.wav"));
    EXPECT_TRUE(music.LoadSong(5, "music/tune.mod"));
    // Operations on songs never loaded do nothing.
    music.PlaySong(2, 0, false);
    EXPECT_FALSE(music.IsSongPlaying(2));

    const std::vector<AudioRecord> records = Mixer().Records();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].kind, AudioRecord::Kind::StreamLoad);
    EXPECT_EQ(records[0].name, "music/upper.OGG");

    music.PlaySong(1, -1, false);
    music.PlaySong(5, 0, false);
    // Pausing reaches Ogg streams and modules alike, and both then report state 3, paused.
    music.PauseAllSongs();
    EXPECT_EQ(Mixer().GetStreamActive(music.GetSongStream(1)), 3);
    EXPECT_EQ(Mixer().GetStreamActive(music.GetSongStream(5)), 3);
    music.ResumeAllSongs();
    EXPECT_TRUE(music.IsSongPlaying(1));
    music.UnloadSong(1);
    // An id without a song has stream -1.
    EXPECT_EQ(music.GetSongStream(1), -1);
    music.StopAllSongs();
    EXPECT_FALSE(music.IsSongPlaying(5));
}

TEST_F(MusicInterfaceTest, ModulesStartAtTheirOrderLoopOrEnd) {
    Kit::BassMusicInterface music(mOutput);
    ASSERT_TRUE(music.LoadSong(7, "music/tune.mod"));
    const int stream = music.GetSongStream(7);

    // The second argument is the order to start at and the third turns looping off. For a module
    // the stream position is the order now playing, not a count of bytes.
    music.PlaySong(7, 1, true);
    Advance(100);
    EXPECT_EQ(Mixer().GetStreamPosition(stream), 1);
    // The module runs out after order 1 when not looping.
    Advance(1400);
    // 100 + 1400 = 1500 ms is past the 1280 ms that order 1 lasts, and there is no order after it.
    EXPECT_FALSE(music.IsSongPlaying(7));

    // Looping, it goes round and round: order 1, then 0 again.
    music.PlaySong(7, 1, false);
    Advance(1400);
    EXPECT_TRUE(music.IsSongPlaying(7));
    // Order 1 ended after 1280 ms, so at 1400 ms the module is 120 ms into order 0.
    EXPECT_EQ(Mixer().GetStreamPosition(stream), 0);
    Advance(3000);
    EXPECT_TRUE(music.IsSongPlaying(7));

    // An order beyond the list starts at 0; amplify reaches the player.
    music.PlaySong(7, 40, true);
    Advance(50);
    EXPECT_EQ(Mixer().GetStreamPosition(stream), 0);
    Mixer().ClearRecords();
    music.SetSongAmplify(7, 0.5);
    const std::vector<AudioRecord> records = Mixer().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, AudioRecord::Kind::StreamAmplify);
    EXPECT_EQ(records[0].value, 100);
}

TEST_F(MusicInterfaceTest, StreamsPlayTheirDecodedSound) {
    Kit::BassMusicInterface music(mOutput);
    ASSERT_TRUE(music.LoadSong(1, "music/track.ogg"));
    music.PlaySong(1, -1, true);
    // 4410 frames are 100 ms at 44100 Hz, with two samples to a frame.
    std::vector<std::int16_t> out(2 * 4410);
    Mixer().Pull(out.data(), 4410);
    int peak = 0;
    for (const std::int16_t v : out)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 4000); // a sine of amplitude 8000
    EXPECT_GT(Mixer().GetStreamPosition(music.GetSongStream(1)), 0);
    // With the 100 ms already pulled this makes 1300 ms, beyond the end of the track.
    Advance(1200); // a one-second track, not looping
    EXPECT_FALSE(music.IsSongPlaying(1));
}

TEST_F(MusicInterfaceTest, FModStyleSamplesAndModules) {
    Kit::FModMusicInterface music(mOutput);
    EXPECT_FALSE(music.LoadSong(1, "music/song.mp3"));
    ASSERT_TRUE(music.LoadSong(1, "music/tune.mod"));
    music.PlaySong(1, 1, false);
    EXPECT_TRUE(music.IsSongPlaying(1));
    Advance(50);
    EXPECT_EQ(Mixer().GetStreamPosition(music.GetSongStream(1)), 1);
    // This interface puts the music volume on each song's stream, while the other one sets the
    // mixer's common music volume.
    music.SetMusicVolume(0.5);
    EXPECT_EQ(Mixer().GetStreamVolume(music.GetSongStream(1)), 50);

    // A sample: decoded once, then written to the cache as a plain WAV file.
    ASSERT_TRUE(music.LoadSample(2, "music/tone", false));
    // The cache name leaves out the "music" folder, unlike the sound manager's cache, which keeps
    // the folder of the sound.
    EXPECT_TRUE(fs::exists(dataFolder() + "cached/tone.wav"));
    ASSERT_TRUE(music.LoadJoinedSample(3, "music/tone", "music/tone", true));
    music.PlaySong(3, -1, false);
    EXPECT_TRUE(Mixer().IsVoicePlaying(music.GetSongVoice(3)));
    // The two parts last a quarter of a second each, so a voice still playing after two seconds
    // must be looping.
    Advance(2000); // the intro and then the loop part, over and over
    EXPECT_TRUE(Mixer().IsVoicePlaying(music.GetSongVoice(3)));
    EXPECT_FALSE(music.IsSongPlaying(3)); // only modules report playing
    music.PauseSong(1);                   // the module too, so only the sample could be heard
    EXPECT_FALSE(music.IsSongPlaying(1));
    music.PauseSong(3);
    std::vector<std::int16_t> out(2 * 100);
    Mixer().Pull(out.data(), 100);
    EXPECT_EQ(out, std::vector<std::int16_t>(200, 0)); // paused: nothing heard, place kept
    music.ResumeSong(3);
    Mixer().Pull(out.data(), 100);
    EXPECT_NE(out, std::vector<std::int16_t>(200, 0));
    music.StopSong(3);
    EXPECT_FALSE(Mixer().IsVoicePlaying(music.GetSongVoice(3)));
    EXPECT_FALSE(music.LoadSample(4, "music/none", false));
}

// Mixing is a sum: an Ogg stream, a module and an effect played together come out as the sum
// of each played alone (within rounding).
TEST(MixTogether, AStreamAModuleAndAnEffect) {
    const std::vector<std::uint8_t> ogg =
        test_sound::ReadBytes(std::string(TEST_DATA_DIR) + "/sound/music.ogg");
    const std::vector<std::uint8_t> module = QuickModule();
    // A sawtooth from -2500 to 2400 that repeats every 50 samples. At 22050 Hz its 4000 samples
    // fill 8000 output frames, so the 8820 frames rendered below also take in the loop's wrap.
    std::vector<std::int16_t> effect(4000);
    for (std::size_t i = 0; i < effect.size(); ++i)
        effect[i] = static_cast<std::int16_t>((i % 50) * 100 - 2500);
    // Each call builds a new mixer, so every part starts at its first frame and the four results
    // line up sample by sample. The sources are made from ogg and module by reference, so both
    // must outlive the call.
    const auto render = [&](bool withOgg, bool withModule, bool withEffect) {
        platform::AudioMixer mixer(platform::AudioMixer::Feeder::Synchronous, false);
        if (withOgg) {
            const int s = mixer.OpenStream([&] {
                return Kit::OpenOggStream(std::make_unique<Kit::MemoryByteSource>(ogg.data(), ogg.size()));
            });
            // The comparison holds only while the mix stays inside the 16-bit range, because a
            // clipped sum would differ from its parts. The lowered volumes keep the total small.
            mixer.SetStreamVolume(s, 40);
            mixer.PlayStream(s, true);
        }
        if (withModule) {
            const int s = mixer.OpenStream([&] { return Kit::OpenModule(module); });
            mixer.SetStreamVolume(s, 40);
            mixer.PlayStream(s, true);
        }
        if (withEffect) {
            const int v = mixer.CreateVoice(
                platform::AudioSamples::FromPcm(effect.data(), effect.size() * 2, 1, 16, 22050));
            // -600 is a factor of about 0.5, which brings the effect's peak of 2500 down to about
            // 1250, still above the 500 asked for at the end.
            mixer.SetVoiceVolume(v, -600);
            mixer.PlayVoice(v, true);
        }
        std::vector<std::int16_t> out(2 * 8820);
        mixer.Pull(out.data(), 8820);
        return out;
    };
    const std::vector<std::int16_t> all = render(true, true, true);
    const std::vector<std::int16_t> a = render(true, false, false);
    const std::vector<std::int16_t> b = render(false, true, false);
    const std::vector<std::int16_t> c = render(false, false, true);
    int loudest[3] = {0, 0, 0};
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each part was rounded by itself and the mix in its own way, so the two sides may differ
        // by up to 2.
        ASSERT_NEAR(all[i], a[i] + b[i] + c[i], 2) << i;
        loudest[0] = std::max(loudest[0], std::abs(static_cast<int>(a[i])));
        loudest[1] = std::max(loudest[1], std::abs(static_cast<int>(b[i])));
        loudest[2] = std::max(loudest[2], std::abs(static_cast<int>(c[i])));
    }
    for (const int peak : loudest)
        EXPECT_GT(peak, 500); // each part is really heard
}

// The base class can be used where there is no music: loading reports failure, and playing is
// accepted without effect.
TEST_F(MusicInterfaceTest, TheSilentBaseDoesNothing) {
    Kit::MusicInterface music;
    EXPECT_FALSE(music.LoadSong(1, "music/track.ogg"));
    music.PlaySong(1, 0, false);
    EXPECT_FALSE(music.IsSongPlaying(1));
}

} // namespace
