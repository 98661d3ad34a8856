// The game's own sound data, read through the sound systems: the ambient set of every test
// level and of the workshop's close-ups, the door's parameter file, the dialog voice's group, and the headers
// of the uncompressed effects, the level tracks and the tracker module.

#include "game/sound/recording_sound_system.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "media/ambient_sounds.h"
#include "media/tb_ds_sound_system.h"
#include "tests/media/sound_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The trailing slash lets the relative paths found in the XML files be appended as they stand.
const std::string kData = std::string(PROJECT_DATA_DIR) + "/";

// A file that can't be opened gives an empty vector, not an error, so callers assert a minimum
// size before they index the bytes.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, most significant first; the caller makes sure that at + 3 is inside the
// vector. The bytes are widened to 32 unsigned bits before the shift, so a first byte of 0x80 or
// more can't run into the sign bit of an int. Bytes 00 00 1F 40 give 8000.
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

TEST(MediaSampleData, EveryTestLevelHasItsAmbientSetAndMusic) {
    const XmlDocument globals(kData + "globals.xml");
    const XmlNode ambients = globals.child("Ambients");
    RecordingSoundSystem sounds;
    Ambients::AmbientsHolder holder;
    holder.setup(&sounds, kData + ambients.getString("environmentals"),
                 kData + ambients.getString("ambients"));
    const XmlDocument levels(kData + "levels.xml");
    int withMusic = 0;
    for (XmlNode level = levels.child("Level"); level.isValid(); level.next()) {
        const std::string music = level.getString("music");
        // A level may go without music, but a track that is named has to exist. This comes before
        // the path filter below, so it also covers levels that have no ambient set to check.
        if (!music.empty()) {
            ++withMusic;
            EXPECT_TRUE(std::filesystem::is_regular_file(kData + music)) << music;
        }
        const std::string file = level.getString("xml_cfg_path");
        // With start position 0, rfind can match at the beginning alone, which makes this a prefix
        // test.
        if (file.rfind("levels/", 0) != 0) continue;
        // The ambient set is named after the level file: levels/demo_b.xml gives demo_b.
        const std::string name = std::filesystem::path(file).stem().string();
        SCOPED_TRACE(name);
        // Zero means the set was loaded. The assertion ends the test on a failure, before the
        // result of find is dereferenced.
        ASSERT_EQ(holder.loadAmbient(name), 0);
        const Ambients::AmbientSounds* set = holder.find(name);
        // Asserted because the next lines index both entries. The order counts: first the looping
        // sound with a fade, then the one-shot with its delay and pause.
        ASSERT_EQ(set->getSounds().size(), 2u);
        EXPECT_TRUE(set->getSounds()[0]->isLooping());
        EXPECT_FALSE(set->getSounds()[0]->fade.empty());
        EXPECT_FALSE(set->getSounds()[1]->isLooping());
        EXPECT_FALSE(set->getSounds()[1]->delay.empty());
        EXPECT_FALSE(set->getSounds()[1]->pause.empty());
        for (const auto& sound : set->getSounds())
            EXPECT_TRUE(std::filesystem::is_regular_file(sounds.pathOf(sound->id))) << sound->id;
    }
    // The exact count makes the test fail if the level list comes out empty, when the loop would
    // have checked nothing.
    EXPECT_EQ(withMusic, 4);
}

// The workshop's close-ups switch to sets of their own: each loads, its sounds are there, and
// none shares a sound with the workshop's set (switching sets pauses the old set's sounds).
TEST(MediaSampleData, TheWorkshopCloseUpsHaveSetsOfTheirOwn) {
    const XmlDocument globals(kData + "globals.xml");
    const XmlNode ambients = globals.child("Ambients");
    RecordingSoundSystem sounds;
    Ambients::AmbientsHolder holder;
    holder.setup(&sounds, kData + ambients.getString("environmentals"),
                 kData + ambients.getString("ambients"));
    // The workshop's set is loaded first and its ids copied, so that each close-up's sounds can be
    // compared with them.
    ASSERT_EQ(holder.loadAmbient("demo_b"), 0);
    std::vector<std::string> workshop;
    for (const auto& sound : holder.find("demo_b")->getSounds())
        workshop.push_back(sound->id);

    const XmlDocument meta(kData + "levels/demo_b_meta.xml");
    int closeUps = 0;
    for (XmlNode sublocation = meta.child("SubLocation"); sublocation.isValid(); sublocation.next()) {
        const std::string name = sublocation.getString("ambientsId");
        // A sublocation without an ambientsId has no set of its own and isn't counted.
        if (name.empty()) continue;
        SCOPED_TRACE(name);
        ++closeUps;
        ASSERT_EQ(holder.loadAmbient(name), 0);
        const Ambients::AmbientSounds* set = holder.find(name);
        // An empty set would pass the loop below without a single check.
        ASSERT_FALSE(set->getSounds().empty());
        for (const auto& sound : set->getSounds()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(sounds.pathOf(sound->id))) << sound->id;
            EXPECT_EQ(std::find(workshop.begin(), workshop.end(), sound->id), workshop.end()) << sound->id;
        }
    }
    // Guards against a loop that found no close-ups and so proved nothing.
    EXPECT_EQ(closeUps, 2);
}

TEST(MediaSampleData, TheOrchardSetPlaysThroughTheGamesSystem) {
    const XmlDocument globals(kData + "globals.xml");
    const XmlNode ambients = globals.child("Ambients");
    media_test::RecordingManager manager;
    tb::TbDSoundSoundSystem system(nullptr, &manager);
    Ambients::AmbientsHolder holder;
    holder.setup(&system, kData + ambients.getString("environmentals"),
                 kData + ambients.getString("ambients"));
    ASSERT_EQ(holder.loadAmbient("tollamberine_01_fruits"), 0);
    holder.activate("tollamberine_01_fruits");
    const std::string wind = kData + "ambients/wind";
    const std::string bird = kData + "ambients/bird";
    // Sounds join the group under their full path without an extension. Comparing vectors fixes
    // their order as well as their names.
    EXPECT_EQ(system.findGroup("amb")->members, (std::vector<std::string>{wind, bird}));

    holder.update(0.01f);
    ASSERT_EQ(manager.instances.size(), 1u); // the wind at once; the bird after its delay
    // The reference stays good while further instances are added: the manager holds them by
    // unique_ptr, so a growing vector moves the pointers and not the instances.
    media_test::RecordingInstance& windInstance = *manager.instances.front();
    EXPECT_TRUE(windInstance.looping);
    EXPECT_DOUBLE_EQ(windInstance.GetVolume(), 0.0); // fading in over 2 s to 0.4..0.6
    // These 100 ticks of 0.01 s make about 1 s, half of the 2 s fade. Half of a target between 0.4
    // and 0.6 is 0.2 to 0.3, and the bounds below add 0.05 on either side.
    for (int tick = 0; tick < 100; ++tick) {
        holder.update(0.01f);
        system.update(0.01f);
    }
    EXPECT_GT(windInstance.GetVolume(), 0.15);
    EXPECT_LT(windInstance.GetVolume(), 0.35);
    // Another 3 s bring the total to about 4 s, past the end of the fade and past the latest start
    // of the bird.
    for (int tick = 0; tick < 300; ++tick) {
        holder.update(0.01f);
        system.update(0.01f);
    }
    EXPECT_GE(windInstance.GetVolume(), 0.4 - 1e-5);
    EXPECT_LE(windInstance.GetVolume(), 0.6 + 0.01);
    EXPECT_TRUE(windInstance.IsPlaying());
    ASSERT_GE(manager.instances.size(), 2u); // the bird within its first 3 s
    EXPECT_FALSE(manager.instances[1]->looping);
}

TEST(MediaSampleData, DoorParametersAndTheDialogVoice) {
    media_test::RecordingManager manager;
    tb::TbDSoundSoundSystem system(nullptr, &manager);
    ASSERT_TRUE(system.loadSound(kData + "sounds/door.ogg", "door", ""));
    DSoundSoundSystem::SoundParams params;
    // Asserted so that the fields below are compared only after getParams has reported success.
    ASSERT_TRUE(system.getParams("door", params));
    EXPECT_FALSE(params.looping);
    EXPECT_FLOAT_EQ(params.baseVolume, 0.8f);
    EXPECT_FLOAT_EQ(params.duckAmount, 0.3f);
    EXPECT_FLOAT_EQ(params.duckSeconds, 1.5f);
    // The group argument is empty; the part after the question mark is what puts the voice into
    // dlg.
    ASSERT_TRUE(system.loadSound(kData + "sounds/voice_hello.ogg?dlg", "voice_hello", ""));
    ASSERT_NE(system.findGroup("dlg"), nullptr);
    EXPECT_EQ(system.findGroup("dlg")->members, std::vector<std::string>{"voice_hello"});
    // The recording manager accepts a name without opening anything, so the file on disk needs a
    // check of its own, by its path without the group suffix.
    EXPECT_TRUE(std::filesystem::is_regular_file(kData + "sounds/voice_hello.ogg"));
}

TEST(MediaSampleData, UncompressedEffectsAndTheModuleHaveTheirHeaders) {
    const auto wav = readFile(kData + "sounds/chime.wav");
    // The 44 bytes of a plain WAV header cover all the offsets read below.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size and are skipped; the form type and the first chunk's name
    // then follow each other directly.
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    // WAV fields are little-endian, so this and the next check read the low byte of a 16-bit
    // field.
    EXPECT_EQ(wav[20], 1);  // PCM
    EXPECT_EQ(wav[34], 16); // bits

    const auto au = readFile(kData + "sounds/knock.au");
    ASSERT_GE(au.size(), 24u);
    EXPECT_EQ(std::string(au.begin(), au.begin() + 4), ".snd");
    EXPECT_EQ(be32(au, 4), 24u);            // data offset
    // The header takes 24 bytes, so a file of 8024 bytes has to declare 8000 bytes of data.
    EXPECT_EQ(be32(au, 8) + 24, au.size()); // data size: the rest of the file
    EXPECT_EQ(be32(au, 12), 1u);            // 8-bit mu-law
    EXPECT_EQ(be32(au, 16), 8000u);

    const auto mod = readFile(kData + "music/menu_theme.mod");
    // A 31-sample module has 20 bytes of title, 31 headers of 30 bytes, the song length, one more
    // byte, 128 order entries and the 4-byte mark: 20 + 930 + 1 + 1 + 128 + 4 = 1084.
    ASSERT_GE(mod.size(), 1084u);
    EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");
    const unsigned orders = mod[950];
    unsigned patterns = 0;
    // The format stores no pattern count, so it is the highest number in the order table plus one.
    // Orders 0, 1, 0, 2 mean 3 patterns. The whole table is scanned, not just the entries that the
    // song length covers.
    for (unsigned i = 0; i < 128; ++i)
        patterns = std::max<unsigned>(patterns, mod[952 + i] + 1u);
    EXPECT_EQ(orders, 4u);
    std::size_t sampleBytes = 0;
    // Each sample header gives its length at offset 22 as a big-endian count of 16-bit words,
    // hence the doubling: bytes 01 00 are 256 words, or 512 bytes.
    for (int s = 0; s < 31; ++s)
        sampleBytes += 2u * ((mod[20 + 30 * s + 22] << 8) | mod[20 + 30 * s + 23]);
    // A pattern is 64 rows of 4 channels at 4 bytes, 1024 in all. The exact sum catches a cut-off
    // file as well as stray bytes at its end.
    EXPECT_EQ(mod.size(), 1084u + patterns * 1024u + sampleBytes);

    // Just the Ogg page mark is compared; nothing is decoded.
    for (const char* track :
         {"music/level_a.ogg", "music/level_b.ogg", "music/final_song.ogg", "ambients/wind.ogg"}) {
        const auto ogg = readFile(kData + track);
        ASSERT_GE(ogg.size(), 4u) << track;
        EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS") << track;
    }
}

} // namespace
