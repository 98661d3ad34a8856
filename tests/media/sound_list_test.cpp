// Level sound lists: the "Sound" children of a "Sounds" element into the sound-effect system.

#include "game/sound/recording_sound_system.h"
#include "game/sound/sound_list.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

TEST(SoundList, LoadsEverySoundWithItsOptionsAndUnloadsTheList) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // document opens it.
    std::ofstream("sounds_level.xml") << R"(<Sounds>
        <Sound id="door" path="sounds/door.ogg" group="doors" loop="1" volume="50"/>
        <Sound id="voice" path="sounds/voice.ogg?dlg"/>
        <Other id="skipped"/>
        <Sound id="quiet" path="sounds/quiet.wav" loop="0"/>
    </Sounds>)";
    const XmlDocument document("sounds_level.xml");
    ASSERT_TRUE(document.isLoaded());
    RecordingSoundSystem sounds;
    // The entry already present shows that loading appends to the list and doesn't replace it.
    std::vector<std::string> ids{"earlier"};
    loadSoundsFromXml(&sounds, document.child("Sounds"), &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"earlier", "door", "voice", "quiet"}));
    // The log fixes the order too: a sound is loaded before its options are set. Volume is a
    // percentage, so 50 becomes 0.5. An absent attribute causes no call, while loop="0" is passed
    // on. An empty group leaves a space at the end of the entry.
    EXPECT_EQ(sounds.takeCalls(), (Calls{"loadSound sounds/door.ogg door doors", "setLooping door 1",
                                         "setBaseVolume door 0.5", "loadSound sounds/voice.ogg?dlg voice ",
                                         "loadSound sounds/quiet.wav quiet ", "setLooping quiet 0"}));

    unloadSoundList(&sounds, {"door", "voice"});
    EXPECT_EQ(sounds.takeCalls(), (Calls{"unloadSound door", "unloadSound voice"}));

    // Without a system the ids are still listed.
    std::vector<std::string> listed;
    loadSoundsFromXml(nullptr, document.child("Sounds"), &listed);
    // The three Sound children are listed; the Other element isn't.
    EXPECT_EQ(listed.size(), 3u);
}

} // namespace
