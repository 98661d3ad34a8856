// The background-music player over a recording music system: level tracks alternating
// between two slots, and story music that nests.

#include "game/sound/music_player.h"
#include "game/sound/recording_sound_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class MusicPlayerTest : public ::testing::Test {
protected:
    MusicPlayerTest() {
        auto system = std::make_unique<RecordingSoundSystem>();
        music = system.get();
        player = std::make_unique<MusicPlayer>(std::move(system));
    }
    Calls take() { return music->takeCalls(); }

    RecordingSoundSystem* music;
    std::unique_ptr<MusicPlayer> player;
};

TEST_F(MusicPlayerTest, StoryMusicNests) {
    player->loadStoryMusic("music/story.ogg");
    EXPECT_EQ(take(),
              (Calls{"loadTrack music/story.ogg story ", "setLooping story 1", "setVolume story 0.5"}));

    player->beginStoryMusic();
    EXPECT_EQ(take(), (Calls{"fadeOut bg_music1 0.006", "fadeIn story 0.006"}));
    player->beginStoryMusic(); // a dialog inside a dialog: the story music goes on
    player->endStoryMusic();
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(player->getStoryDepth(), 1);
    player->endStoryMusic(); // the outer dialog ends: back to the level track
    EXPECT_EQ(take(), (Calls{"fadeOut story 0.006", "fadeIn bg_music1 0.006"}));
    EXPECT_EQ(player->getStoryDepth(), 0);

    player->endStoryMusic(); // an end without a begin stays at 0 and fades to the level track
    EXPECT_EQ(player->getStoryDepth(), 0);
    EXPECT_EQ(take(), (Calls{"fadeOut story 0.006", "fadeIn bg_music1 0.006"}));
    player->beginStoryMusic();
    EXPECT_EQ(player->getStoryDepth(), 1);
}

TEST_F(MusicPlayerTest, WithoutAStoryTrackNothingChanges) {
    player->beginStoryMusic();
    player->beginStoryMusic();
    player->endStoryMusic();
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(player->getStoryDepth(), 0);
}

TEST_F(MusicPlayerTest, LevelTracksAlternateSlots) {
    player->playLevelMusic("music/one.ogg");
    EXPECT_EQ(take(), (Calls{"unloadSound bg_music1", "loadTrack music/one.ogg bg_music1 ",
                             "setLooping bg_music1 1", "setVolume bg_music1 0.5", "fadeIn bg_music1 0.002"}));
    // The next level has the same music: it goes on without a restart.
    player->stopLevelMusic("music/one.ogg");
    player->playLevelMusic("music/one.ogg");
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(player->getCurrentTrack(), "music/one.ogg");

    player->stopLevelMusic("");
    player->playLevelMusic("music/two.ogg");
    EXPECT_EQ(take(),
              (Calls{"fadeOut bg_music1 0.01", "unloadSound bg_music2", "loadTrack music/two.ogg bg_music2 ",
                     "setLooping bg_music2 1", "setVolume bg_music2 0.5", "fadeIn bg_music2 0.002"}));
    EXPECT_EQ(player->getActiveSlot(), "bg_music2");
    player->stopLevelMusic("music/three.ogg");
    EXPECT_EQ(take(), (Calls{"fadeOut bg_music2 0.01"}));
    EXPECT_EQ(player->getActiveSlot(), "bg_music1");
    EXPECT_EQ(player->getCurrentTrack(), "");
}

TEST_F(MusicPlayerTest, ALevelTrackWaitsForTheEndOfStoryMusic) {
    player->loadStoryMusic("music/story.ogg");
    player->beginStoryMusic();
    (void)take();
    player->playLevelMusic("music/one.ogg");
    EXPECT_EQ(take(), (Calls{"unloadSound bg_music1", "loadTrack music/one.ogg bg_music1 ",
                             "setLooping bg_music1 1", "setVolume bg_music1 0.5"}));
    player->endStoryMusic();
    EXPECT_EQ(take(), (Calls{"fadeOut story 0.006", "fadeIn bg_music1 0.006"}));
}

TEST_F(MusicPlayerTest, VolumeUpdateAndController) {
    player->setMasterVolume(0.0f);
    player->setMasterVolume(0.8f);
    player->update(0.01f);
    EXPECT_FLOAT_EQ(music->masterVolume(), 0.8f);
    EXPECT_EQ(music->updateCount(), 1);
    EXPECT_EQ(player->getMusicController(), static_cast<MusicController*>(music));

    MusicPlayer silent(nullptr); // no music system: a silent one
    EXPECT_EQ(silent.getMusicController(), nullptr);
    silent.beginStoryMusic(); // the silent system claims every id, "story" included
    EXPECT_EQ(silent.getStoryDepth(), 1);
}

} // namespace
