// The music system over a recording music interface: song numbers, looping, fades, ducks, and
// the background-music player's cross-fade between its two slots.

#include "game/sound/music_player.h"
#include "media/bass_sound_system.h"
#include "tests/base/data_log_capture.h"
#include "tests/media/sound_doubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using media_test::RecordingMusic;

class BassSoundSystemTest : public ::testing::Test {
protected:
    RecordingMusic interface;
    BassSoundSystem music{&interface};
};

TEST_F(BassSoundSystemTest, SongNumbersAreNeverReused) {
    EXPECT_TRUE(music.loadTrack("music/one.ogg", "a", ""));
    EXPECT_TRUE(music.loadSound("music/two.ogg", "b", "ignored"));
    EXPECT_TRUE(music.loadTrack("music/other.ogg", "a", "")); // has a number: true at once
    EXPECT_EQ(music.getSongNumber("a"), 1);
    EXPECT_EQ(music.getSongNumber("b"), 2);
    music.unloadSound("a");
    EXPECT_FALSE(music.hasSound("a"));
    EXPECT_TRUE(music.loadTrack("music/one.ogg", "a", ""));
    EXPECT_EQ(music.getSongNumber("a"), 3);

    // A file the interface refuses still gets its number, and one log line; later calls reach
    // the interface.
    data_test::DataLogCapture log;
    EXPECT_FALSE(music.loadTrack("music/missing.ogg", "gone", ""));
    EXPECT_TRUE(log.OneLineWith({"music \"music/missing.ogg\" not loaded"}))
        << testing::PrintToString(log.Lines());
    EXPECT_EQ(music.getSongNumber("gone"), 4);
    interface.takeCalls();
    music.play("gone");
    EXPECT_EQ(interface.takeCalls(), (Calls{"PlaySong 4 0 1", "SetSongVolume 4 1"}));
    EXPECT_FALSE(music.isTrackPlaying("gone"));

    // Ids without a number do nothing, except that their looping flag is kept.
    music.play("none");
    music.stop("none");
    music.setVolume("none", 0.5f);
    music.fadeIn("none", 0.1f);
    music.fadeOut("none", 0.1f);
    music.unloadSound("none");
    EXPECT_EQ(interface.takeCalls(), Calls{});
    EXPECT_FALSE(music.isTrackPlaying("none"));
}

TEST_F(BassSoundSystemTest, NoLoopFollowsTheLoopingFlag) {
    ASSERT_TRUE(music.loadTrack("music/one.ogg", "a", ""));
    music.setLooping("a", true);
    music.setVolume("a", 0.7f);
    interface.takeCalls();
    music.play("a");
    EXPECT_EQ(interface.takeCalls(), (Calls{"PlaySong 1 0 0", "SetSongVolume 1 0.7"}));
    EXPECT_TRUE(music.isTrackPlaying("a"));
    music.setLooping("a", false);
    music.play("a");
    EXPECT_EQ(interface.takeCalls(), (Calls{"PlaySong 1 0 1", "SetSongVolume 1 0.7"}));
    music.fadeIn("a", 0.002f);
    music.fadeOut("a", 0.01f);
    music.stop("a");
    EXPECT_EQ(interface.takeCalls(),
              (Calls{"FadeInSong 1 -1 0.002 0", "FadeOutSong 1 1 0.01", "StopSong 1"}));
}

TEST_F(BassSoundSystemTest, OverlappingDucksEndWhenTheLastEndTimeIsReached) {
    music.setMasterVolume(0.9f);
    interface.musicVolumes.clear();
    music.duckMusic(0.5f, 2.0f);
    EXPECT_NEAR(interface.musicVolumes.back(), 0.45, 1e-6);
    for (int tick = 0; tick < 100; ++tick)
        music.update(0.01f);
    music.duckMusic(0.2f, 0.5f); // replaces the end time: 1.5 s after the first began
    EXPECT_NEAR(interface.musicVolumes.back(), 0.8 * 0.9, 1e-6);
    for (int tick = 0; tick < 48; ++tick)
        music.update(0.01f);
    EXPECT_TRUE(music.isDucking());
    EXPECT_EQ(interface.musicVolumes.size(), 2u);
    for (int tick = 0; tick < 4; ++tick)
        music.update(0.01f);
    EXPECT_FALSE(music.isDucking());
    EXPECT_EQ(interface.musicVolumes.size(), 3u);
    EXPECT_NEAR(interface.musicVolumes.back(), 0.9, 1e-6);
    for (int tick = 0; tick < 300; ++tick)
        music.update(0.01f);
    EXPECT_EQ(interface.musicVolumes.size(), 3u); // the 2 s of the first duck are forgotten
}

TEST_F(BassSoundSystemTest, MasterVolumeDuringADuckAppliesAtOnceAndIsRestored) {
    music.duckMusic(0.4f, 1.0f);
    EXPECT_NEAR(interface.musicVolumes.back(), 0.6, 1e-6);
    music.setMasterVolume(0.5f);
    EXPECT_NEAR(interface.musicVolumes.back(), 0.5, 1e-6);
    EXPECT_TRUE(music.isDucking());
    for (int tick = 0; tick < 102; ++tick)
        music.update(0.01f);
    EXPECT_NEAR(interface.musicVolumes.back(), 0.5, 1e-6);
    EXPECT_FALSE(music.isDucking());
}

class MusicPlayerOverBassTest : public ::testing::Test {
protected:
    MusicPlayerOverBassTest() {
        auto system = std::make_unique<BassSoundSystem>(&interface);
        music = system.get();
        player = std::make_unique<MusicPlayer>(std::move(system));
    }
    RecordingMusic interface;
    BassSoundSystem* music;
    std::unique_ptr<MusicPlayer> player;
};

// A level without music (the final movie's, whose credits give the level's music back when they
// close) asks for the empty track: the slot falls silent with nothing opened and nothing logged.
TEST_F(MusicPlayerOverBassTest, TheEmptyTrackIsSilenceWithoutALogLine) {
    player->playLevelMusic("music/a.ogg");
    interface.takeCalls();
    data_test::DataLogCapture log;
    player->playLevelMusic("");
    EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    const Calls calls = interface.takeCalls();
    EXPECT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "UnloadSong 1");
    for (const std::string& call : calls)
        EXPECT_EQ(call.rfind("LoadSong", 0), std::string::npos) << call;
    EXPECT_EQ(player->getCurrentTrack(), "");
    EXPECT_FALSE(music->isTrackPlaying(MusicPlayer::kSlot1));
}

TEST_F(MusicPlayerOverBassTest, ALevelChangeCrossFadesTheTwoSlots) {
    EXPECT_EQ(player->getMusicController(), static_cast<MusicController*>(music));
    player->playLevelMusic("music/a.ogg");
    EXPECT_EQ(interface.takeCalls(),
              (Calls{"LoadSong 1 music/a.ogg", "SetSongVolume 1 0.5", "FadeInSong 1 -1 0.002 0"}));
    for (int tick = 0; tick < 250; ++tick)
        interface.UpdateMusic();
    EXPECT_NEAR(interface.song(1)->volume, 1.0, 1e-9);

    // The same track twice is left untouched.
    player->stopLevelMusic("music/a.ogg");
    player->playLevelMusic("music/a.ogg");
    EXPECT_EQ(interface.takeCalls(), Calls{});

    // Stop with an empty track (shutdown, or a level without music), then a new track.
    player->stopLevelMusic("");
    player->playLevelMusic("music/b.ogg");
    EXPECT_EQ(interface.takeCalls(), (Calls{"FadeOutSong 1 1 0.01", "LoadSong 2 music/b.ogg",
                                            "SetSongVolume 2 0.5", "FadeInSong 2 -1 0.002 0"}));
    EXPECT_EQ(music->getSongNumber(MusicPlayer::kSlot2), 2);
    std::vector<double> oldVolumes, newVolumes;
    for (int tick = 0; tick < 260; ++tick) {
        interface.UpdateMusic();
        oldVolumes.push_back(interface.song(1)->volume);
        newVolumes.push_back(interface.song(2)->volume);
    }
    EXPECT_NEAR(oldVolumes[49], 0.5, 1e-6);
    EXPECT_NEAR(oldVolumes[99], 0.0, 1e-6);
    EXPECT_EQ(oldVolumes[100], 0.0);
    EXPECT_FALSE(interface.song(1)->playing); // stopped at silence
    EXPECT_NEAR(newVolumes[124], 0.75, 1e-6);
    EXPECT_NEAR(newVolumes[249], 1.0, 1e-6);
    EXPECT_EQ(newVolumes[259], 1.0);
    EXPECT_TRUE(interface.song(2)->playing);

    // The next change unloads what the slot still holds and gives the track a new number.
    player->stopLevelMusic("music/c.ogg");
    player->playLevelMusic("music/c.ogg");
    EXPECT_EQ(interface.takeCalls(), (Calls{"FadeOutSong 2 1 0.01", "UnloadSong 1", "LoadSong 3 music/c.ogg",
                                            "SetSongVolume 3 0.5", "FadeInSong 3 -1 0.002 0"}));
}

} // namespace
