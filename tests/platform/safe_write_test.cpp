#include "platform/safe_write.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

namespace {

using platform_test::TempFolder;

// Lowers the file-size limit for its scope; writes past it fail with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = mOld;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mOld {};
    void (*mOldHandler)(int) = nullptr;
};

std::size_t entryCount(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

TEST(SafeWrite, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder tmp;
    tmp.Write("Profile.xml", "old");
    ASSERT_EQ(::chmod((tmp / "Profile.xml").c_str(), 0640), 0);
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
        std::fputs("half", f);
        return false;
    }));
    EXPECT_EQ(tmp.Read("settings.ini"), "precious");
    EXPECT_EQ(entryCount(tmp.Path()), 1u);

    // The file system refuses the bytes (a file-size limit stands in for a full disk).
    {
        FileSizeLimit limit(4);
        EXPECT_FALSE(platform::WriteFileSafely(tmp / "settings.ini", std::string(4096, 'x')));
    }
    EXPECT_EQ(tmp.Read("settings.ini"), "precious");
    EXPECT_EQ(entryCount(tmp.Path()), 1u);

    // A folder in the way, a missing folder.
    tmp.Write("dir/x", "");
    EXPECT_FALSE(platform::WriteFileSafely(tmp / "dir", "x"));
    EXPECT_FALSE(platform::WriteFileSafely(tmp / "missing/a.ini", "x"));
    EXPECT_EQ(entryCount(tmp.Path()), 2u);
}

TEST(SafeWrite, KeepsBrokenFilesAside) {
    TempFolder tmp;
    tmp.Write("Ann1.profile", "broken one");
    EXPECT_EQ(platform::KeepFileAside(tmp / "ann1.profile"), tmp / "Ann1.profile.bad");
    tmp.Write("Ann1.profile", "broken two");
    EXPECT_EQ(platform::KeepFileAside(tmp / "Ann1.profile"), tmp / "Ann1.profile.bad2");
    EXPECT_EQ(tmp.Read("Ann1.profile.bad"), "broken one");
    EXPECT_EQ(tmp.Read("Ann1.profile.bad2"), "broken two");
    EXPECT_EQ(tmp.Read("Ann1.profile"), "<missing>");
    EXPECT_EQ(platform::KeepFileAside(tmp / "Ann1.profile"), "");
}

} // namespace
