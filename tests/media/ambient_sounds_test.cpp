// Ambient sets and their holder over a recording sound system: range lists, the looping sound
// with its fade-in, the replay rhythm of the others, pausing, and the holder's answers.

#include "game/sound/recording_sound_system.h"
#include "media/ambient_sounds.h"
#include "platform/crt_random.h"
#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Creates the parent folders first, because an ofstream does not make directories and would write
// nothing without them. The stream is a temporary, so the file is closed by the end of the
// statement and complete before a holder reads it.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Keeps the calls in recorded order. rfind with position 0 can match only at the start, so "play
// amb/wind" does not match a longer call that merely contains it.
std::vector<std::string> matching(const Calls& calls, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

TEST(AmbientRangeList, ParsesPairsAndSingleValues) {
    // Four comma-separated items give three entries: the empty one between the two commas is
    // dropped, while "x" is kept and reads as 0. The spaces around an item do not matter.
    const Ambients::RangeList list = Ambients::parseRangeList(" 0.3/0.6 , 0.9,,x");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(0.3f, 0.6f));
    EXPECT_EQ(list[1], std::make_pair(0.9f, 0.9f));
    EXPECT_EQ(list[2], std::make_pair(0.0f, 0.0f)); // no number reads as 0
    EXPECT_TRUE(Ambients::parseRangeList("").empty());
    EXPECT_EQ(Ambients::randomValue({}), 0.0f);

    // "0.3/0.6,0.9": the range or the single value, with equal chance.
    platform::SRand(7);
    const Ambients::RangeList volume = Ambients::parseRangeList("0.3/0.6,0.9");
    // With equal chance about 1000 of 2000 draws hit the single value. The standard deviation is
    // about 22, so the bounds of 850 and 1150 leave wide room. Comparing with 0.9f exactly is
    // sound because the range ends below 0.6.
    int exact = 0;
    for (int draw = 0; draw < 2000; ++draw) {
        const float value = Ambients::randomValue(volume);
        if (value == 0.9f)
            ++exact;
        else
            EXPECT_TRUE(value >= 0.3f && value < 0.6f) << value;
    }
    EXPECT_GT(exact, 850);
    EXPECT_LT(exact, 1150);
}

// The forest set pairs a looping sound with one that replays after a delay, and the lake set gives
// a second set to switch to. Both files must exist before a test loads them by name.
class AmbientsTest : public ::testing::Test {
protected:
    AmbientsTest() {
        writeFile("env/forest.ini", "[wind]\nloop=1\nfade=2\nvolume=0.8\npan=0\n"
                                    "[bird]\nvolume=0.5\ndelay=2\npan=-0.5/0.5\n");
        writeFile("env/lake.ini", "[water]\nloop=1\nvolume=0.6\n");
        holder.setup(&sounds, "env/", "amb/");
    }
    Calls take() { return sounds.takeCalls(); }
    // Each tick is 0.01 s, so 100 ticks make one second of game time.
    void run(int ticks) {
        for (int tick = 0; tick < ticks; ++tick)
            holder.update(0.01f);
    }

    // Declared before the holder so that it is destroyed after it: a holder unloads its sounds
    // through this object when it is destroyed.
    RecordingSoundSystem sounds;
    Ambients::AmbientsHolder holder;
};

TEST_F(AmbientsTest, LoadAnswersAndTheLoadedSetWaitsForActivation) {
    // The answers are 1 for an empty name, 0 for a fresh load, 2 for a set already loaded and 3
    // for one that could not be read.
    EXPECT_EQ(holder.loadAmbient(""), 1);
    EXPECT_EQ(holder.loadAmbient("forest"), 0);
    EXPECT_EQ(holder.loadAmbient("forest"), 2);
    EXPECT_EQ(holder.loadAmbient("nowhere"), 3);
    EXPECT_TRUE(holder.contains("forest"));
    EXPECT_TRUE(holder.hasAmbient("forest"));
    EXPECT_FALSE(holder.contains("nowhere"));
    EXPECT_EQ(sounds.pathOf("amb/wind"), "amb/wind.ogg");
    EXPECT_EQ(sounds.groupOf("amb/bird"), "amb");
    // A loaded set starts with one pause, which activation removes. The 500 ticks below are 5 s,
    // well past the bird's 2 s delay, so the silence comes from the pause and not from the delay.
    EXPECT_EQ(holder.find("forest")->getPauseCount(), 1);
    take();
    run(500);
    EXPECT_TRUE(matching(take(), "play").empty());
}

// A damaged set's extremes reach the sound system inside the data range (pan and volume are
// later scaled to hundredths of decibels in an int), each clamp with one log line naming the
// key and the file.
TEST_F(AmbientsTest, ExtremeValuesOfASetAreHeldInTheDataRange) {
    writeFile("env/storm.ini", "[gust]\nloop=1\nvolume=nan\npan=-99999999999.4\nfade=inf\n");
    data_test::DataLogCapture log;
    ASSERT_EQ(holder.loadAmbient("storm"), 0);
    holder.activate("storm");
    take();
    run(1);
    const Calls calls = take();
    // The recorded text carries six significant digits, so the clamped pan is checked only to that
    // precision.
    EXPECT_EQ(matching(calls, "setPan amb/gust"), Calls{"setPan amb/gust -1.67772e+07"});
    // Must be an ASSERT, since the next statement indexes three lines.
    ASSERT_EQ(log.Lines().size(), 3u) << testing::PrintToString(log.Lines());
    const std::string lines = log.Lines()[0] + log.Lines()[1] + log.Lines()[2];
    for (const char* piece :
         {"\"volume\" in \"env/storm.ini\"", "\"pan\" in \"env/storm.ini\"", "\"fade\"", "not a number"})
        EXPECT_NE(lines.find(piece), std::string::npos) << piece;
}

TEST_F(AmbientsTest, ALoopingSoundStartsOnceWithItsFadeIn) {
    ASSERT_EQ(holder.loadAmbient("forest"), 0);
    holder.activate("forest");
    take();
    run(1);
    const Calls first = take();
    EXPECT_EQ(matching(first, "setLooping amb/wind"), Calls{"setLooping amb/wind 1"});
    // fadeSoundIn over 2 s: 0.8 / 200 per tick.
    EXPECT_EQ(matching(first, "fadeIn amb/wind"), Calls{"fadeIn amb/wind 0.004"});
    EXPECT_EQ(matching(first, "play amb/wind"), Calls{"play amb/wind"});
    // 30 s is twice the 15 s replay interval of non-looping sounds, so a looping sound wrongly put
    // on that rhythm would show up here.
    run(3000);
    EXPECT_TRUE(matching(take(), "play amb/wind").empty());

    // Paused and resumed: started again, with a new fade-in.
    ASSERT_EQ(holder.loadAmbient("lake"), 0);
    take(); // loaded paused: its sound was stopped
    holder.activate("lake");
    // Activating one set pauses the other, and the pause stops every sound of that set, looping or
    // not. The new set's own sounds start only at a later update.
    EXPECT_EQ(matching(take(), "stop"), (Calls{"stop amb/wind", "stop amb/bird"}));
    holder.activate("forest");
    EXPECT_EQ(matching(take(), "stop"), Calls{"stop amb/water"});
    run(1);
    const Calls again = take();
    EXPECT_EQ(matching(again, "play amb/wind"), Calls{"play amb/wind"});
    EXPECT_EQ(matching(again, "fadeIn amb/wind"), Calls{"fadeIn amb/wind 0.004"});
}

TEST_F(AmbientsTest, ASoundWithoutLoopOrPausePlaysEvery15SecondsAfterItsDelay) {
    ASSERT_EQ(holder.loadAmbient("forest"), 0);
    holder.activate("forest");
    take();
    std::vector<int> playTicks;
    // Calls are taken after every tick so that each play can be dated. Over 40 s the plays fall
    // near ticks 200, 1700 and 3200; a fourth would come near 4700, after the loop ends.
    for (int tick = 0; tick < 4000; ++tick) {
        holder.update(0.01f);
        if (!matching(take(), "play amb/bird").empty()) playTicks.push_back(tick);
    }
    ASSERT_EQ(playTicks.size(), 3u);
    EXPECT_NEAR(playTicks[0], 200, 1);
    EXPECT_NEAR(playTicks[1] - playTicks[0], 1500, 1);
    EXPECT_NEAR(playTicks[2] - playTicks[1], 1500, 1);
}

TEST_F(AmbientsTest, DisabledHolderNeitherActivatesNorUpdatesAndDestructionUnloads) {
    ASSERT_EQ(holder.loadAmbient("forest"), 0);
    holder.setEnabled(false);
    holder.activate("forest");
    EXPECT_EQ(holder.find("forest")->getPauseCount(), 1);
    holder.setEnabled(true);
    holder.activate("forest");
    holder.activate("forest"); // never below 0
    EXPECT_EQ(holder.find("forest")->getPauseCount(), 0);
    {
        Ambients::AmbientsHolder other;
        other.setup(&sounds, "env/", "amb/");
        ASSERT_EQ(other.loadAmbient("lake"), 0);
        // Drops the calls made by loading, so that only those of the destructor at the end of this
        // scope remain.
        take();
    }
    EXPECT_EQ(take(), Calls{"unloadSound amb/water"});
}

TEST_F(AmbientsTest, BufferOverflowsGiveTheirLines) {
    // The two overflows end differently: too many section names fail the whole load with 3, while
    // an overlong value loses only that key and the set still loads.
    std::string many;
    for (int section = 0; many.size() < 1400; ++section)
        many += "[section_number_" + std::to_string(section) + "]\n";
    writeFile("env/crowded.ini", many);
    writeFile("env/long.ini", "[wind]\nloop=1\nvolume=" + std::string(1100, '5') + "\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(holder.loadAmbient("crowded"), 3);
    EXPECT_EQ(holder.loadAmbient("long"), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        printed.find("AmbientSounds FAIL! Not enough space in buffer to load sections from file! (current "
                     "buffer size too small)\n"),
        std::string::npos);
    EXPECT_NE(printed.find("AmbientSounds FAIL! Not enough space in buffer to load param string from file! "
                           "(current buffer size too small)\n"),
              std::string::npos);
    const Ambients::AmbientSounds* set = holder.find("long");
    ASSERT_NE(set, nullptr);
    // The overlong volume leaves an empty range list, yet the loop key of the same section is
    // still read.
    EXPECT_TRUE(set->getSounds().front()->volume.empty());
    EXPECT_TRUE(set->getSounds().front()->isLooping());
}

TEST(AmbientFolders, TheStoredFoldersSetUpNewHolders) {
    writeFile("cfg_env/room.ini", "[tick]\ndelay=1\n");
    RecordingSoundSystem sounds;
    Ambients::setAmbientFolders("cfg_env/", "cfg_amb/");
    const auto holder = Ambients::createAmbientsHolder(&sounds);
    EXPECT_EQ(holder->loadAmbient("room"), 0);
    EXPECT_EQ(sounds.pathOf("cfg_amb/tick"), "cfg_amb/tick.ogg");
    // The folders are shared state that outlives this test, so they are emptied again to keep them
    // from reaching holders created later.
    Ambients::setAmbientFolders("", "");
}

} // namespace
