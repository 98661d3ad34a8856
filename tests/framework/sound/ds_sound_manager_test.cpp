/*
 * Runs the sound manager without a real window or sound card, on small sound files that each test
 * finds in a fresh folder. Loading fills a numbered sound id, playing takes one of a fixed set of
 * channels, and sweeps give channels back. A manual clock decides when sounds end and when sweeps
 * are due, and the mixer's records show which device values arrive. Other tests follow decoded
 * sounds into the cache folder and check when a cached copy is used, renewed or not written. The
 * app data folder, current directory, and output factory are shared by the whole process, so
 * whoever changes them puts them back.
 */
#include "base/path_utils.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/sound_file_readers.h"
#include "platform/audio_output.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/sound/sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test_sound;

constexpr auto kWindow = static_cast<platform::WindowHandle>(1);

// Gives each test a short WAV and an Ogg file under "sounds", and an app data folder beside them
// for the cache. The tests use relative paths, which start at the folder that Root() returns.
class DSoundManagerTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        Kit::SetAppDataFolder(Root() + "/appdata/");
        fs::create_directories("sounds");
        // 2205 samples at 22050 Hz make the 100 ms that the clock steps in the tests are measured
        // against.
        WriteBytes("sounds/beep.wav", Wav16(std::vector<std::int16_t>(2205, 1000))); // 100 ms
        fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/tone.ogg", "sounds/door.ogg");
    }
    void TearDown() override {
        Kit::SetAppDataFolder("");
        HeadlessAppTest::TearDown();
    }
    // Cuts six characters off the end of dataFolder(), which leaves its parent folder without a
    // closing slash, so callers add one.
    std::string Root() const { return dataFolder().substr(0, dataFolder().size() - 6); }
    static platform::ManualClock& Clock() { return *kit_test::ActiveManualClock(); }
    std::string CacheFile(const std::string& base) const {
        return Root() + "/appdata/cached/" + base + ".wav";
    }
};

// Keeps the addresses in the order of deletion. The tests only compare them and must not follow
// them, since the instances behind them are gone.
class DeletedLog final : public Kit::DSoundInstanceDeletedHandler {
public:
    void instanceDeleted(Kit::SoundInstance* instance) override { deleted.push_back(instance); }
    std::vector<Kit::SoundInstance*> deleted;
};

TEST(DSoundManagerVolume, DecibelTable) {
    const struct {
        double product;
        int hundredths;
    } cases[] = {{1.0, 0},      {0.5, -605},    {0.05, -1956}, {0.04, -10000},
                 {0.0, -10000}, {-0.2, -10000}, {3.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        EXPECT_EQ(Kit::DSoundManager::DeviceVolume(c.product), c.hundredths);
    }
}

TEST_F(DSoundManagerTest, ChannelsRoomAndSweeps) {
    Kit::DSoundManager manager(kWindow, false);
    ASSERT_TRUE(manager.IsInitialized());
    ASSERT_TRUE(manager.LoadSoundFile(0, "sounds/beep"));
    EXPECT_EQ(manager.GetSoundInstance(1), nullptr); // nothing loaded there
    DeletedLog log;
    manager.SetInstanceDeletedHandler(&log);

    // Channels are handed out from 0 upwards, so the index in this list is also the channel
    // number.
    std::vector<Kit::SoundInstance*> held;
    for (int i = 0; i < Kit::SoundManager::kMaxInstances; ++i) {
        Kit::SoundInstance* instance = manager.GetSoundInstance(0);
        ASSERT_NE(instance, nullptr);
        // The looping one (an ambient loop) is the quietest of all, yet it must not go silent.
        instance->SetVolume(i == 20 ? 0.1 : i == 3 || i == 9 ? 0.2 : 0.7);
        instance->Play(i == 20, false);
        held.push_back(instance);
    }
    // The 33rd finds no channel; room is made by releasing the quietest non-looping instance
    // (on equal volumes the higher channel), never a looping one.
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
    manager.MakeRoomForInstance();
    // Instances 3 and 9 share the lowest volume among those that don't loop, 0.2, and the higher
    // channel goes. Instance 20 is quieter at 0.1 but loops, so it stays.
    EXPECT_EQ(log.deleted, (std::vector<Kit::SoundInstance*>{held[9]}));
    EXPECT_EQ(manager.GetChannel(9), nullptr);
    EXPECT_NE(manager.GetSoundInstance(0), nullptr);

    // Only looping instances go on a level change.
    log.deleted.clear();
    manager.ReleaseLoopingInstances();
    EXPECT_EQ(log.deleted, (std::vector<Kit::SoundInstance*>{held[20]}));

    // Played without auto-release, an instance stays after it ends until Release.
    EXPECT_TRUE(held[4]->IsPlaying());
    // 1500 ms is well past the 100 ms of the beep. Having ended is not enough for the sweep:
    // without auto-release it takes the instance only after Release.
    Clock().Advance(1500);
    EXPECT_FALSE(held[4]->IsPlaying());
    log.deleted.clear();
    manager.ReleaseFreeChannels();
    EXPECT_TRUE(log.deleted.empty());
    held[4]->Release();
    manager.ReleaseFreeChannels();
    EXPECT_EQ(log.deleted, (std::vector<Kit::SoundInstance*>{held[4]}));
    // The log is declared after the manager and so is destroyed before it. Unhooking it keeps
    // later deletions from calling a dead object.
    manager.SetInstanceDeletedHandler(nullptr);
}

TEST_F(DSoundManagerTest, AutoReleaseLeavesAtTheFirstSweepAfterItStops) {
    Kit::DSoundManager manager(kWindow, false);
    ASSERT_TRUE(manager.LoadSoundFile(0, "sounds/beep"));
    DeletedLog log;
    manager.SetInstanceDeletedHandler(&log);
    (void)manager.FindFreeChannel(); // the first sweep sets the sweep time
    Kit::SoundInstance* first = manager.GetSoundInstance(0);
    Kit::SoundInstance* once = manager.GetSoundInstance(0);
    ASSERT_TRUE(once->Play(false, true));
    first->Release(); // channel 0 becomes free, so the scan stops before channel 1
    manager.ReleaseFreeChannels();
    // The sweep passes over the second instance because it is still playing at this moment.
    EXPECT_EQ(log.deleted, (std::vector<Kit::SoundInstance*>{first}));
    Clock().Advance(500); // over after 100 ms, but no sweep is due yet
    EXPECT_EQ(manager.FindFreeChannel(), 0);
    EXPECT_EQ(manager.GetChannel(1), once);
    // That makes 1100 ms since the first sweep. The next one is now due, and it runs inside
    // FindFreeChannel before the scan, so channel 1 is emptied even though the answer is channel
    // 0.
    Clock().Advance(600);
    EXPECT_EQ(manager.FindFreeChannel(), 0);
    EXPECT_EQ(manager.GetChannel(1), nullptr);
    EXPECT_EQ(log.deleted, (std::vector<Kit::SoundInstance*>{first, once}));
    manager.SetInstanceDeletedHandler(nullptr);
}

TEST_F(DSoundManagerTest, PitchVolumeAndPanReachTheMixer) {
    Kit::DSoundManager manager(kWindow, false);
    ASSERT_TRUE(manager.LoadSoundFile(0, "sounds/beep"));
    ASSERT_TRUE(manager.SetBaseVolume(0, 0.5));
    ASSERT_TRUE(manager.SetBasePan(0, -300));
    auto* instance = static_cast<Kit::DSoundInstance*>(manager.GetSoundInstance(0));
    platform::AudioMixer& mixer = *manager.Mixer();
    const int voice = instance->GetVoice();
    EXPECT_EQ(instance->GetDefaultFrequency(), 22050u);
    // Twelve semitones are an octave and double the rate, from 22050 to 44100.
    instance->AdjustPitch(12);
    EXPECT_EQ(mixer.GetVoiceFrequency(voice), 44100);
    // A hundred semitones down from the default 22050 Hz is about 68 Hz, which is raised to the
    // minimum of 100. Pitch is counted from the default rate each time: from the 44100 set just
    // before, the result would be about 137.
    instance->AdjustPitch(-100);
    EXPECT_EQ(mixer.GetVoiceFrequency(voice), 100);

    // Clears what loading and the pitch changes recorded, so the three calls below account for all
    // the records.
    mixer.ClearRecords();
    instance->SetVolume(1.0); // product 0.5
    instance->SetPan(100);    // device pan = base + pan
    // The manager's volume reaches instances that already exist. Base 0.5 times instance 1.0 times
    // manager 0.08 is 0.04, below the point where the curve goes silent.
    manager.SetVolume(0.08);  // product 0.04: silent
    const std::vector<platform::AudioRecord> records = mixer.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].value, -605);
    EXPECT_EQ(records[1].value, -200);
    EXPECT_EQ(records[2].value, -10000);

    manager.SetMasterVolume(1.7);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 1.0);
    manager.SetMasterVolume(-1);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 0.0);
}

TEST_F(DSoundManagerTest, CompressedSoundsAreDecodedOnceIntoTheCache) {
    Kit::DSoundManager manager(kWindow, false);
    ASSERT_TRUE(manager.LoadSoundFile(3, "sounds/door"));
    const std::size_t length = manager.GetDataLength(3);
    // The integer division drops half a frame: 22050 / 4 = 5512 frames, or 11024 bytes.
    EXPECT_EQ(length, 22050u / 4 * 2); // 0.25 s of 16-bit mono
    const std::vector<std::uint8_t> cache = ReadBytes(CacheFile("sounds/door"));
    ASSERT_GT(cache.size(), length);
    const auto has = [&](const char* tag) {
        return std::search(cache.begin(), cache.end(), tag, tag + 4) != cache.end();
    };
    EXPECT_TRUE(has("dep "));
    EXPECT_TRUE(has("xor "));
    EXPECT_TRUE(has("data"));

    // The second load reads the cache: the source's bytes no longer matter, its time does.
    const auto time = fs::last_write_time("sounds/door.ogg");
    // The zeros could not be decoded as Ogg, and the old write time is put back so the file looks
    // unchanged. A load that still gives the same length must have come from the cache.
    WriteBytes("sounds/door.ogg", std::vector<std::uint8_t>(100, 0));
    fs::last_write_time("sounds/door.ogg", time);
    ASSERT_TRUE(manager.LoadSoundFile(4, "sounds/door"));
    EXPECT_EQ(manager.GetDataLength(4), length);

    // A changed source time makes it decode again (and fail here: the Ogg is now broken), and
    // a good source rewrites the cache.
    fs::last_write_time("sounds/door.ogg", time + std::chrono::seconds(5));
    EXPECT_FALSE(manager.LoadSoundFile(5, "sounds/door"));
    fs::copy_file(std::string(TEST_DATA_DIR) + "/sound/tone.ogg", "sounds/door.ogg",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(manager.LoadSoundFile(5, "sounds/door"));
    const std::uint64_t sourceTime = Kit::SoundSourceFileTime("sounds/door.ogg");
    Kit::DecodedSound again;
    const std::vector<std::uint8_t> bytes = ReadBytes(CacheFile("sounds/door"));
    Kit::MemoryByteSource source(bytes.data(), bytes.size());
    // The reader asks the callback for the source's write time. Answering with the time of the
    // restored Ogg checks that the cache was written again for that file, not left over from the
    // first one.
    EXPECT_TRUE(Kit::ReadWavSound(
        source, "cache", [&](const std::string&) { return sourceTime; }, again));
    EXPECT_EQ(again.data.size(), length);
}

TEST_F(DSoundManagerTest, AbsoluteAndEscapingNamesNeverTouchTheCache) {
    Kit::DSoundManager manager(kWindow, false);
    const std::string absolute = fs::absolute("sounds/door").string();
    ASSERT_TRUE(manager.LoadSoundFile(0, absolute));
    EXPECT_FALSE(fs::exists(Root() + "/appdata/cached"));

    // A name from level data that climbs out of "cached" is decoded but not cached: from
    // <folder>/one/two, "../../escape" is <folder>/escape.ogg, and its cache path would be
    // <folder>/appdata/cached/../../escape.wav, which is <folder>/escape.wav.
    fs::copy_file("sounds/door.ogg", "escape.ogg");
    fs::create_directories("one/two");
    // The current directory belongs to the whole process. The checks made inside "one/two" are
    // EXPECTs, which carry on after a failure, so the way back is always reached.
    const fs::path previous = fs::current_path();
    fs::current_path("one/two");
    EXPECT_EQ(Kit::DSoundManager::CachePathFor("../../escape"), "");
    EXPECT_TRUE(manager.LoadSoundFile(1, "../../escape"));
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(Root() + "/escape.wav"));
    EXPECT_FALSE(fs::exists(Root() + "/appdata/cached"));
}

TEST_F(DSoundManagerTest, WithoutDeviceLoadsSucceedSilently) {
    // The factory is shared by the process, so the old one is kept and put back. The inner block
    // destroys the manager before that happens.
    platform::AudioOutputFactory previous = platform::SetAudioOutputFactory(platform::NoAudioDevice());
    {
        Kit::DSoundManager manager(kWindow, false);
        EXPECT_FALSE(manager.IsInitialized());
        // Without a device the file is not needed: a missing one still loads and takes id 0, which
        // is why the first free id below is 1.
        EXPECT_TRUE(manager.LoadSoundFile(0, "sounds/missing"));
        // Loading by name takes ids from the top, starting at 255. The second call finds the name
        // already there and returns the same id.
        EXPECT_EQ(manager.LoadSoundByName("sounds/beep"), 255);
        EXPECT_EQ(manager.LoadSoundByName("sounds/beep"), 255);
        EXPECT_EQ(manager.FindFreeSoundId(), 1);
        // With a device an id that holds nothing gives null, but here callers get an instance that
        // accepts Play, never sounds and counts as released.
        Kit::SoundInstance* instance = manager.GetSoundInstance(7);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->Play(true, true));
        EXPECT_FALSE(instance->IsPlaying());
        EXPECT_TRUE(instance->IsReleased());
        // Ids end at 255, and that limit holds without a device too.
        EXPECT_FALSE(manager.LoadSoundFile(256, "sounds/beep"));
    }
    platform::SetAudioOutputFactory(previous);
}

TEST_F(DSoundManagerTest, MissingAndRefusedFilesFailTheirIdOnly) {
    Kit::DSoundManager manager(kWindow, false);
    WriteBytes("sounds/float.wav",
               Riff({FormatChunk(1, 32, 22050, 3), Chunk{"data", std::vector<std::uint8_t>(16)}}));
    WriteBytes("sounds/mulaw.au", Au(1, {0x80, 0x00, 0xFF, 0x7F, 0x90}));
    EXPECT_FALSE(manager.LoadSoundFile(0, "sounds/float"));
    EXPECT_FALSE(manager.LoadSoundFile(1, "sounds/nothing"));
    EXPECT_EQ(manager.GetSoundFileName(1), "");
    ASSERT_TRUE(manager.LoadSoundFile(2, "sounds/mulaw"));
    // Five mu-law bytes expand to five 16-bit samples, so ten bytes.
    EXPECT_EQ(manager.GetDataLength(2), 10u);
    EXPECT_TRUE(fs::exists(CacheFile("sounds/mulaw")));
    EXPECT_EQ(manager.LoadSoundByName("sounds/mulaw"), 2);
    EXPECT_EQ(manager.LoadSoundByName("sounds/beep"), 255);
    // Only ids 2 and 255 count, as the two failed loads left nothing behind.
    EXPECT_EQ(manager.GetNumSounds(), 2);
    manager.ReleaseSounds();
    EXPECT_EQ(manager.GetNumSounds(), 0);
}

} // namespace
