/*
 * Tests three file operations against real files in a temporary folder that each test creates for
 * itself: replacing a file's contents, setting a broken file aside, and clearing leftover
 * temporary files. Each test sets up files, makes the call, then reads contents back and often
 * counts folder entries, so a stray temporary file shows up as well as wrong contents. The
 * clean-up test needs process ids in known states, so it takes one from a child already reaped and
 * others from this process and its parent.
 */
#include "platform/safe_write.h"

#include "tests/platform/file_size_limit.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform_test::FileSizeLimit;
using platform_test::TempFolder;

// Counts direct children only: a subfolder adds one, whatever it holds.
std::size_t entryCount(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(SafeWrite, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder tmp;
    tmp.Write("Profile.xml", "old");
    ASSERT_EQ(::chmod((tmp / "Profile.xml").c_str(), 0640), 0);
    // The path differs from the file's name only in case. The entry count of 1 below proves that
    // the existing file was replaced and no second one created beside it.
    ASSERT_TRUE(platform::WriteFileSafely(tmp / "PROFILE.XML", "new contents"));
    EXPECT_EQ(tmp.Read("Profile.xml"), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "Profile.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entryCount(tmp.Path()), 1u); // no temporary file left behind

    ASSERT_TRUE(platform::WriteFileSafely(tmp / "empty.xml", ""));
    EXPECT_EQ(tmp.Read("empty.xml"), "");
}

TEST(SafeWrite, FailureLeavesTheOldFile) {
    TempFolder tmp;
    tmp.Write("settings.ini", "precious");
    // The writer gives up half-way.
    EXPECT_FALSE(platform::WriteFileSafely(tmp / "settings.ini", [](std::FILE* f) {
        // Bytes have already gone to the stream when the callback returns false, so its result
        // alone must stop the replacement.
        std::fputs("half", f);
        return false;
    }));
    EXPECT_EQ(tmp.Read("settings.ini"), "precious");
    EXPECT_EQ(entryCount(tmp.Path()), 1u);

    // The file system refuses the bytes (a file-size limit stands in for a full disk).
    {
        // 4 bytes against 4096 makes the write fail part-way. The braces end the limit before the
        // test writes again.
        FileSizeLimit limit(4);
        EXPECT_FALSE(platform::WriteFileSafely(tmp / "settings.ini", std::string(4096, 'x')));
    }
    EXPECT_EQ(tmp.Read("settings.ini"), "precious");
    EXPECT_EQ(entryCount(tmp.Path()), 1u);

    // A folder in the way, a missing folder.
    tmp.Write("dir/x", "");
    EXPECT_FALSE(platform::WriteFileSafely(tmp / "dir", "x"));
    EXPECT_FALSE(platform::WriteFileSafely(tmp / "missing/a.ini", "x"));
    // The two are settings.ini and dir; dir/x lies a level deeper, and the refused write must not
    // have created "missing".
    EXPECT_EQ(entryCount(tmp.Path()), 2u);
}

TEST(SafeWrite, KeepsBrokenFilesAside) {
    TempFolder tmp;
    tmp.Write("Ann1.profile", "broken one");
    // The result carries the spelling on disk, Ann1, not the one asked for.
    EXPECT_EQ(platform::KeepFileAside(tmp / "ann1.profile"), tmp / "Ann1.profile.bad");
    tmp.Write("Ann1.profile", "broken two");
    // The name .bad is taken, so numbering starts at 2 and the first copy survives.
    EXPECT_EQ(platform::KeepFileAside(tmp / "Ann1.profile"), tmp / "Ann1.profile.bad2");
    EXPECT_EQ(tmp.Read("Ann1.profile.bad"), "broken one");
    EXPECT_EQ(tmp.Read("Ann1.profile.bad2"), "broken two");
    EXPECT_EQ(tmp.Read("Ann1.profile"), "<missing>");
    EXPECT_EQ(platform::KeepFileAside(tmp / "Ann1.profile"), "");
}

// The id of a process that has ended (a child that exits at once and is reaped).
pid_t endedProcessId() {
    // The child leaves through _exit, so it neither runs exit handlers nor flushes stdio buffers
    // copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SafeWrite, StaleTemporaryFilesOfEndedWritersAreRemoved) {
    TempFolder tmp;
    const std::string dead = std::to_string(endedProcessId());
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {
        "settings.ini.tmp" + dead + "-0",
        "profiles/0.profile.new.tmp" + dead + "-12",
        "profiles/Ann/levels/hall.xml.tmp" + dead + "-3",
    };
    // These are near misses of the form target name, ".tmp", process id, "-", number.
    const std::vector<std::string> kept = {
        "settings.ini",
        "settings.ini.tmp" + self + "-1",  // this process may be writing it
        "settings.ini.tmp" + alive + "-1", // so may a process that exists
        "settings.ini.tmp" + dead + "-",   // not the exact form
        "settings.ini.tmp" + dead + "-1x",
        "settings.ini.tmp-" + dead,
        "settings.ini.tmpx" + dead + "-1",
        ".tmp" + dead + "-1",                     // no target name
        "settings.ini.tmp99999999999999999999-1", // no process id
        "notes.tmp" + dead + "-1.txt",
    };
    for (const std::string& name : stale)
        tmp.Write(name, "partial");
    for (const std::string& name : kept)
        tmp.Write(name, "keep");
    // Only files go: a folder or a link of that name stays.
    std::filesystem::create_directories(tmp / ("folder.tmp" + dead + "-1"));
    ASSERT_EQ(::symlink((tmp / "settings.ini").c_str(), (tmp / ("link.tmp" + dead + "-1")).c_str()), 0);

    std::vector<std::string> removed = platform::RemoveStaleTempFiles(tmp.Path());
    // Folder iteration has no specified order, so both lists are sorted before comparing.
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected;
    for (const std::string& name : stale)
        expected.push_back(tmp / name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const std::string& name : kept)
        EXPECT_EQ(tmp.Read(name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_directory(tmp / ("folder.tmp" + dead + "-1")));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / ("link.tmp" + dead + "-1")));
    EXPECT_TRUE(platform::RemoveStaleTempFiles(tmp / "missing").empty());
}

} // namespace
