/*
 * Checks the layer that serves files from mounted archives and falls back to the file system. Most
 * tests write an archive into a temporary working folder, mount it, and read through a
 * PakInterface. A handle has either a record, when an archive entry serves it, or a C file, and
 * the two kinds differ in details such as pushing characters back. Further tests cover pattern
 * searches, path normalization, on which archive lookups depend, and the free functions that work
 * on the shared interface.
 */
#include "base/pak_interface.h"

#include "base/pak_file.h"
#include "tests/base/pak_test_archive.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using pak_test::ArchiveText;
using pak_test::kMissing;
using pak_test::PlainArchive;
using pak_test::ReadAll;
using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

// Collects the layer's log lines for the scope of a test.
class CapturedPakLog {
public:
    CapturedPakLog() {
        // The list is static and outlives each capture, so lines from an earlier test have to be
        // dropped first.
        Lines().clear();
        // The lambda captures nothing and so needs the static list to store its lines.
        SetPakLogFunction([](const std::string& line) { Lines().push_back(line); });
    }
    // Removing the function ends the capture, so later tests do not add to this list.
    ~CapturedPakLog() { SetPakLogFunction(nullptr); }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

class PakInterfaceTest : public testing::Test {
protected:
    // Uses mFolder, which must therefore stay declared before mCurrent: members are built in
    // declaration order, whatever the initializer list says.
    PakInterfaceTest() : mCurrent(mFolder.Path()) {}

    // Writes an archive into the working folder and mounts it.
    bool Mount(const std::string& name, const std::string& bytes) {
        // The bare name works for both calls because the temporary folder is also the current one.
        // A refused archive leaves its file in place, which several tests rely on.
        mFolder.Write(name, bytes);
        return mPak.MountArchive(name);
    }

    // Destruction runs in reverse: the interface goes first, then the working folder is given
    // back, and the temporary folder goes last.
    TempFolder mFolder;
    ScopedCurrentFolder mCurrent;
    PakInterface mPak;
};

TEST_F(PakInterfaceTest, ArchiveComesBeforeTheFolder) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"images\\a.txt", "from pak"}})));
    mFolder.Write("images/a.txt", "loose a");
    mFolder.Write("images/b.txt", "loose b");

    EXPECT_EQ(ReadAll(mPak, "images\\a.txt"), "from pak");
    // The read modes are accepted in upper case too and still find the archive entry, although a
    // loose file of the same name exists.
    EXPECT_EQ(ReadAll(mPak, "images\\a.txt", "RT"), "from pak");
    EXPECT_EQ(ReadAll(mPak, "images\\a.txt", "r"), "from pak");
    EXPECT_EQ(ReadAll(mPak, "images\\b.txt"), "loose b");
    EXPECT_EQ(ReadAll(mPak, "images\\c.txt"), kMissing);

    // Any other mode goes to the file system, even for a name the archive holds.
    PakFileHandle* handle = mPak.Open("images\\a.txt", "a+");
    ASSERT_NE(handle, nullptr);
    // A null record means the handle is served by the C file in mFile, so the test may write to it
    // directly. The added text ends up in the loose copy.
    EXPECT_EQ(handle->mRecord, nullptr);
    std::fputs(" more", handle->mFile);
    mPak.Close(handle);
    EXPECT_EQ(mFolder.Read("images/a.txt"), "loose a more");
}

TEST_F(PakInterfaceTest, WrongMagicOrVersionLeavesOnlyTheArchiveItself) {
    const std::string wrongMagic =
        PlainArchive().U32(0x12345678).U32(0).Entry("a.txt", 3).End().Data("pak").ScrambledText();
    // Byte 4 is the first one after the four magic bytes, the low byte of the version. It is
    // replaced by a 1 scrambled like its neighbours, so only the version is wrong.
    const std::string wrongVersion = PlainArchive()
                                         .Header()
                                         .Entry("a.txt", 3)
                                         .End()
                                         .Data("pak")
                                         .ScrambledText()
                                         .replace(4, 1, 1, static_cast<char>(1 ^ Kit::kPakScrambleKey));
    mFolder.Write("a.txt", "loose");
    for (const std::string& bytes : {wrongMagic, wrongVersion}) {
        // A new interface for each round, so that what the first refused mount registered cannot
        // help the second.
        PakInterface pak;
        mFolder.Write("main.pak", bytes);
        CapturedPakLog log;
        EXPECT_FALSE(pak.MountArchive("main.pak"));
        // Like a missing archive, only the false result says so.
        EXPECT_TRUE(CapturedPakLog::Lines().empty());
        // The archive lists an a.txt of its own, but a refused index registers none of its files,
        // so the loose one is served.
        EXPECT_EQ(ReadAll(pak, "a.txt"), "loose");
        EXPECT_EQ(ReadAll(pak, "b.txt"), kMissing);
        // The archive's own entry serves the file unscrambled.
        PakFileHandle* own = pak.Open("MAIN.PAK", "rb");
        ASSERT_NE(own, nullptr);
        // A record here means that the archive layer serves the file, found without regard to
        // case.
        EXPECT_NE(own->mRecord, nullptr);
        pak.Close(own);
        const std::string plain = ReadAll(pak, "main.pak");
        ASSERT_EQ(plain.size(), bytes.size());
        // The data ends in "pak", and its last letter comes out readable only if the bytes were
        // unscrambled. The size is unchanged, since scrambling works byte by byte.
        EXPECT_EQ(plain.back(), 'k');
    }
}

TEST_F(PakInterfaceTest, DamagedIndexRegistersNoEntryAndLogsOnce) {
    // Mounting a sound archive first gives shared.txt a value that the damaged archive would
    // replace if its entries were registered one at a time.
    ASSERT_TRUE(Mount("good.pak", ArchiveText({{"shared.txt", "good"}})));
    // The first two entries are sound; the third reaches past the end of the file.
    const std::string bad = PlainArchive()
                                .Header()
                                .Entry("shared.txt", 3)
                                .Entry("new.txt", 3)
                                .Entry("past.txt", 100)
                                .End()
                                .Data("badnew")
                                .ScrambledText();
    CapturedPakLog log;
    EXPECT_FALSE(Mount("bad.pak", bad));

    // Still the first archive's text: the sound records ahead of the damaged one must not take
    // effect either.
    EXPECT_EQ(ReadAll(mPak, "shared.txt"), "good");
    EXPECT_EQ(ReadAll(mPak, "new.txt"), kMissing);
    EXPECT_EQ(ReadAll(mPak, "past.txt"), kMissing);
    // The file as a whole stays readable under its own name, as with a wrong magic.
    EXPECT_EQ(ReadAll(mPak, "bad.pak").size(), bad.size());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("bad.pak"), std::string::npos) << log.Lines()[0];
    // The message has to name both the archive and the entry that does not fit.
    EXPECT_NE(log.Lines()[0].find("past.txt"), std::string::npos) << log.Lines()[0];

    // Refusals that are not damage stay silent, as before.
    log.Lines().clear();
    EXPECT_FALSE(Mount("magic.pak", PlainArchive().U32(1).U32(0).End().ScrambledText()));
    EXPECT_FALSE(mPak.MountArchive("missing.pak"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PakInterfaceTest, ArchivesOf2GiBAreNotMounted) {
    {
        // Only creates an empty file, because resize_file needs an existing one.
        std::FILE* file = std::fopen((mFolder / "huge.pak").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    // Sparse: no disk space is used.
    std::filesystem::resize_file(mFolder / "huge.pak", 0x80000000ull);
    CapturedPakLog log;
    EXPECT_FALSE(mPak.MountArchive("huge.pak"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("huge.pak"), std::string::npos);
    PakFileHandle* handle = mPak.Open("huge.pak", "rb");
    ASSERT_NE(handle, nullptr);
    // Unlike an archive with a wrong magic, this one gets no entry of its own, so opening it falls
    // through to the file system.
    EXPECT_EQ(handle->mRecord, nullptr);
    mPak.Close(handle);
}

TEST_F(PakInterfaceTest, MissingOrEmptyArchiveMountsNothing) {
    EXPECT_FALSE(mPak.MountArchive("nothing.pak"));
    EXPECT_FALSE(Mount("empty.pak", ""));
    // Two bytes are fewer than the magic takes, so the reader must stop before it gets that far.
    EXPECT_FALSE(Mount("short.pak", "ab"));
}

TEST_F(PakInterfaceTest, LaterEntriesOfTheSameNameWin) {
    ASSERT_TRUE(Mount("one.pak", ArchiveText({{"a.txt", "first"}, {"A.TXT", "second"}, {"b.txt", "only"}})));
    // Names are matched without regard to case, so a.txt and A.TXT share one key and the later
    // record replaces the earlier. The same rule holds between archives, while b.txt keeps its
    // entry from the first.
    EXPECT_EQ(ReadAll(mPak, "a.txt"), "second");
    ASSERT_TRUE(Mount("two.pak", ArchiveText({{"a.txt", "third"}})));
    EXPECT_EQ(ReadAll(mPak, "a.txt"), "third");
    EXPECT_EQ(ReadAll(mPak, "b.txt"), "only");
}

TEST_F(PakInterfaceTest, NameStoredWithForwardSlashesCannotBeOpened) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"dir/f.txt", "x"}, {"dir\\g.txt", "y"}})));
    // Opening turns slashes into backslashes, but the stored name keeps its slash, so the two keys
    // never meet. The reverse works: dir/g.txt finds the entry stored with a backslash.
    EXPECT_EQ(ReadAll(mPak, "dir/f.txt"), kMissing);
    EXPECT_EQ(ReadAll(mPak, "dir\\f.txt"), kMissing);
    EXPECT_EQ(ReadAll(mPak, "dir/g.txt"), "y");
}

TEST_F(PakInterfaceTest, TextReadingDropsCarriageReturns) {
    // Holds carriage returns before line feeds and one on its own before the e, since both kinds
    // are dropped when reading by character.
    const std::string text = "ab\r\ncd\r\n\re";
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"t.txt", text}})));
    EXPECT_EQ(ReadAll(mPak, "t.txt"), text);

    PakFileHandle* handle = mPak.Open("t.txt", "rt");
    ASSERT_NE(handle, nullptr);
    std::string chars;
    for (int c; (c = mPak.GetChar(handle)) != -1;)
        chars += static_cast<char>(c);
    EXPECT_EQ(chars, "ab\ncd\ne");
    // Reading at the end goes on returning -1.
    EXPECT_EQ(mPak.GetChar(handle), -1);

    // GetChar used up the entry, so the line test has to go back to its start.
    ASSERT_EQ(mPak.Seek(handle, 0, SEEK_SET), 0);
    char line[32];
    std::vector<std::string> lines;
    while (mPak.GetLine(line, sizeof line, handle) != nullptr)
        lines.emplace_back(line);
    // The last line has no line feed and is still returned. Only the call after it gives null.
    EXPECT_EQ(lines, (std::vector<std::string>{"ab\n", "cd\n", "e"}));
    mPak.Close(handle);
}

TEST_F(PakInterfaceTest, GetLineStopsAtTheBufferSize) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"t.txt", "abcdefg\nxyz"}})));
    PakFileHandle* handle = mPak.Open("t.txt", "r");
    ASSERT_NE(handle, nullptr);
    // Room for four characters and the terminator. The eight characters of the first line
    // therefore come in two pieces, "abcd" and "efg\n", and a call never runs on into the next
    // line.
    char line[5];
    ASSERT_NE(mPak.GetLine(line, 5, handle), nullptr);
    EXPECT_STREQ(line, "abcd");
    ASSERT_NE(mPak.GetLine(line, 5, handle), nullptr);
    EXPECT_STREQ(line, "efg\n");
    ASSERT_NE(mPak.GetLine(line, 5, handle), nullptr);
    EXPECT_STREQ(line, "xyz");
    // Null at the end of the entry, and also for a buffer of size 0, which has no room even for a
    // terminator.
    EXPECT_EQ(mPak.GetLine(line, 5, handle), nullptr);
    EXPECT_EQ(mPak.GetLine(line, 0, handle), nullptr);
    mPak.Close(handle);
}

TEST_F(PakInterfaceTest, PositionsStayInsideTheEntry) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"ten.bin", "0123456789"}})));
    PakFileHandle* handle = mPak.Open("ten.bin", "rb");
    ASSERT_NE(handle, nullptr);

    struct SeekCase {
        const char* name;
        std::int32_t start, offset;
        int origin;
        long expected;
    };
    // Each case first moves to start, then seeks by offset from origin. Targets are held between 0
    // and the entry's 10 bytes: from 4, an offset of -9 would be -5 and becomes 0. The two extreme
    // offsets would wrap if added in 32 bits. An unknown origin leaves the position alone.
    const SeekCase cases[] = {
        {"end", 3, 0, SEEK_END, 10},
        {"from the end", 0, -2, SEEK_END, 8},
        {"before the start", 5, -3, SEEK_SET, 0},
        {"past the end", 0, 20, SEEK_SET, 10},
        {"relative", 4, 2, SEEK_CUR, 6},
        {"relative before the start", 4, -9, SEEK_CUR, 0},
        {"no overflow forward", 10, INT32_MAX, SEEK_CUR, 10},
        {"no overflow backward", 0, INT32_MIN, SEEK_END, 0},
        {"unknown origin", 7, 1, 9, 7},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        mPak.Seek(handle, c.start, SEEK_SET);
        // The result is 0 even for a target outside the entry, so callers learn the real position
        // only from Tell.
        EXPECT_EQ(mPak.Seek(handle, c.offset, c.origin), 0);
        EXPECT_EQ(mPak.Tell(handle), c.expected);
    }

    mPak.Seek(handle, 0, SEEK_SET);
    // The character is returned as if it had been accepted, but at position 0 there is nothing to
    // step back over.
    EXPECT_EQ(mPak.UngetChar('x', handle), 'x');
    EXPECT_EQ(mPak.Tell(handle), 0);
    EXPECT_EQ(mPak.GetChar(handle), '0');
    // For archive entries this only moves the position back by one; the character passed in is not
    // stored.
    mPak.UngetChar('x', handle);
    EXPECT_EQ(mPak.GetChar(handle), '0'); // the entry's own byte, not the one put back

    // Whole elements only; the partial one is consumed all the same.
    mPak.Seek(handle, 0, SEEK_SET);
    char buffer[16] = {};
    // Three elements of 4 bytes ask for 12, and 10 are left. Two whole elements are counted, yet
    // the two spare bytes are copied as well and the position reaches the end.
    EXPECT_EQ(mPak.Read(buffer, 4, 3, handle), 2u);
    EXPECT_EQ(mPak.Tell(handle), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_NE(mPak.AtEnd(handle), 0);
    EXPECT_EQ(mPak.Read(buffer, 1, 1, handle), 0u);

    mPak.Seek(handle, 8, SEEK_SET);
    // An element size of 0 reads nothing and must not end in a division by zero.
    EXPECT_EQ(mPak.Read(buffer, 0, 5, handle), 0u);
    EXPECT_EQ(mPak.Tell(handle), 8);
    // Size times count would overflow here, so the request must be limited to the two bytes left,
    // which is one element.
    EXPECT_EQ(mPak.Read(buffer, 2, SIZE_MAX, handle), 1u);
    EXPECT_EQ(mPak.Tell(handle), 10);
    mPak.Close(handle);
}

TEST_F(PakInterfaceTest, AtEndRightAfterTheLastByte) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"xy.txt", "xy"}, {"empty.txt", ""}})));
    PakFileHandle* handle = mPak.Open("xy.txt", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(mPak.AtEnd(handle), 0);
    EXPECT_EQ(mPak.GetChar(handle), 'x');
    EXPECT_EQ(mPak.AtEnd(handle), 0);
    EXPECT_EQ(mPak.GetChar(handle), 'y');
    // The end is reported as soon as the last byte is taken, whereas feof in the C library waits
    // for a read that fails.
    EXPECT_NE(mPak.AtEnd(handle), 0);
    mPak.Close(handle);

    PakFileHandle* empty = mPak.Open("empty.txt", "rb");
    ASSERT_NE(empty, nullptr);
    // An empty entry is at its end right after opening, before the first read.
    EXPECT_NE(mPak.AtEnd(empty), 0);
    char line[4];
    EXPECT_EQ(mPak.GetLine(line, 4, empty), nullptr);
    mPak.Close(empty);
}

TEST_F(PakInterfaceTest, WideOperationsServeNothing) {
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"a.txt", "a"}})));
    // Null although the archive holds the name, so null from the wide overload does not mean that
    // the file is missing.
    EXPECT_EQ(mPak.Open(std::wstring(L"a.txt"), std::wstring(L"rb")), nullptr);
    PakFileHandle* handle = mPak.Open("a.txt", "rb");
    wchar_t line[4] = {L'q', 0};
    // The wide version hands back the buffer untouched and does not advance, so a loop that waits
    // for null would not end.
    EXPECT_EQ(mPak.GetLine(line, 4, handle), line);
    EXPECT_EQ(line[0], L'q');
    EXPECT_EQ(mPak.Tell(handle), 0);
    mPak.Close(handle);
}

TEST_F(PakInterfaceTest, PlainFilesBehaveLikeTheCRuntime) {
    mFolder.Write("plain.txt", "a\r\nb");
    PakFileHandle* handle = mPak.Open("PLAIN.TXT", "rb"); // resolved without regard to case
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(mPak.GetChar(handle), 'a');
    EXPECT_EQ(mPak.GetChar(handle), '\r');
    // For plain files the character put back is the one read next, unlike for archive entries,
    // where the entry's own byte returns.
    EXPECT_EQ(mPak.UngetChar('z', handle), 'z');
    EXPECT_EQ(mPak.GetChar(handle), 'z');
    // Seeking also discards pushed-back characters. The file has 4 bytes, so one before the end is
    // position 3.
    EXPECT_EQ(mPak.Seek(handle, -1, SEEK_END), 0);
    EXPECT_EQ(mPak.Tell(handle), 3);
    char buffer[4];
    // Asking for more than the single byte left runs into the end, and that is what sets the end
    // flag for a plain file.
    EXPECT_EQ(mPak.Read(buffer, 1, 4, handle), 1u);
    EXPECT_NE(mPak.AtEnd(handle), 0);
    EXPECT_EQ(mPak.Close(handle), 0);
}

TEST_F(PakInterfaceTest, ThreadsReadEntriesAtTheSameTime) {
    // 31 is odd, so the steps run through all 256 byte values, the carriage return and zero among
    // them.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += static_cast<char>(i * 31);
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"big.bin", big}, {"small.txt", "small\r\nline"}})));
    // Sized before the threads start and then written by one thread per slot, so the strings need
    // no lock. What the threads share is the interface.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        // The index is copied into each thread because the loop variable changes, while the rest
        // is reached by reference and lives until the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                results[t] = ReadAll(mPak, t % 2 ? "big.bin" : "small.txt");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], t % 2 ? big : "small\r\nline");
}

struct FindCase {
    const char* pattern;
    std::vector<std::string> names;
};

TEST_F(PakInterfaceTest, EnumerationListsArchiveEntriesFirst) {
    // Written out of order and with mixed case: the search lists entries by normalized key, so
    // a.png comes before b.png. The gfxtra entry shares only the beginning of its name with the
    // folder.
    ASSERT_TRUE(Mount("main.pak", ArchiveText({{"gfx\\b.png", "bb"},
                                               {"Gfx\\a.png", "a"},
                                               {"gfx\\sub\\c.png", "ccc"},
                                               {"gfxtra\\d.png", ""},
                                               {"other\\e.png", ""}})));
    mFolder.Write("gfx/z.png", "z");
    mFolder.Write("gfx/y.txt", "y");

    // For archive entries a star also reaches into subfolders, which is why c.png appears under
    // gfx\*.*. Matches on disk follow the archive's, and there gfx* finds the folder gfx itself.
    const FindCase cases[] = {
        {"gfx\\*.*", {"a.png", "b.png", "c.png", "y.txt", "z.png"}},
        {"GFX/*.PNG", {"a.png", "b.png", "c.png", "z.png"}},
        // Keys compare byte-wise: "GFXTRA\\" sorts before "GFX\\".
        {"gfx*", {"d.png", "a.png", "b.png", "c.png", "gfx"}},
        {"./gfx/*.txt", {"y.txt"}},
        {"gfx\\z.png", {"z.png"}}, // no star: the file system only
        {"gfx\\b.png", {}},
        {"none\\*.*", {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        PakFindData data;
        std::vector<std::string> names;
        PakFindHandle find = mPak.FindFirst(c.pattern, &data);
        // The handle is invalid when nothing matches. The names then stay empty, which is what the
        // cases without a match expect.
        if (find != kInvalidPakFindHandle) {
            // FindFirst has already filled in the first match, so the name is taken before
            // FindNext is called.
            do
                names.push_back(data.mFileName);
            while (mPak.FindNext(find, &data));
            // Once exhausted, the search keeps answering false, but the handle is still valid and
            // has to be closed.
            EXPECT_FALSE(mPak.FindNext(find, &data));
            EXPECT_TRUE(mPak.FindClose(find));
        }
        EXPECT_EQ(names, c.names);
    }

    PakFindData data;
    PakFindHandle find = mPak.FindFirst("gfx\\sub\\*.*", &data);
    ASSERT_NE(find, kInvalidPakFindHandle);
    EXPECT_EQ(data.mFileName, "c.png");
    EXPECT_EQ(data.mFileSize, 3u);
    // Entries from an archive carry no attributes, so 0 here stands for a plain file.
    EXPECT_EQ(data.mFileAttributes, 0u);
    mPak.FindClose(find);
}

struct NormalizeCase {
    const char* in;
    const char* out;
};

TEST(NormalizePakPath, FoldsSeparatorsDotsAndCase) {
    // A ".." removes the part before it, and one with nothing left to remove vanishes, as in
    // a/../../b → B. At the very start of the path it is kept instead. A single "." is kept
    // wherever it stands, so ./a/b and a/b give different keys.
    const NormalizeCase cases[] = {
        {"images/Menu/bg.png", "IMAGES\\MENU\\BG.PNG"},
        {"a//b\\\\/c", "A\\B\\C"},
        {"./a/b", ".\\A\\B"},
        {"a/b/../c", "A\\C"},
        {"a/../b", "B"},
        {"a/../../b", "B"},
        {"a/b/..//c", "A\\C"},
        {"../a", "..\\A"},
        {"a/./b", "A\\.\\B"},
        {"a.b/c.d", "A.B\\C.D"},
        {"/..", ""},
        {"", ""},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_TRUE(NormalizePakPath(c.in, out));
        EXPECT_EQ(out, c.out);
    }
}

TEST(NormalizePakPath, IsBoundedTo259Characters) {
    std::string out;
    EXPECT_TRUE(NormalizePakPath(std::string(259, 'a'), out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(NormalizePakPath(std::string(260, 'a'), out));
    // The two slashes fold into one, but that one is character 260.
    EXPECT_FALSE(NormalizePakPath(std::string(259, 'a') + "//", out));
    // Bounded while it is written, even where ".." would shorten it again later.
    EXPECT_FALSE(NormalizePakPath(std::string(300, 'a') + "/../b", out));
    // Length is counted on the output: 100,000 slashes fold into a single backslash and stay
    // within the limit.
    EXPECT_TRUE(NormalizePakPath(std::string(100000, '/'), out));
    EXPECT_EQ(out, "\\");
}

TEST(NormalizePakPath, AbsolutePathsUnderTheWorkingFolderBecomeRelative) {
    TempFolder folder;
    ScopedCurrentFolder current(folder.Path());
    std::string out;
    EXPECT_TRUE(NormalizePakPath(folder.Path() + "/images//a.png", out));
    EXPECT_EQ(out, "IMAGES\\A.PNG");
    // This path begins with the same characters as the working folder but names a neighbour of it.
    // The prefix may be removed only where a separator follows, so the result stays absolute and
    // starts with a backslash.
    EXPECT_TRUE(NormalizePakPath(folder.Path() + "x/a.png", out));
    EXPECT_EQ(out.substr(out.size() - 7), "X\\A.PNG");
    EXPECT_EQ(out[0], '\\');
}

TEST(PakFileFunctions, GoThroughTheSharedInterface) {
    PakInterface local;
    // Creating a further interface must not change which one is shared.
    EXPECT_EQ(FindSharedPakInterface(), &gPakInterface);

    TempFolder folder;
    ScopedCurrentFolder current(folder.Path());
    // The shared interface is a global and outlives this test, so entries mounted here could still
    // be found later. Other tests that use it should avoid these names.
    folder.Write("wrapper_main.pak", ArchiveText({{"pak_file_test\\w.txt", "wrapped\r\n"}}));
    folder.Write("pak_file_test/loose.txt", "loose");
    ASSERT_TRUE(MountPakFile("wrapper_main.pak"));

    // Slash and case differ from the stored name, so this passes only if the free function
    // normalizes the path too.
    PakFileHandle* handle = PakFileOpen("pak_file_test/W.TXT", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(PakFileGetC(handle), 'w');
    EXPECT_EQ(PakFileTell(handle), 1);
    // From position 1, two further is 3. That leaves 6 of the 9 bytes, fewer than the 8 asked for,
    // and the carriage return is kept because this reads raw bytes.
    EXPECT_EQ(PakFileSeek(handle, 2, SEEK_CUR), 0);
    char rest[8] = {};
    EXPECT_EQ(PakFileRead(rest, 1, sizeof rest, handle), 6u);
    EXPECT_EQ(std::string(rest, 6), "pped\r\n");
    EXPECT_NE(PakFileEof(handle), 0);
    EXPECT_EQ(PakFileClose(handle), 0);

    // The loose file is not in the archive and shows that the shared interface falls back to the
    // file system as well.
    EXPECT_EQ(ReadAll(gPakInterface, "pak_file_test/loose.txt"), "loose");
    EXPECT_EQ(PakFileOpen("pak_file_test/none.txt", "rb"), nullptr);
}

} // namespace
