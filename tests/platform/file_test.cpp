/*
 * Exercises file opening, file times and whole-file mapping against real files in a temporary
 * folder that each test creates for itself. Files are written under one spelling and opened under
 * another, so most checks also cover the lookup that ignores case and accepts backslashes.
 * Contents are then read back under the original spelling, which shows that the existing file was
 * used and no second one appeared beside it.
 */
#include "platform/file.h"
#include "platform/mapped_file.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

using platform_test::TempFolder;

// Collects the stream in pieces of up to 64 bytes until fread returns 0, so embedded zero bytes
// survive. A read error ends the loop just as the end of the file does; the caller still owns and
// closes the stream.
std::string readAll(std::FILE* f) {
    std::string s;
    char buf[64];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

TEST(OpenFile, ReadsThroughTheResolverInEveryReadMode) {
    TempFolder tmp;
    tmp.Write("Data/Text.txt", "line1\r\nline2\n");
    // The mode is matched without case too, hence "RB".
    for (const char* mode : {"r", "rb", "rt", "RB"}) {
        SCOPED_TRACE(mode);
        std::FILE* f = platform::OpenFile((tmp / "data\\TEXT.txt").c_str(), mode);
        ASSERT_NE(f, nullptr);
        // No text-mode translation: the bytes come as stored.
        EXPECT_EQ(readAll(f), "line1\r\nline2\n");
        std::fclose(f);
    }
    EXPECT_EQ(platform::OpenFile((tmp / "data/missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(platform::OpenFile(nullptr, "rb"), nullptr);
}

TEST(OpenFile, WritesReplaceAndAppendTheExistingSpelling) {
    TempFolder tmp;
    tmp.Write("Logs/quendal.log", "old\n");
    std::FILE* f = platform::OpenFile((tmp / "LOGS/Quendal.LOG").c_str(), "a+");
    ASSERT_NE(f, nullptr);
    std::fputs("more\n", f);
    std::fclose(f);
    // Had the append created a file under the requested spelling, this one would still hold only
    // "old\n".
    EXPECT_EQ(tmp.Read("Logs/quendal.log"), "old\nmore\n");

    f = platform::OpenFile((tmp / "logs/quendal.log").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(tmp.Read("Logs/quendal.log"), "new\n");

    // A new file lands in the existing folder, whatever case the caller used for it.
    f = platform::OpenFile((tmp / "LOGS/game.log").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(platform::FileExists(tmp / "Logs/game.log"));
    // FileExists is true for regular files only, so an existing folder gives false.
    EXPECT_FALSE(platform::FileExists(tmp / "Logs"));
}

// A FIFO would block the open until a writer comes, and /dev/zero never ends: a read takes a
// regular file only, and gives up at once. Writes are left as they were.
TEST(OpenFile, ReadsRefuseFifosDevicesAndFoldersWithoutWaiting) {
    TempFolder tmp;
    const std::string fifo = tmp / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = tmp / "zero.txt";
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const struct {
        std::string path;
        int error;
    } refused[] = {{fifo, EINVAL}, {zero, EINVAL}, {tmp.Path(), EISDIR}};
    for (const auto& r : refused) {
        for (const char* mode : {"r", "rb", "r+b"}) {
            SCOPED_TRACE(r.path + " " + mode);
            // Cleared each round, so an error left by the previous open cannot satisfy the check
            // below.
            errno = 0;
            EXPECT_EQ(platform::OpenFile(r.path.c_str(), mode), nullptr);
            EXPECT_EQ(errno, r.error);
        }
        EXPECT_FALSE(platform::FileExists(r.path));
        EXPECT_TRUE(platform::PathExists(r.path));
    }
    EXPECT_FALSE(platform::PathExists(tmp / "missing.txt"));

    // A symlink to a regular file reads, and the descriptor blocks normally again.
    tmp.Write("real.txt", "text");
    ASSERT_EQ(::symlink((tmp / "real.txt").c_str(), (tmp / "link.txt").c_str()), 0);
    std::FILE* f = platform::OpenFile((tmp / "link.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(f), "text");
    // O_NONBLOCK must not remain on the descriptor handed to the caller.
    EXPECT_EQ(::fcntl(::fileno(f), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(f);

    platform::MappedFile mapped;
    EXPECT_FALSE(mapped.Open(fifo));
    EXPECT_FALSE(mapped.Open(zero));
}

TEST(FileTime, ConvertsBetweenEpochs) {
    EXPECT_EQ(platform::FileTimeFromUnix(0, 0), platform::kFileTimeOf1970);
    // File times count units of 100 ns: one second is 10000000 of them, and 250 ns is cut down to
    // 2.
    EXPECT_EQ(platform::FileTimeFromUnix(1, 250), platform::kFileTimeOf1970 + 10000002);
    // The part below a second is dropped, not rounded: 25 s plus 9999999 units is still 25.
    EXPECT_EQ(platform::UnixSecondsFromFileTime(platform::kFileTimeOf1970 + 25 * 10000000ull + 9999999), 25);
    // Times before 1970 come back as 0, not as a negative number.
    EXPECT_EQ(platform::UnixSecondsFromFileTime(5), 0);

    TempFolder tmp;
    tmp.Write("a.txt", "x");
    // utimes takes the access time first, then the modification time. They differ here, so
    // returning the wrong one would fail; 500000 microseconds become 5000000 units.
    const struct timeval times[2] = {{1000000000, 0}, {1234567890, 500000}};
    ASSERT_EQ(::utimes((tmp / "a.txt").c_str(), times), 0);
    const auto t = platform::FileLastWriteTime(tmp / "A.TXT");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, platform::kFileTimeOf1970 + 1234567890ull * 10000000 + 5000000);
    EXPECT_FALSE(platform::FileLastWriteTime(tmp / "b.txt").has_value());
}

TEST(MappedFile, MapsWholeFiles) {
    TempFolder tmp;
    // The explicit length keeps the bytes after the embedded zero: 3 + 1 + 4 = 8. Without it the
    // string would stop at "pak".
    const std::string content("pak\0data", 8);
    tmp.Write("main.pak", content);
    tmp.Write("empty.pak", "");

    platform::MappedFile file;
    ASSERT_TRUE(file.Open(tmp / "MAIN.PAK"));
    ASSERT_EQ(file.Size(), content.size());
    EXPECT_EQ(std::memcmp(file.Data(), content.data(), content.size()), 0);

    platform::MappedFile moved(std::move(file));
    // The move hands the mapping over and leaves the source closed.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Data()[4], 'd');

    platform::MappedFile empty;
    ASSERT_TRUE(empty.Open(tmp / "empty.pak"));
    // mmap refuses a length of zero, so an empty file needs its own path and IsOpen cannot be
    // judged by the size.
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_EQ(empty.Size(), 0u);

    platform::MappedFile bad;
    EXPECT_FALSE(bad.Open(tmp / "missing.pak"));
    EXPECT_FALSE(bad.Open(tmp.Path())); // a folder
    EXPECT_FALSE(bad.IsOpen());
    // A failed open releases what was mapped before.
    EXPECT_FALSE(moved.Open(tmp / "missing.pak"));
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Data(), nullptr);
}

} // namespace
