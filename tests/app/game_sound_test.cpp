// The game's sound on its real start-up and level-change paths, headless: the interface sounds
// loaded into the game's sound-effect system, the level music cross-fading between its two
// slots as the null sink records it, looping sounds released on a level change, and a run
// without any sound device.

#include "framework/sound/ds_sound_instance.h"
#include "framework/sound/ds_sound_manager.h"
#include "platform/audio_mixer.h"
#include "tests/app/tb_app_fixture.h"

#include "game/sound/music_player.h"
#include "game/sound/sound_setup.h"
#include "media/bass_sound_system.h"
#include "media/tb_ds_sound_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::TbAppTest;

using platform::AudioRecord;

// The null sink's record of one kind, in order.
std::vector<AudioRecord> recordsOf(const platform::AudioMixer& mixer, AudioRecord::Kind kind) {
    std::vector<AudioRecord> out;
    for (const AudioRecord& record : mixer.Records())
        if (record.kind == kind) out.push_back(record);
    return out;
}

// The stream the sink loaded under a label, or -1.
int streamOf(const platform::AudioMixer& mixer, const std::string& label) {
    int stream = -1;
    for (const AudioRecord& record : recordsOf(mixer, AudioRecord::Kind::StreamLoad))
        if (record.name.find(label) != std::string::npos) stream = record.target;
    return stream;
}

class GameSound : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        writeFile(
            "levels.xml",
            R"(<Level name="Level One" type="TestBoard" music="music/level_a.ogg" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" music="music/level_b.ogg" />
<Level name="Main Menu" type="MainMenu" music="music/menu_theme.mod" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
    }
};

// The real manager, music interface and music system over the null sink: what reaches the sink
// is what a sound card would have played.
TEST_F(GameSound, ALevelChangeCrossFadesTheMusicAndReleasesLoopingSounds) {
    TbApp app("-nologo", mWiring);
    app.Init();
    auto* manager = dynamic_cast<Kit::DSoundManager*>(app.mSoundManager.get());
    ASSERT_NE(manager, nullptr);
    auto* sfx = dynamic_cast<tb::TbDSoundSoundSystem*>(app.sfxSystem.get());
    ASSERT_NE(sfx, nullptr);
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    platform::AudioMixer* mixer = manager->Mixer();
    ASSERT_NE(mixer, nullptr);

    // The start-up sounds are the game's system's, loaded from their files, and play.
    for (const InterfaceSound& sound : tbInterfaceSounds()) {
        SCOPED_TRACE(sound.id);
        ASSERT_TRUE(sfx->hasSound(sound.id));
        EXPECT_NE(manager->GetDataLength(sfx->getManagerSoundId(sound.id)), 0u);
    }
    EXPECT_GE(recordsOf(*mixer, AudioRecord::Kind::SoundLoad).size(), tbInterfaceSounds().size());
    // The menu's track (a module) plays in "bg_music2", so the first level's goes to
    // "bg_music1".
    EXPECT_NE(streamOf(*mixer, "menu_theme.mod"), -1);
    mixer->ClearRecords();
    app.sfxSystem->play("buttonclick");
    EXPECT_EQ(recordsOf(*mixer, AudioRecord::Kind::VoicePlay).size(), 1u);
    EXPECT_TRUE(app.sfxSystem->isPlaying("buttonclick"));

    app.goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(app, "Level One"));
    stepUpdates(app, 260);
    const int first = streamOf(*mixer, "level_a.ogg");
    ASSERT_NE(first, -1);

    // A looping sound held by the framework itself (released only when told to) on the first
    // level, taken after channels of the game's system have ended: the manager sweeps them and
    // tells the system, whose lock the loading thread may hold while it waits for the manager's.
    Kit::SoundInstance* held = manager->GetSoundInstance(sfx->getManagerSoundId("popup"));
    ASSERT_NE(held, nullptr);
    held->Play(true, false);
    mixer->ClearRecords();

    // The change: the old track fades out over 1 s while the new one rises from 0.5 to 1.0
    // over 2.5 s, one volume step per update.
    app.goToLevel("Level Two", 0);
    for (int i = 0; i < 6000 && streamOf(*mixer, "level_b.ogg") == -1; ++i) {
        // The journal covers the load until its close button is pressed.
        (void)closeWaitingJournal(app);
        tbapp_test::stepGame(app, i);
    }
    stepUpdates(app, 300);
    const int second = streamOf(*mixer, "level_b.ogg");
    ASSERT_NE(second, -1);
    std::vector<std::int64_t> oldTrack, newTrack;
    for (const AudioRecord& record : recordsOf(*mixer, AudioRecord::Kind::StreamVolume)) {
        if (record.target == first) oldTrack.push_back(record.value);
        if (record.target == second) newTrack.push_back(record.value);
    }
    // One volume record an update: 1 s of fade-out is about 100 steps down to 0, 2.5 s of
    // fade-in about 250 steps from 50 to 100.
    const auto firstIndexOf = [](const std::vector<std::int64_t>& values, std::int64_t value) {
        return static_cast<long>(std::find(values.begin(), values.end(), value) - values.begin());
    };
    ASSERT_FALSE(oldTrack.empty());
    ASSERT_FALSE(newTrack.empty());
    EXPECT_EQ(oldTrack.front(), 99);
    EXPECT_NEAR(firstIndexOf(oldTrack, 0), 99, 2);
    EXPECT_EQ(oldTrack.back(), 0);
    EXPECT_EQ(newTrack.front(), 50);
    EXPECT_NEAR(firstIndexOf(newTrack, 100), 250, 3);
    EXPECT_EQ(newTrack.back(), 100);
    for (std::size_t i = 1; i < oldTrack.size(); ++i)
        EXPECT_LE(oldTrack[i], oldTrack[i - 1]);
    for (std::size_t i = 1; i < newTrack.size(); ++i)
        EXPECT_GE(newTrack[i], newTrack[i - 1]);
    EXPECT_FALSE(recordsOf(*mixer, AudioRecord::Kind::StreamStop).empty()); // the old track stopped
    auto* music = dynamic_cast<BassSoundSystem*>(&app.musicPlayer->getMusicSystem());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(app.musicPlayer->getCurrentTrack(), "music/level_b.ogg");

    // The level change released the looping instance the framework held: its voice stopped.
    EXPECT_FALSE(recordsOf(*mixer, AudioRecord::Kind::VoiceStop).empty());
    for (int channel = 0; channel < 32; ++channel) {
        if (Kit::DSoundInstance* instance = manager->GetChannel(channel)) {
            EXPECT_NE(instance, held);
        }
    }
}

TEST_F(GameSound, WithoutASoundDeviceTheGameRunsSilently) {
    mWiring.createMusicSystem = nullptr; // the wiring's own music system, over the silent interface
    quendal::fillAppWiring(mWiring);
    TbApp app("-nologo", mWiring);
    app.mNoSound = true;
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    ASSERT_NE(app.mSoundManager, nullptr);
    EXPECT_EQ(dynamic_cast<Kit::DSoundManager&>(*app.mSoundManager).Mixer(), nullptr);
    ASSERT_NE(dynamic_cast<tb::TbDSoundSoundSystem*>(app.sfxSystem.get()), nullptr);
    EXPECT_TRUE(app.sfxSystem->hasSound("buttonclick"));
    app.sfxSystem->setLooping("phoneRing", true);
    app.sfxSystem->play("phoneRing");
    EXPECT_FALSE(app.sfxSystem->isPlaying("phoneRing"));
    app.goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(app, "Level One"));
    app.goToLevel("Level Two", 0);
    ASSERT_TRUE(stepUntilShown(app, "Level Two"));
    EXPECT_NE(dynamic_cast<BassSoundSystem*>(&app.musicPlayer->getMusicSystem()), nullptr);
    EXPECT_EQ(app.musicPlayer->getCurrentTrack(), "music/level_b.ogg");
}

} // namespace
