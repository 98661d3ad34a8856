// The game's sound-effect system over a recording manager: loading (groups from "?dlg",
// parameter files, reloads, failures), playing (overlap, ducks, the Warning and Debug lines),
// fades, the per-id count of the game's subclass and the instance bookkeeping.

#include "media/bass_sound_system.h"
#include "media/tb_ds_sound_system.h"
#include "tests/media/sound_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using media_test::CapturedLog;
using media_test::RecordingInstance;
using media_test::RecordingManager;
using media_test::RecordingMusic;

void writeSoundFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

class DSoundSoundSystemTest : public ::testing::Test {
protected:
    DSoundSoundSystemTest()
        : log("sfx_log.html"), music(&musicInterface),
          system(std::make_unique<tb::TbDSoundSoundSystem>(&music, &manager, log.logger())) {
        system->setUnloadAllowed(true);
    }

    RecordingInstance& lastInstance() { return *manager.instances.back(); }
    std::vector<std::string> membersOf(const std::string& group) {
        const SoundGroup* entry = system->findGroup(group);
        return entry != nullptr ? entry->members : std::vector<std::string>{};
    }

    CapturedLog log;
    RecordingManager manager;
    RecordingMusic musicInterface;
    BassSoundSystem music;
    std::unique_ptr<tb::TbDSoundSoundSystem> system;
};

TEST_F(DSoundSoundSystemTest, GroupComesFromTheArgumentThenTheQueryThenTheSystemName) {
    EXPECT_TRUE(system->loadSound("sounds/voice_1.ogg?dlg", "voice", ""));
    EXPECT_TRUE(system->loadSound("sounds/click.ogg", "click", ""));
    EXPECT_TRUE(system->loadSound("sounds/bird.ogg?dlg", "bird", "amb"));
    // A "?" at the end names nothing and stays in the path.
    EXPECT_TRUE(system->loadSound("sounds/odd.ogg?", "odd", ""));
    // The manager gets the path without the query and without its four-character extension.
    EXPECT_EQ(manager.loads,
              (std::vector<std::string>{"sounds/voice_1", "sounds/click", "sounds/bird", "sounds/odd."}));
    EXPECT_EQ(membersOf("dlg"), std::vector<std::string>{"voice"});
    EXPECT_EQ(membersOf("sfx"), (std::vector<std::string>{"click", "odd"}));
    EXPECT_EQ(membersOf("amb"), std::vector<std::string>{"bird"});
}

TEST_F(DSoundSoundSystemTest, ASecondLoadResetsTheIdWithoutReadingOrRegrouping) {
    ASSERT_TRUE(system->loadSound("sounds/click.ogg", "click", "ui"));
    system->setLooping("click", true);
    system->setVolume("click", 0.3f);
    system->play("click");
    RecordingInstance& playing = lastInstance();
    ASSERT_TRUE(playing.IsPlaying());

    EXPECT_TRUE(system->loadSound("sounds/other.ogg", "click", "sfx"));
    EXPECT_EQ(manager.loads.size(), 1u);
    EXPECT_FALSE(playing.IsPlaying());
    EXPECT_EQ(playing.stops, 1);
    EXPECT_FLOAT_EQ(system->getVolume("click"), 1.0f);
    system->play("click");
    EXPECT_FALSE(lastInstance().looping);
    EXPECT_EQ(membersOf("ui"), std::vector<std::string>{"click"});
    EXPECT_TRUE(membersOf("sfx").empty());
}

TEST_F(DSoundSoundSystemTest, ParameterFileLoopsSetsTheBaseVolumeAndDucksTheMusic) {
    writeSoundFile("sounds/door.ogg.xml", R"(<params lp="1" v="50" m="40" t="3"/>)");
    music.setMasterVolume(0.8f);
    ASSERT_TRUE(system->loadSound("sounds/door.ogg", "door", ""));
    DSoundSoundSystem::SoundParams params;
    ASSERT_TRUE(system->getParams("door", params));
    EXPECT_FLOAT_EQ(params.baseVolume, 0.5f);
    EXPECT_FLOAT_EQ(params.duckAmount, 0.4f);
    EXPECT_FLOAT_EQ(params.duckSeconds, 3.0f);
    EXPECT_TRUE(params.looping);

    musicInterface.musicVolumes.clear();
    system->play("door");
    EXPECT_TRUE(lastInstance().looping); // the level list did not ask for it
    EXPECT_DOUBLE_EQ(lastInstance().GetBaseVolume(), 0.5);
    ASSERT_EQ(musicInterface.musicVolumes.size(), 1u);
    EXPECT_NEAR(musicInterface.musicVolumes.back(), 0.6 * 0.8, 1e-6);
    for (int tick = 0; tick < 295; ++tick)
        music.update(0.01f);
    EXPECT_EQ(musicInterface.musicVolumes.size(), 1u); // still ducked just before 3 s
    for (int tick = 0; tick < 10; ++tick)
        music.update(0.01f);
    EXPECT_NEAR(musicInterface.musicVolumes.back(), 0.8, 1e-6);

    // A sound without a parameter file keeps no record, reports nothing and never ducks.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(system->loadSound("sounds/click.ogg", "click", ""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(system->getParams("click", params));
    const std::size_t before = musicInterface.musicVolumes.size();
    system->play("click");
    EXPECT_EQ(musicInterface.musicVolumes.size(), before);
    EXPECT_FALSE(lastInstance().looping);
}

TEST_F(DSoundSoundSystemTest, TheGamesSystemCountsLoadsAndUnloads) {
    ASSERT_TRUE(system->loadSound("sounds/click.ogg?dlg", "click", ""));
    ASSERT_TRUE(system->loadSound("sounds/click.ogg?dlg", "click", ""));
    const int slot = system->getManagerSoundId("click");
    system->unloadSound("click");
    EXPECT_TRUE(system->hasSound("click"));
    EXPECT_EQ(system->getLockCount("click"), 1);
    system->unloadSound("click");
    EXPECT_FALSE(system->hasSound("click"));
    EXPECT_EQ(manager.released, std::vector<int>{slot});
    EXPECT_TRUE(membersOf("dlg").empty());
    system->unloadSound("click"); // not loaded: nothing
    EXPECT_EQ(manager.released.size(), 1u);

    // Without the unload switch nothing is freed, and the id's count entry goes anyway.
    system->setUnloadAllowed(false);
    ASSERT_TRUE(system->loadSound("sounds/click.ogg", "kept", ""));
    system->unloadSound("kept");
    EXPECT_TRUE(system->hasSound("kept"));
    // unloadAllUnlocked walks a copy of the ids while entries vanish.
    system->setUnloadAllowed(true);
    ASSERT_TRUE(system->loadSound("sounds/a.ogg", "a", ""));
    ASSERT_TRUE(system->loadSound("sounds/b.ogg", "b", ""));
    system->unlockSound("a");
    system->unlockSound("b");
    system->unloadAllUnlocked();
    EXPECT_FALSE(system->hasSound("a"));
    EXPECT_FALSE(system->hasSound("b"));
}

TEST_F(DSoundSoundSystemTest, FadesRunOneStepPerUpdate) {
    ASSERT_TRUE(system->loadSound("sounds/wind.ogg", "wind", ""));
    system->play("wind");
    RecordingInstance& instance = lastInstance();
    system->fadeOut("wind", 0.01f);
    int updates = 0;
    while (instance.GetVolume() > 0.0 && updates < 1000) {
        system->update(0.01f);
        ++updates;
    }
    EXPECT_GE(updates, 100);
    EXPECT_LE(updates, 101);
    const std::size_t sent = instance.volumes.size();
    system->update(0.01f); // past the target: no more steps
    EXPECT_EQ(instance.volumes.size(), sent);

    system->setVolume("wind", 0.8f);
    system->fadeIn("wind", 0.2f);
    EXPECT_FLOAT_EQ(system->getVolume("wind"), 0.0f);
    for (int tick = 0; tick < 10; ++tick)
        system->update(0.01f);
    // Not clamped: the fade stops within one step past its target.
    EXPECT_GE(system->getVolume("wind"), 0.8f - 1e-5f);
    EXPECT_LE(system->getVolume("wind"), 1.0f + 1e-5f);
    EXPECT_FLOAT_EQ(static_cast<float>(instance.GetVolume()), system->getVolume("wind"));

    // setVolume reaches a playing instance at the next update, not before.
    system->setVolume("wind", 0.4f);
    EXPECT_NE(instance.GetVolume(), 0.4f);
    system->update(0.01f);
    EXPECT_LE(std::abs(instance.GetVolume() - 0.4), 0.2 + 1e-6);
}

TEST_F(DSoundSoundSystemTest, PlaysOverlapPanReachesTheInstanceAndFinishedOnesAreForgotten) {
    ASSERT_TRUE(system->loadSound("sounds/click.ogg", "click", ""));
    system->setPan("click", -0.5f);
    system->play("click");
    RecordingInstance& first = lastInstance();
    system->play("click");
    RecordingInstance& second = lastInstance();
    EXPECT_NE(&first, &second);
    EXPECT_TRUE(first.IsPlaying()); // not stopped by the second play
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_EQ(second.pans.back(), -50);
    EXPECT_TRUE(second.GetReleaseWhenDone());
    system->setPan("click", 0.25f);
    EXPECT_EQ(second.pans.back(), 25);
    EXPECT_TRUE(system->isPlaying("click"));

    second.finish();
    system->update(0.01f);
    EXPECT_FALSE(system->isPlaying("click"));
    EXPECT_TRUE(second.released); // released itself: the manager may sweep it

    // The manager deleting an instance makes every record forget it.
    system->play("click");
    RecordingInstance& third = lastInstance();
    system->instanceDeleted(&third);
    EXPECT_FALSE(system->isPlaying("click"));

    system->play("click");
    system->stopAll();
    EXPECT_EQ(manager.stopAllCount, 1);
    EXPECT_FALSE(system->isPlaying("click"));

    system->setMasterVolume(0.3f);
    EXPECT_DOUBLE_EQ(manager.master, 0.3f);
    system->play("not loaded"); // nothing
}

TEST_F(DSoundSoundSystemTest, WritesTheErrorWarningAndDebugLines) {
    manager.missing.insert("sounds/gone");
    EXPECT_FALSE(system->loadSound("sounds/gone.ogg", "gone", ""));
    EXPECT_FALSE(system->hasSound("gone"));
    ASSERT_TRUE(system->loadSound("sounds/click.ogg", "click", ""));
    manager.refuseInstances = 2; // none, and none after making room
    system->play("click");
    manager.refuseInstances = 1; // none, then one after making room
    system->play("click");
    char address[32];
    std::snprintf(address, sizeof address, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&lastInstance())));

    EXPECT_EQ(
        log.rows(),
        (std::vector<std::string>{
            R"(DSoundSoundSystem|Error|could not load sound "gone" by path "sounds/gone.ogg")",
            "DSoundSoundSystem|Warning|failed to get new sound instance for sound click",
            "DSoundSoundSystem|Debug|got new sound instance at " + std::string(address) + ", for sound click",
        }));
}

TEST(DSoundSoundSystemValidity, NeedsAManagerAndUnregistersFromTheDSoundManager) {
    EXPECT_FALSE(DSoundSoundSystem(nullptr, nullptr).isValid());
    RecordingManager manager;
    {
        tb::TbDSoundSoundSystem system(nullptr, &manager);
        EXPECT_TRUE(system.isValid());
        EXPECT_TRUE(system.loadSound("sounds/click.ogg", "click", ""));
        system.play("click"); // no music controller: nothing to duck
    }
    // The manager deleting instances after the system is gone tells nobody.
    Kit::DSoundManager silent(platform::WindowHandle::None, false);
    {
        DSoundSoundSystem system(nullptr, &silent);
        system.setUnloadAllowed(true);
    }
    silent.MakeRoomForInstance();
}

} // namespace
