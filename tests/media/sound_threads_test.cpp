// The loading thread loads and unloads sounds and sound lists in the game's sound-effect
// system while the main thread plays, fades, stops and updates them, changes groups as the
// options dialog does, and loads, plays and unloads music. Run under ThreadSanitizer too.

#include "game/sound/sound_list.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "media/bass_sound_system.h"
#include "media/tb_ds_sound_system.h"
#include "tests/media/sound_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SoundThreads, LoadingThreadLoadsWhileTheMainThreadPlaysAndChangesGroups) {
    // The stream is closed at the end of this statement, before the loading thread starts to read
    // the file.
    std::ofstream("thread_sounds.xml") << R"(<Sounds>
        <Sound id="list_a" path="sounds/a.ogg" group="amb" loop="1"/>
        <Sound id="list_b" path="sounds/b.ogg?dlg" volume="40"/>
    </Sounds>)";
    // The log, the manager and the music objects are declared before the system that is given
    // pointers to them, so they are destroyed after it.
    media_test::CapturedLog log("threads_log.html");
    media_test::RecordingManager manager;
    media_test::RecordingMusic musicInterface;
    BassSoundSystem music(&musicInterface);
    tb::TbDSoundSoundSystem system(&music, &manager, log.logger());
    system.setUnloadAllowed(true);
    ASSERT_TRUE(system.loadSound("sounds/click.ogg", "click", ""));

    std::atomic<bool> done{false};
    std::thread loader([&] {
        const XmlDocument document("thread_sounds.xml");
        for (int round = 0; round < 200; ++round) {
            // Both threads go through the same seven ids, so sounds are played, faded and stopped
            // while they are being loaded or unloaded.
            const std::string id = "loaded_" + std::to_string(round % 7);
            system.loadSound("sounds/" + id + ".ogg?dlg", id, "");
            std::vector<std::string> ids;
            loadSoundsFromXml(&system, document.child("Sounds"), &ids);
            // Each lock is paired with an unlock, which is why the count checked at the end is
            // still 1.
            system.lockSound("click");
            system.unlockSound("click");
            unloadSoundList(&system, ids);
            if (round % 3 == 0) system.unloadSound(id);
        }
        // Set last, so the main thread keeps calling until the loader has finished its rounds.
        done = true;
    });

    int round = 0;
    // The minimum of 50 rounds keeps the main thread's calls running even if the loader finishes
    // first.
    while (!done || round < 50) {
        const std::string id = "loaded_" + std::to_string(round % 7);
        system.play(id);
        system.play("click");
        system.play("list_a");
        system.fadeOut(id, 0.05f);
        system.setVolume("click", 0.5f);
        system.update(0.01f);
        (void)system.isPlaying("list_a");
        if (round % 5 == 0) system.stop(id);
        // The volume alternates between 0.4 and 0.9, so the group changes each round while the
        // loader adds members to it.
        system.setGroupVolume("dlg", round % 2 == 0 ? 0.4f : 0.9f);
        system.setGroupMuted("amb", round % 4 == 0);
        if (round % 11 == 0) system.setAllGroupsMuted(false, false);
        (void)system.areAllGroupsMuted();
        music.loadTrack("music/track.ogg", "track", "");
        music.play("track");
        music.update(0.01f);
        musicInterface.UpdateMusic();
        music.unloadSound("track");
        if (round % 10 == 0) system.stopAll();
        ++round;
    }
    // The loader uses these locals by reference, so it must end before they go. It also leaves the
    // group lists unchanging for the checks below.
    loader.join();

    EXPECT_TRUE(system.hasSound("click"));
    EXPECT_EQ(system.getLockCount("click"), 1);
    // Every id the loader left behind is in exactly the groups it was loaded into.
    for (int n = 0; n < 7; ++n) {
        const std::string id = "loaded_" + std::to_string(n);
        const SoundGroup* dlg = system.findGroup("dlg");
        ASSERT_NE(dlg, nullptr);
        // Counting, not just finding, also catches duplicates: each id is loaded about 28 times in
        // the 200 rounds, yet may appear once at most.
        const auto count = std::count(dlg->members.begin(), dlg->members.end(), id);
        EXPECT_EQ(count, system.hasSound(id) ? 1 : 0) << id;
    }
}

} // namespace
