/*
 * Checks that one holder at a time owns a named lock in a folder, and that a later one can get the
 * owner's attention. Acquire either takes the lock or answers HeldElsewhere; the loser then calls
 * NotifyOwner, and the owner picks the request up with PollNotification. A window system told to
 * watch the owner does that polling while it pumps and turns a request into a registered window
 * message. The tests run this within one process, across a fork and through the headless window
 * system.
 */
#include "platform/headless_window_system.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("single_instance_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The folder is not created
        // again here, so the tests also rely on Acquire making it.
        std::filesystem::remove_all(folder);
    }
    // Runs after the test body, when its SingleInstance locals have already been destroyed and
    // have let go of their files.
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(SingleInstanceTest, SecondHolderLearnsAndNotifiesTheFirst) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    EXPECT_TRUE(std::filesystem::exists(folder / "Quendal.lock"));
    EXPECT_FALSE(first.PollNotification());

    SingleInstance second;
    EXPECT_EQ(second.Acquire(folder, "Quendal"), SingleInstance::Result::HeldElsewhere);
    EXPECT_FALSE(second.IsOwner());
    EXPECT_TRUE(second.NotifyOwner());
    EXPECT_TRUE(second.NotifyOwner());
    // One poll takes whatever has gathered: two requests answer true once, then false.
    EXPECT_TRUE(first.PollNotification()) << "two requests read as one";
    EXPECT_FALSE(first.PollNotification());

    // Another product is another lock.
    SingleInstance other;
    EXPECT_EQ(other.Acquire(folder, "Other"), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, TheLockIsFreeOnceTheHolderIsGoneAndNobodyListens) {
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    }
    SingleInstance second;
    EXPECT_EQ(second.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    // Declared outside the block below so that it outlives the holder it lost to.
    SingleInstance late;
    {
        SingleInstance gone;
        // A subfolder makes this a separate lock; in the folder itself second still holds the same
        // name.
        ASSERT_EQ(gone.Acquire(folder / "sub", "Quendal"), SingleInstance::Result::Acquired);
        ASSERT_EQ(late.Acquire(folder / "sub", "Quendal"), SingleInstance::Result::HeldElsewhere);
    }
    EXPECT_FALSE(late.NotifyOwner()) << "the holder ended: nobody reads the request";
}

TEST_F(SingleInstanceTest, NamesStayInsideTheFolder) {
    SingleInstance instance;
    // The separators become underscores, so "../evil/name" gives the single file name
    // ".._evil_name" and cannot climb out of the folder.
    ASSERT_EQ(instance.Acquire(folder, "../evil/name"), SingleInstance::Result::Acquired);
    EXPECT_TRUE(std::filesystem::exists(folder / ".._evil_name.lock"));
}

TEST_F(SingleInstanceTest, SecondProcessNotifiesTheFirst) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child answers through its exit status, since a failed expectation would be noted only in
    // its own copy of the memory. It leaves by _exit, which runs no destructors, so its copies of
    // first and of the fixture clean nothing up under the parent.
    if (child == 0) {
        SingleInstance second;
        const bool held = second.Acquire(folder, "Quendal") == SingleInstance::Result::HeldElsewhere;
        const bool notified = second.NotifyOwner();
        ::_exit(held && notified ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child first makes sure its request has been sent before the parent polls.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(first.PollNotification());
}

TEST_F(SingleInstanceTest, TheWindowSystemBroadcastsTheRequest) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    // The clock stands still at 0; the request is still read, because the first peek after the
    // watch begins does not wait out the interval.
    HeadlessWindowSystem ws([] { return 0u; });
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(ws.RegisterClass({"MainWindow", 0, [&seen](const Message& m) -> std::intptr_t {
                                      seen.push_back(m.message);
                                      return 0;
                                  }}));
    // The last false leaves the window hidden, so no paint message mixes with the ones counted
    // below.
    const WindowHandle w =
        ws.CreateWindow({"MainWindow", "", WindowKind::Windowed, {0, 0}, {10, 10}, false, false});
    ASSERT_NE(w, WindowHandle::None);
    const std::uint32_t notify = ws.RegisterWindowMessage("QuendalNotify");
    // Only a pointer is handed over. first is declared before ws and so is destroyed after it.
    ws.WatchSingleInstance(&first, notify);

    SingleInstance second;
    ASSERT_EQ(second.Acquire(folder, "Quendal"), SingleInstance::Result::HeldElsewhere);
    ASSERT_TRUE(second.NotifyOwner());
    ws.PumpMessages();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{notify}));
    seen.clear();
    ws.PumpMessages();
    EXPECT_TRUE(seen.empty());
}

TEST_F(SingleInstanceTest, TheWindowSystemReadsRequestsAtMostEveryTenthOfASecond) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, "Quendal"), SingleInstance::Result::Acquired);
    std::uint32_t now = 1000;
    HeadlessWindowSystem ws([&now] { return now; });
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(ws.RegisterClass({"MainWindow", 0, [&seen](const Message& m) -> std::intptr_t {
                                      seen.push_back(m.message);
                                      return 0;
                                  }}));
    ASSERT_NE(ws.CreateWindow({"MainWindow", "", WindowKind::Windowed, {0, 0}, {10, 10}, false, false}),
              WindowHandle::None);
    const std::uint32_t notify = ws.RegisterWindowMessage("QuendalNotify");
    ws.WatchSingleInstance(&first, notify);
    ws.PumpMessages(); // the first peek after the watch reads: nothing yet

    SingleInstance second;
    ASSERT_EQ(second.Acquire(folder, "Quendal"), SingleInstance::Result::HeldElsewhere);
    ASSERT_TRUE(second.NotifyOwner());
    // The last read was at 1000, so 1099 is 99 ms later and too early. At 1100 the full 100 ms
    // have passed, and the request that waited meanwhile is delivered.
    now += 99;
    ws.PumpMessages();
    EXPECT_TRUE(seen.empty()) << "read again within a tenth of a second";
    now += 1;
    ws.PumpMessages();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{notify}));
}

} // namespace
} // namespace platform
