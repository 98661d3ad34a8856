/*
 * Checks which addresses may be handed to the desktop, how requests are recorded instead of
 * carried out, and how a real program is started. Callers reach the active shell through GetShell;
 * SetShell swaps it and returns the one it replaced, and null brings the recording shell back. The
 * recorder is shared state, so the test that uses it resets it before and after.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace platform {
namespace {

TEST(Shell, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.org/game", true},
        {"HTTPS://example.org/?a=1&b=$(rm)", true}, // an argument, never read by a shell
        {"mailto:support@example.org", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"-e http://example.org", false},
        {"javascript:alert(1)", false},
        {"http://example.org/\nsecond line", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
    }
    // The scheme and the letters would pass; at 7 + 3000 = 3007 characters it is the length that
    // gets it refused.
    EXPECT_FALSE(IsOpenableUrl("http://" + std::string(3000, 'a')));
}

TEST(Shell, TheRecordingShellIsActiveAndKeepsEveryRequest) {
    RecordingShell& recorder = GetRecordingShell();
    recorder.Reset();
    Shell& shell = GetShell();
    EXPECT_EQ(&shell, &recorder);
    EXPECT_TRUE(shell.OpenUrl("https://example.org/update"));
    EXPECT_FALSE(shell.OpenUrl("file:///tmp/x"));
    EXPECT_TRUE(shell.StartProgram("statsmailer", {"statistics.xml"}));
    recorder.SetResult(false);
    EXPECT_FALSE(shell.OpenUrl("https://example.org/"));
    const std::vector<RecordingShell::Request> requests = recorder.Requests();
    // The refused file address is recorded too, so four calls give four entries. This is an
    // assertion because the lines below index up to 3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"https://example.org/update"}));
    EXPECT_TRUE(requests[0].accepted);
    EXPECT_FALSE(requests[1].accepted);
    EXPECT_EQ(requests[2].program, "statsmailer");
    EXPECT_EQ(requests[2].arguments, (std::vector<std::string>{"statistics.xml"}));
    EXPECT_FALSE(requests[3].accepted);
    recorder.Reset();

    SpawnShell real;
    EXPECT_EQ(SetShell(&real), &recorder);
    EXPECT_EQ(&GetShell(), &real);
    // real is a local and must be uninstalled before its scope ends, or GetShell would hand out a
    // dead object.
    EXPECT_EQ(SetShell(nullptr), &real);
    EXPECT_EQ(&GetShell(), &recorder);
}

// Each argument reaches the program as it is: spaces, quotes and semicolons included.
TEST(Shell, ProgramsGetTheirArgumentsAsAVector) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shell_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Split at the spaces or read by a shell, this name would give other files and the exact one
    // would not appear.
    const std::filesystem::path target = folder / "a b; touch 'c'";
    SpawnShell shell;
    ASSERT_TRUE(shell.StartProgram("/usr/bin/touch", {target.string()}));
    // touch is a process of its own and may still be running when StartProgram returns, so look up
    // to 500 times, 10 ms apart: about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(folder / "c"));
    EXPECT_FALSE(shell.StartProgram("/nonexistent/program", {}));
    EXPECT_FALSE(shell.StartProgram("", {}));
    EXPECT_FALSE(shell.OpenUrl("file:///etc/passwd"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace platform
