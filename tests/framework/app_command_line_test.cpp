/*
 * Checks the path from a raw command line to the application's settings: the program name is
 * skipped, the rest is split into names and values, and each pair goes to HandleCmdLineParam. The
 * splitting tests override that method to record the pairs, while the others use the plain
 * application and look at its fields, files and exit code. The demo tests set the application's
 * data folder before they pass a switch, because relative demo names and numbered demo files are
 * resolved there.
 */
#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"

#include "base/path_utils.h"
#include "platform/exit.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the switches instead of acting on them.
class SwitchRecorder : public Kit::KitAppBase {
public:
    // Replaces the handler that ParseCommandLineTokens calls, so made-up switches neither take
    // effect nor end the run as invalid.
    void HandleCmdLineParam(const std::string& name, const std::string& value) override {
        switches.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, std::string>> switches;
};

using Switches = std::vector<std::pair<std::string, std::string>>;

class CommandLineTest : public kit_test::HeadlessAppTest {};

TEST_F(CommandLineTest, TokensSplitIntoNamesAndValues) {
    struct Case {
        const char* name;
        const char* text;
        Switches expected;
    };
    // An equals sign moves from name to value, and a blank outside quotes ends the token. Further
    // equals signs in a value are lost, so "-demofile=a=b" gives "ab". Doubled blanks must not
    // produce an empty switch.
    const Case cases[] = {
        {"plain switches", "-play -record", {{"-play", ""}, {"-record", ""}}},
        {"value after equals", "-recnum=3 -screensaver", {{"-recnum", "3"}, {"-screensaver", ""}}},
        {"quoted value keeps blanks",
         "-changedir=\"/tmp/my dir\" -play",
         {{"-changedir", "/tmp/my dir"}, {"-play", ""}}},
        {"whole token quoted", "\"-demofile=a b.dmo\"", {{"-demofile", "a b.dmo"}}},
        {"every equals dropped", "-demofile=a=b", {{"-demofile", "ab"}}},
        {"doubled blanks", "-play  -record", {{"-play", ""}, {"-record", ""}}},
        // A token without a name keeps the value mode: everything after it joins its value.
        {"leading equals swallows the rest", "=x -play -record", {}},
        {"name after swallowed", "-play =x -record", {{"-play", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchRecorder app;
        app.ParseCommandLineTokens(c.text);
        EXPECT_EQ(app.switches, c.expected);
    }
}

// A quoted program name ends at its closing quote, so blanks in a path are not taken for switches.
// Without the closing quote the whole line counts as the name and nothing is left to parse.
TEST_F(CommandLineTest, ProgramNameIsSkipped) {
    struct Case {
        const char* line;
        Switches expected;
    };
    const Case cases[] = {
        {"quendal -play", {{"-play", ""}}},
        {"\"/opt/my games/quendal\" -play", {{"-play", ""}}},
        {"\"/opt/unclosed -play", {}},
        {"quendal", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SwitchRecorder app;
        app.mCommandLine = c.line;
        app.ParseCommandLine();
        EXPECT_EQ(app.switches, c.expected);
        // The flag is set even when the line held no switches.
        EXPECT_TRUE(app.mCommandLineParsed);
    }
}

// Both the program path and a value contain a blank, so SetCommandLine has to keep the argument
// boundaries when it passes argv on to the parser.
TEST_F(CommandLineTest, ArgvWithBlanksArrivesAsOneValue) {
    const char* argv[] = {"/opt/my games/quendal", "-changedir=/tmp/a dir", "-screensaver"};
    Kit::KitAppBase app;
    app.SetCommandLine(3, argv);
    app.ParseCommandLine();
    EXPECT_EQ(app.mStartDirectory, "/tmp/a dir");
    EXPECT_TRUE(app.mScreenSaverMode);
}

// Switches are handled one by one from left to right, so the bad one in the middle stops the
// parsing: -play has been applied and -record is never reached.
TEST_F(CommandLineTest, InvalidSwitchShowsTheFatalBoxOnStandardErrorAndFails) {
    Kit::KitAppBase app;
    app.mCommandLine = "quendal -play -bogus=1 -record";
    testing::internal::CaptureStderr();
    // ParseCommandLine ends in an exit, which the helper turns into a return value, so the checks
    // after it can run.
    const int code = kit_test::ExitCodeOf([&] { app.ParseCommandLine(); });
    const std::string errors = testing::internal::GetCapturedStderr();
    // A run that did nothing it was asked for must not report success.
    EXPECT_EQ(code, Kit::kExitInvalidSwitch);
    EXPECT_NE(code, 0);
    EXPECT_EQ(errors, "FATAL ERROR: Invalid command line parameter: -bogus\n");
    ASSERT_EQ(kit_test::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(kit_test::RecordedMessageBoxes()[0].text, "Invalid command line parameter: -bogus");
    EXPECT_EQ(kit_test::RecordedMessageBoxes()[0].caption, "FATAL ERROR");
    // The switches before it have already taken effect.
    EXPECT_TRUE(app.mDemoPlaying);
    EXPECT_FALSE(app.mDemoRecording);
}

// A relative name is put below the data folder and an absolute one is kept. Naming the file starts
// neither playback nor recording.
TEST_F(CommandLineTest, DemoSwitches) {
    Kit::KitAppBase app;
    Kit::SetAppDataFolder(dataFolder());
    app.HandleCmdLineParam("-demofile", "run.dmo");
    EXPECT_EQ(app.mDemoPath, dataFolder() + "run.dmo");
    EXPECT_FALSE(app.mDemoPlaying || app.mDemoRecording);
    app.HandleCmdLineParam("-demofile", "/abs/run.dmo");
    EXPECT_EQ(app.mDemoPath, "/abs/run.dmo");
    app.HandleCmdLineParam("-crash", "");
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
}

// Files 1 to 5 exist, so the next is number 6, and keeping five means that number 1 is deleted.
// The 9 in the working folder must not count, or the new file would be number 10.
TEST_F(CommandLineTest, RecnumRotatesFiveFilesByDefault) {
    // The rotating files are kept in the data folder: scanned, deleted and written there.
    for (int i = 1; i <= 5; ++i)
        writeFile(dataFolder() + "kitapp" + std::to_string(i) + ".dmo", "x");
    writeFile(dataFolder() + "kitappx.dmo", "not a number");
    writeFile("kitapp9.dmo", "in the working folder: not one of ours");
    Kit::KitAppBase app;
    Kit::SetAppDataFolder(dataFolder());
    app.HandleCmdLineParam("-recnum", "");
    EXPECT_FALSE(fileExists(dataFolder() + "kitapp1.dmo"));
    EXPECT_TRUE(fileExists(dataFolder() + "kitapp2.dmo"));
    EXPECT_TRUE(fileExists("kitapp9.dmo"));
    EXPECT_EQ(app.mDemoPath, dataFolder() + "kitapp6.dmo");
    EXPECT_TRUE(app.mDemoRecording);
}

// 1 means the newest file and 2 the one before it: 4 and then 3. The 7 in the working folder would
// be picked first if that folder were scanned. Playback deletes nothing, unlike recording.
TEST_F(CommandLineTest, PlaynumCountsBackFromTheNewest) {
    writeFile(dataFolder() + "kitapp3.dmo", "x");
    writeFile(dataFolder() + "kitapp4.dmo", "x");
    writeFile("kitapp7.dmo", "x");
    Kit::KitAppBase app;
    Kit::SetAppDataFolder(dataFolder());
    app.HandleCmdLineParam("-playnum", "1");
    EXPECT_EQ(app.mDemoPath, dataFolder() + "kitapp4.dmo");
    app.HandleCmdLineParam("-playnum", "2");
    EXPECT_EQ(app.mDemoPath, dataFolder() + "kitapp3.dmo");
    EXPECT_TRUE(app.mDemoPlaying);
    EXPECT_TRUE(fileExists(dataFolder() + "kitapp3.dmo"));
}

} // namespace
