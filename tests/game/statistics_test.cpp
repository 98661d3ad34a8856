/*
 * Runs the statistics writers, the game log, the play-time counter and the window-title functions,
 * mostly against files in a temporary folder, and compares the results with exact text. The tests
 * share the fixture's hand-moved clock, so the times in the expected lines follow from the Advance
 * calls. Writers often sit in inner braces because their destructor adds the closing lines, and
 * the file is complete only after that brace. Play time goes through process-wide settings
 * instead, so its test sets the data folder first and clears it at the end.
 */
#include "game/statistics.h"

#include "game/app_log.h"
#include "game/play_time.h"
#include "game/texts.h"
#include "tests/platform/file_size_limit.h"
#include "tests/platform/temp_folder.h"

#include "base/path_utils.h"
#include "base/settings_store.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

struct StatsTest : ::testing::Test {
    StatsTest() : scopedClock(clock) {}
    std::string folder() const { return data.Path() + "/"; }

    // Starts at second 1700000000, while Advance takes milliseconds: Advance(2'000) gives
    // 1700000002 in the file. The clock stands before scopedClock because members are built in
    // this order, and scopedClock is handed the clock in the constructor.
    platform::ManualClock clock{0, 1'700'000'000};
    platform::ScopedClock scopedClock;
    platform_test::TempFolder data;
};

TEST_F(StatsTest, LinesOfARunAppendedToThoseOfEarlierRuns) {
    { TbStats first(folder()); }
    {
        TbStats stats(folder());
        ASSERT_TRUE(stats.isOpen());
        clock.Advance(2'000);
        stats.levelStarted("Hall \"A\" & <B>");
        // Counters are written by ascending key, not in the order given here: key 0, time_left,
        // comes before key 3, result.
        StatsParams params{{3, {1, "result"}}, {0, {120, "time_left"}}};
        stats.levelEnded(&params);
        stats.sublocationEnded("Drawer", true, &params);
        stats.sublocationEnded("Box", false, nullptr);
        stats.levelEnded(nullptr);
    }
    EXPECT_EQ(data.Read("statistics.xml"),
              "<GameStart time=\"1700000000\" />\n"
              "<GameEnd time=\"1700000000\" />\n"
              "<GameStart time=\"1700000000\" />\n"
              "<LevelStart time=\"1700000002\" name=\"Hall &quot;A&quot; &amp; &lt;B&gt;\" />\n"
              "<LevelEnd time=\"1700000002\" time_left=\"120\" result=\"1\" />\n"
              "<Subloc name=\"Drawer\" skipped=\"1\" time_left=\"120\" result=\"1\" />\n"
              "<Subloc name=\"Box\" skipped=\"0\" />\n"
              "<LevelEnd time=\"1700000002\" />\n"
              "<GameEnd time=\"1700000002\" />\n");
}

TEST_F(StatsTest, LevelFiltersForStartAndEnd) {
    const struct {
        const char* level;
        bool startLine;
        bool endLine;
    } kCases[] = {
        {"Hall", true, true},          {"LEVEL MAP", false, false},
        {"INTRO MOVIE", false, false}, {"Minigames Board", false, true},
        {"FINAL", false, true},        {"A MOVIE OF OURS", false, true},
        {"FT_ROOM", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.level);
        platform_test::TempFolder run;
        {
            TbStats stats(run.Path() + "/");
            stats.levelStarted(c.level);
            stats.levelEnded(nullptr);
        }
        const std::string text = run.Read("statistics.xml");
        EXPECT_EQ(text.find("<LevelStart") != std::string::npos, c.startLine);
        EXPECT_EQ(text.find("<LevelEnd") != std::string::npos, c.endLine);
    }
}

// A level whose screen writes no record of its own (the main menu) still gets its end line,
// without counters, when the next level starts or the game ends; a level that wrote its own
// gets no second one, and a level whose end is never written (FT_ROOM) gets none.
TEST_F(StatsTest, EveryLevelStartGetsItsEndLine) {
    {
        TbStats stats(folder());
        stats.levelStarted("Main Menu");
        clock.Advance(5'000);
        // Main Menu is still open, so its end line is written first, with the present time
        // 1700000005, and the start of Hall follows at the same second.
        stats.levelStarted("Hall");
        StatsParams params{{3, {1, "result"}}};
        stats.levelEnded(&params);
        stats.levelStarted("INTRO MOVIE");
        stats.levelStarted("FT_ROOM");
        clock.Advance(1'000);
        stats.levelStarted("Main Menu");
        // Nothing else ends this Main Menu, so the destructor does: it writes the level end and
        // then the game end, both at 1700000009.
        clock.Advance(3'000);
    }
    EXPECT_EQ(data.Read("statistics.xml"), "<GameStart time=\"1700000000\" />\n"
                                           "<LevelStart time=\"1700000000\" name=\"Main Menu\" />\n"
                                           "<LevelEnd time=\"1700000005\" />\n"
                                           "<LevelStart time=\"1700000005\" name=\"Hall\" />\n"
                                           "<LevelEnd time=\"1700000005\" result=\"1\" />\n"
                                           "<LevelStart time=\"1700000005\" name=\"FT_ROOM\" />\n"
                                           "<LevelStart time=\"1700000006\" name=\"Main Menu\" />\n"
                                           "<LevelEnd time=\"1700000009\" />\n"
                                           "<GameEnd time=\"1700000009\" />\n");
}

TEST_F(StatsTest, AnUnwritableFolderIsSilent) {
    // The folder does not exist, so the open fails. The calls after it must then do nothing rather
    // than crash.
    Statistics stats(data / "missing/");
    EXPECT_FALSE(stats.isOpen());
    stats.levelStarted("Hall");
    AppLog log(data / "missing/");
    EXPECT_FALSE(log.isOpen());
    log.write("WARNING: Object %s not found for sublocation %s", "a", "b");
}

TEST_F(StatsTest, ALineThatTheDiskCannotTakeWholeIsNotLeftCut) {
    const std::string earlier = "<GameStart time=\"1\" />\n<GameEnd time=\"2\" />\n";
    const std::string start = "<GameStart time=\"1700000000\" />\n";
    data.Write("statistics.xml", earlier);
    {
        // Room for the game-start line and a few bytes more: the level-start and game-end
        // lines are each cut part-way by the full disk.
        platform_test::FileSizeLimit full(earlier.size() + start.size() + 5);
        TbStats stats(folder());
        stats.levelStarted("Hall");
        StatsParams params{{0, {120, "time_left"}}};
        stats.levelEnded(&params);
    }
    EXPECT_EQ(data.Read("statistics.xml"), earlier + start);
    {
        // earlier is 44 bytes and start 32, so the file already holds 76, more than this limit of
        // 51. Not one byte of the new start line fits, and the whole lines already there must
        // survive.
        platform_test::FileSizeLimit full(earlier.size() + 7);
        TbStats stats(folder());
    }
    EXPECT_EQ(data.Read("statistics.xml"), earlier + start);
    // The next run with room goes on after whole lines.
    { TbStats stats(folder()); }
    EXPECT_EQ(data.Read("statistics.xml"), earlier + start + start + "<GameEnd time=\"1700000000\" />\n");
}

TEST_F(StatsTest, AFileEndingInACutLineKeepsItsWholeLines) {
    const std::string start = "<GameStart time=\"1700000000\" />\n";
    const struct {
        const char* name;
        std::string before;
        std::string kept;
    } kCases[] = {
        {"cut last line", "<GameStart time=\"1\" />\n<GameStart time=\"179", "<GameStart time=\"1\" />\n"},
        {"no whole line", "<GameStart time=\"179", ""},
        {"cut tail longer than a read block", "<GameEnd time=\"2\" />\n" + std::string(10000, 'x'),
         "<GameEnd time=\"2\" />\n"},
        {"whole lines", "<GameEnd time=\"2\" />\n", "<GameEnd time=\"2\" />\n"},
        {"empty", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform_test::TempFolder run;
        run.Write("statistics.xml", c.before);
        {
            // Opening cuts the file back to just after its last newline before the start line is
            // added: in the first row the fragment ending in 179 goes and the line with time 1
            // stays. With no newline at all, nothing is kept.
            Statistics stats(run.Path() + "/");
            EXPECT_TRUE(stats.isOpen());
            // Read while stats is still alive, so the start line must already be in the file and
            // no end line follows it.
            EXPECT_EQ(run.Read("statistics.xml"), c.kept + start);
        }
    }
}

TEST_F(StatsTest, TheGameLogStartsEmptyAndEveryLineReachesTheFileAtOnce) {
    data.Write("game.log", "from the last run\n");
    AppLog log(folder());
    EXPECT_EQ(data.Read("game.log"), "");
    log.write("WARNING: Object %s not found for sublocation %s", "key", "Drawer");
    EXPECT_EQ(data.Read("game.log"), "WARNING: Object key not found for sublocation Drawer\n");
}

TEST_F(StatsTest, PlayTimeIsCountedOnceHoweverOftenItIsWritten) {
    Kit::SetAppDataFolder(folder());
    PlayTime first;
    first.readSettings();
    EXPECT_EQ(first.storedPlayTime, 0);
    EXPECT_TRUE(first.isFirstStart());
    clock.Advance(300'000);
    first.writeSettings();
    clock.Advance(300'000);
    // The second write must store the total of 600, not add the elapsed time to what the first one
    // stored, which would give 300 + 600 = 900.
    first.writeSettings();
    EXPECT_EQ(first.getTotalPlayTime(), 600);

    PlayTime second;
    second.readSettings();
    EXPECT_EQ(second.storedPlayTime, 600);
    EXPECT_FALSE(second.isFirstStart());

    // readSettings takes the stored seconds from tpt. 3590 lies ten seconds below the limit, so
    // the 11 seconds added later cross it.
    ASSERT_TRUE(Kit::RegistryWriteInteger("tpt", 3590));
    PlayTime late;
    late.readSettings();
    EXPECT_TRUE(late.showsExitScreen());
    EXPECT_TRUE(late.exitScreenSkippable());
    clock.Advance(11'000);
    EXPECT_FALSE(late.showsExitScreen()); // 3601 > 3600

    // Text in place of a number is read as 0 rather than reported as an error, so the count starts
    // from nothing.
    ASSERT_TRUE(Kit::RegistryWriteString("tpt", "lots"));
    PlayTime unreadable;
    unreadable.readSettings();
    EXPECT_EQ(unreadable.storedPlayTime, 0);
    EXPECT_FALSE(unreadable.exitScreenSkippable());
    // The folder setting outlives the test object, so it is cleared before the temporary folder
    // goes away.
    Kit::SetAppDataFolder("");
}

TEST_F(StatsTest, WindowTitleAndProductInformation) {
    EXPECT_EQ(makeWindowTitle(nullptr), "Moor Glimse: Secrets of the Hollow");
    const std::string file = data.Write("texts.xml", "<text id=\"TITLE_NAME\" value=\"Moorglimse\" />");
    Texts texts(file);
    EXPECT_EQ(makeWindowTitle(&texts), "Moorglimse");
    EXPECT_EQ(pausedWindowTitle(&texts), "Moorglimse (paused)");
    EXPECT_EQ(tbAppProductInfo(&texts).title, "Moorglimse");
    // An empty title counts like a missing one, so the built-in title comes back.
    texts.setText("TITLE_NAME", "");
    EXPECT_EQ(makeWindowTitle(&texts), "Moor Glimse: Secrets of the Hollow");
    EXPECT_EQ(tbAppProductInfo(nullptr).registryKey, "Harrowpitcher\\Moorglimse");
    EXPECT_EQ(baseAppProductInfo().title, "Merrow's Wayfare: The Bequest of Orvelaine");
}

} // namespace
