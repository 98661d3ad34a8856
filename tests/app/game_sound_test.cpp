// The game's sound on its real start-up and level-change paths, headless: the interface sounds
// loaded into the game's sound-effect system, the level music cross-fading between its two
// slots as the music interface is asked (volumes per update), looping sounds released on a
// level change, and a run without any sound device.

#include "tests/app/tb_app_fixture.h"
#include "tests/media/sound_doubles.h"

#include "game/sound/music_player.h"
#include "game/sound/sound_setup.h"
#include "media/bass_sound_system.h"
#include "media/tb_ds_sound_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::TbAppTest;

// An instance that plays until it is stopped or released, in the manager's own channels.
class PlayingInstance final : public Kit::SoundInstance {
public:
    PlayingInstance(double baseVolume, int basePan, int soundId, std::vector<int>& releases)
        : SoundInstance(baseVolume, basePan), mSoundId(soundId), mReleases(releases) {}
    bool Play(bool looping, bool releaseWhenDone) override {
        mLooping = looping;
        mReleaseWhenDone = releaseWhenDone;
        mPlaying = true;
        return true;
    }
    void Release() override {
        mReleases.push_back(mSoundId);
        mPlaying = false;
        mReleased = true;
    }
    bool IsReleased() override { return mReleased || IsFinished(); }

private:
    int mSoundId;
    std::vector<int>& mReleases;
    bool mReleased = false;
};

// The framework's manager whose instances play until released; it keeps the sound of every
// instance made and of every one released.
class PlayingManager final : public Kit::DSoundManager {
public:
    PlayingManager() : DSoundManager(platform::WindowHandle::None, false) {}
    struct Play {
        int soundId;
        const Kit::SoundInstance* instance;
    };
    std::vector<Play> made;
    std::vector<int> released;

protected:
    std::unique_ptr<Kit::SoundInstance> NewInstance(int soundId, double baseVolume, int basePan) override {
        auto instance = std::make_unique<PlayingInstance>(baseVolume, basePan, soundId, released);
        made.push_back({soundId, instance.get()});
        return instance;
    }
};

class GameSound : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" music="music/level_a.ogg" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" music="music/level_b.ogg" />
<Level name="Main Menu" type="MainMenu" music="music/menu_theme.mod" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
        // The music interface the application drives is a recording one: the music system is
        // made over it, and the application's per-tick update and volumes reach it.
        mWiring.createMusicSystem = [this] {
            auto music = std::make_unique<media_test::RecordingMusic>();
            mMusic = music.get();
            Kit::gAppBase->mMusicInterface = std::move(music);
            return std::unique_ptr<AbstractSoundSystem>(new BassSoundSystem(mMusic));
        };
    }

    media_test::RecordingMusic* mMusic = nullptr;
};

TEST_F(GameSound, ALevelChangeCrossFadesTheMusicAndReleasesLoopingSounds) {
    TbApp app("-nologo", mWiring);
    auto manager = std::make_unique<PlayingManager>();
    PlayingManager* sounds = manager.get();
    app.mSoundManager = std::move(manager);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    ASSERT_NE(mMusic, nullptr);

    // The start-up sounds are the game's system's, loaded from their files, and play.
    auto* sfx = dynamic_cast<tb::TbDSoundSoundSystem*>(app.sfxSystem.get());
    ASSERT_NE(sfx, nullptr);
    for (const InterfaceSound& sound : tbInterfaceSounds()) {
        SCOPED_TRACE(sound.id);
        ASSERT_TRUE(sfx->hasSound(sound.id));
        const std::string path = sound.path;
        EXPECT_EQ(sounds->GetSoundFileName(sfx->getManagerSoundId(sound.id)), path);
    }
    app.sfxSystem->play("buttonclick");
    ASSERT_FALSE(sounds->made.empty());
    EXPECT_EQ(sounds->made.back().soundId, sfx->getManagerSoundId("buttonclick"));
    EXPECT_TRUE(app.sfxSystem->isPlaying("buttonclick"));

    // The menu's track (a module) plays in "bg_music2", so the first level's goes to
    // "bg_music1".
    ASSERT_NE(mMusic->song(1), nullptr);
    EXPECT_EQ(mMusic->song(1)->file, "music/menu_theme.mod");
    app.goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(app, "Level One"));
    ASSERT_NE(mMusic->song(2), nullptr);
    EXPECT_EQ(mMusic->song(2)->file, "music/level_a.ogg");
    stepUpdates(app, 260);
    EXPECT_NEAR(mMusic->song(2)->volume, 1.0, 1e-6);
    EXPECT_FALSE(mMusic->song(1)->playing);  // the menu's track faded out and stopped

    // Looping sounds started on the first level: one through the effect system (released
    // when done), one held by the framework (released only when told to).
    app.sfxSystem->setLooping("phoneRing", true);
    app.sfxSystem->play("phoneRing");
    ASSERT_TRUE(app.sfxSystem->isPlaying("phoneRing"));
    const int heldId = sfx->getManagerSoundId("popup");
    Kit::SoundInstance* held = sounds->GetSoundInstance(heldId);
    ASSERT_NE(held, nullptr);
    held->Play(true, false);
    sounds->released.clear();

    // The change (which unloads the menu's track from the slot it reuses): the old track fades out over 1 s in "bg_music1" while the new one rises
    // from 0.5 to 1.0 over 2.5 s in "bg_music2". Volumes as the interface has them after each
    // update, from the update that started the new track.
    app.goToLevel("Level Two", 0);
    std::vector<double> oldTrack, newTrack;
    for (int i = 0; i < 6000 && newTrack.size() < 300; ++i) {
        tbapp_test::stepGame(app, i);
        if (const auto* song = mMusic->song(3)) {
            newTrack.push_back(song->volume);
            oldTrack.push_back(mMusic->song(2)->volume);
        }
    }
    ASSERT_EQ(newTrack.size(), 300u);
    auto* music = dynamic_cast<BassSoundSystem*>(&app.musicPlayer->getMusicSystem());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getSongNumber(MusicPlayer::kSlot1), 2);
    EXPECT_EQ(music->getSongNumber(MusicPlayer::kSlot2), 3);
    EXPECT_EQ(mMusic->song(3)->file, "music/level_b.ogg");
    // The first sample is taken after the update of the change: one step done.
    EXPECT_NEAR(oldTrack[0], 0.99, 1e-5);
    EXPECT_NEAR(oldTrack[49], 0.5, 1e-5);
    EXPECT_NEAR(oldTrack[98], 0.01, 1e-5);
    EXPECT_EQ(oldTrack[100], 0.0);
    EXPECT_FALSE(mMusic->song(2)->playing);
    EXPECT_NEAR(newTrack[0], 0.502, 1e-5);
    EXPECT_NEAR(newTrack[124], 0.75, 1e-5);
    EXPECT_NEAR(newTrack[248], 0.998, 1e-5);
    EXPECT_NEAR(newTrack[249], 1.0, 1e-5);
    EXPECT_EQ(newTrack[299], 1.0);
    EXPECT_TRUE(mMusic->song(3)->playing);
    for (std::size_t i = 1; i < newTrack.size(); ++i) EXPECT_GE(newTrack[i], newTrack[i - 1]);

    // The level switch stopped every effect (the effect system's looping sound is over and its
    // instance forgotten); showing the second level released the looping instance the
    // framework held.
    EXPECT_FALSE(app.sfxSystem->isPlaying("phoneRing"));
    EXPECT_EQ(sounds->released, std::vector<int>{heldId});
}

TEST_F(GameSound, WithoutASoundDeviceTheGameRunsSilently) {
    mWiring.createMusicSystem = nullptr;  // the wiring's own music system, over the silent interface
    quendal::fillAppWiring(mWiring);
    TbApp app("-nologo", mWiring);
    app.mNoSound = true;
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    ASSERT_NE(app.mSoundManager, nullptr);
    EXPECT_FALSE(app.mSoundManager->HasDevice());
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
