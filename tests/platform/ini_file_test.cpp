/*
 * Checks reading, writing, batching and listing of ini files against real files in a temporary
 * folder. A test puts exact bytes on disk, calls the platform functions with that path, and
 * compares either the returned values or the raw bytes left behind, since a write must keep the
 * line ends, spelling and order of whatever it does not change. Where the question is whether a
 * file was rewritten at all, the inode number answers it. Refused input is judged both by the
 * return value and by the file staying as it was.
 */
#include "platform/ini_file.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using platform_test::TempFolder;

// The CRLF ends are part of the test: a reader that left the carriage return in place would give
// "x" with its quotes unstripped or a stray byte after dw:50. The last section differs from the
// first only in case, so it counts as a repeat and its Later key stays hidden.
const char kSample[] = "; a comment line\r\n"
                       "stray=before any section\r\n"
                       "[Settings]\r\n"
                       "  MusicVolume =  dw:50  \r\n"
                       "Quoted=\"  spaced  \"\r\n"
                       "Single='x'\r\n"
                       "Inner=a \"b\" c\r\n"
                       "Half=\"open\r\n"
                       "Empty=\r\n"
                       "NoEquals\r\n"
                       "Dup=first\r\n"
                       "Dup=second\r\n"
                       "\r\n"
                       "[ Test3D ]\r\n"
                       "RuntimeError=Present: device lost\r\n"
                       "[settings]\r\n"
                       "Later=ignored, only the first section counts\r\n";

TEST(IniFile, ReadsValuesByTheRules) {
    TempFolder tmp;
    const std::string file = tmp.Write("Settings.ini", kSample);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* out;
    };
    // Rows expecting "default" assert a miss. That is why the Empty row matters: a key that is
    // present with nothing after the '=' must give "", not the default.
    const Case cases[] = {
        {"blanks trimmed, case ignored", "SETTINGS", "musicvolume", "dw:50"},
        {"one pair of quotes stripped", "settings", "Quoted", "  spaced  "},
        {"single quotes too", "settings", "Single", "x"},
        {"inner quotes kept", "settings", "Inner", "a \"b\" c"},
        {"unpaired quote kept", "settings", "Half", "\"open"},
        {"empty value is a hit", "settings", "Empty", ""},
        {"line without '=' is no key", "settings", "NoEquals", "default"},
        {"first of duplicate keys", "settings", "Dup", "first"},
        {"blanks inside brackets", "test3d", "RuntimeError", "Present: device lost"},
        {"duplicate section ignored", "settings", "Later", "default"},
        {"lines before sections ignored", "", "stray", "default"},
        {"missing key", "settings", "Nope", "default"},
        {"missing section", "Nope", "MusicVolume", "default"},
        {"names trimmed by the caller too", " Settings ", " MusicVolume ", "dw:50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::GetIniString(c.section, c.key, "default", file), c.out);
    }
    // The default is trimmed like a value read from a file, even when there is no file to read.
    EXPECT_EQ(platform::GetIniString("settings", "x", "  padded default  ", tmp / "missing.ini"),
              "padded default");
    // The resolver finds the file in any case.
    EXPECT_EQ(platform::GetIniString("settings", "Single", "", tmp / "SETTINGS.INI"), "x");
}

// The size counts the terminating NUL, so at most size - 1 characters are copied and the number
// copied is returned. For the seven-letter value, size 5 gives "abcd" and 4, and size 1 leaves
// room for the terminator alone and gives 0.
TEST(IniFile, TruncatesToTheBuffer) {
    TempFolder tmp;
    const std::string file = tmp.Write("a.ini", "[s]\nk=abcdefg\n");
    char buf[8];
    struct Case {
        std::uint32_t size;
        std::uint32_t result;
        const char* text;
    };
    const Case cases[] = {{8, 7, "abcdefg"}, {5, 4, "abcd"}, {2, 1, "a"}, {1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Refilled for each row, so bytes left by the longer text of the row before cannot pass
        // for a correct result.
        std::fill(std::begin(buf), std::end(buf), 'Z');
        EXPECT_EQ(platform::GetIniString("s", "k", "", buf, c.size, file), c.result);
        EXPECT_STREQ(buf, c.text);
        // In the row of size 8 the index c.size would lie outside buf, so that row has no byte to
        // check.
        if (c.size < sizeof buf) {
            EXPECT_EQ(buf[c.size], 'Z'); // nothing past the buffer
        }
    }
    // Size 0 has no room even for the terminator, so the call must leave the buffer untouched.
    buf[0] = 'Z';
    EXPECT_EQ(platform::GetIniString("s", "k", "", buf, 0, file), 0u);
    EXPECT_EQ(buf[0], 'Z');
    // A default is cut by the same rule as a value: eight characters into size 5 leave "defa" and
    // a result of 4.
    EXPECT_EQ(platform::GetIniString("s", "missing", "default!", buf, 5, file), 4u);
    EXPECT_STREQ(buf, "defa");
}

TEST(IniFile, WritesCreateReplaceAndAppend) {
    TempFolder tmp;
    const std::string file = tmp / "settings.ini";
    // The file does not exist yet; the write creates it, with plain line feeds as there are no
    // line ends to follow.
    ASSERT_TRUE(platform::WriteIniString("settings", "MusicVolume", "dw:50", file));
    EXPECT_EQ(tmp.Read("settings.ini"), "[settings]\nMusicVolume=dw:50\n");

    // These three writes cover three placements: a new section goes to the end after a blank line,
    // a new key joins its own section although another one follows, and an existing key is
    // replaced where it stands. The spelling already in the file wins, so SETTINGS and musicvolume
    // leave [settings] and MusicVolume as they are.
    ASSERT_TRUE(platform::WriteIniString("Test3D", "RuntimeError", "lost", file));
    ASSERT_TRUE(platform::WriteIniString("SETTINGS", "SfxVolume", "dw:70", file));
    ASSERT_TRUE(platform::WriteIniString("settings", "musicvolume", "dw:20", file));
    EXPECT_EQ(tmp.Read("settings.ini"),
              "[settings]\nMusicVolume=dw:20\nSfxVolume=dw:70\n\n[Test3D]\nRuntimeError=lost\n");
    EXPECT_EQ(platform::GetIniString("settings", "MusicVolume", "", file), "dw:20");

    ASSERT_TRUE(platform::DeleteIniKey("settings", "SfxVolume", file));
    // Deleting a key that is not there counts as success and changes nothing.
    ASSERT_TRUE(platform::DeleteIniKey("settings", "NeverThere", file));
    EXPECT_EQ(tmp.Read("settings.ini"), "[settings]\nMusicVolume=dw:20\n\n[Test3D]\nRuntimeError=lost\n");
    EXPECT_EQ(platform::GetIniString("settings", "SfxVolume", "gone", file), "gone");
}

TEST(IniFile, KeepsTheRestOfAnExistingFile) {
    TempFolder tmp;
    // The file uses CRLF and its last line has no line end. New and replaced lines must take up
    // the CRLF, and replacing B has to end that last line.
    const std::string file = tmp.Write("a.ini", "; kept\r\n[One]\r\nA = 1\r\n\r\n[Two]\r\nB=2");
    // C=3 lands right after A = 1, before the blank line that separates the sections; the blanks
    // around the '=' in the untouched line stay.
    ASSERT_TRUE(platform::WriteIniString("one", "C", "3", file));
    ASSERT_TRUE(platform::WriteIniString("two", "b", "two", file));
    EXPECT_EQ(tmp.Read("a.ini"), "; kept\r\n[One]\r\nA = 1\r\nC=3\r\n\r\n[Two]\r\nB=two\r\n");
}

TEST(IniFile, RefusesWritesThatWouldInjectLines) {
    TempFolder tmp;
    const std::string file = tmp.Write("a.ini", "[s]\nk=v\n");
    struct Case {
        const char* name;
        // Strings rather than pointers, because the NUL row needs its full three bytes; a char
        // pointer would end the value at "a".
        std::string section, key, value;
    };
    const Case cases[] = {
        {"line break in value", "s", "k", "x\n[admin]\nk=1"},
        {"carriage return in key", "s", "k\r", "v"},
        {"'=' in key", "s", "a=b", "v"},
        {"key opening a section", "s", "[k", "v"},
        {"']' in section", "s]", "k", "v"},
        {"NUL in value", "s", "k", std::string("a\0b", 3)},
        {"empty key", "s", "  ", "v"},
        {"empty section", "", "k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::WriteIniString(c.section, c.key, c.value, file));
    }
    // One comparison after the loop covers all rows, as none of them may have touched the file.
    EXPECT_EQ(tmp.Read("a.ini"), "[s]\nk=v\n");
    // A write creates a missing file but not the folders leading to it.
    EXPECT_FALSE(platform::WriteIniString("s", "k", "v", tmp / "no/such/folder/a.ini"));
}

TEST(IniFile, ListsSectionsInFileOrder) {
    TempFolder tmp;
    // The three leading bytes are the UTF-8 byte order mark, which must not hide the first
    // section. [BIRDS] repeats [birds] in another case, so it is not listed again.
    const std::string file =
        tmp.Write("amb.ini", "\xEF\xBB\xBF[birds]\nvolume=1\n[Wind]\n[BIRDS]\n[ water ]\n");
    EXPECT_EQ(platform::GetIniSectionNames(file), (std::vector<std::string>{"birds", "Wind", "water"}));
    EXPECT_TRUE(platform::GetIniSectionNames(tmp / "missing.ini").empty());

    char buf[32];
    // Each name counts with its NUL: 6 + 5 + 6 = 17. The extra NUL that closes the list is written
    // but not counted.
    EXPECT_EQ(platform::GetIniSectionNames(buf, sizeof buf, file), 17u);
    EXPECT_EQ(std::string(buf, 18), std::string("birds\0Wind\0water\0\0", 18));
    // Too small: cut at a name boundary, double-terminated, size − 2.
    EXPECT_EQ(platform::GetIniSectionNames(buf, 14, file), 12u);
    EXPECT_EQ(std::string(buf, 12), std::string("birds\0Wind\0\0", 12));
    // Four bytes cannot hold even the first name, so here the name itself is cut: two letters and
    // two terminators.
    EXPECT_EQ(platform::GetIniSectionNames(buf, 4, file), 2u);
    EXPECT_EQ(std::string(buf, 4), std::string("bi\0\0", 4));
    // The buffer still holds the previous list, so an empty result has to write its terminator.
    EXPECT_EQ(platform::GetIniSectionNames(buf, sizeof buf, tmp / "missing.ini"), 0u);
    EXPECT_EQ(buf[0], '\0');
}

// Tells a replaced file from an untouched one: renaming a new file into place puts another inode
// under the same path. A failed stat gives 0, so comparing two results means something only while
// the file exists.
std::uint64_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

TEST(IniFile, WritesThatChangeNothingLeaveTheFileAlone) {
    TempFolder tmp;
    const std::string file = tmp.Write("s.ini", "[a]\nk=v\n");
    const std::uint64_t before = InodeOf(file);
    ASSERT_TRUE(platform::WriteIniString("a", "k", "v", file));
    EXPECT_EQ(InodeOf(file), before); // a safe write would have renamed a new file in
    ASSERT_TRUE(platform::WriteIniString("a", "k", "w", file));
    EXPECT_NE(InodeOf(file), before);
    EXPECT_EQ(platform::GetIniString("a", "k", "", file), "w");
}

TEST(IniFile, BatchWritesOnceAtItsEndAndReadsSeeItMeanwhile) {
    TempFolder tmp;
    const std::string file = tmp.Write("s.ini", "[a]\nk=v\n");
    const std::string other = tmp.Write("o.ini", "");
    {
        // The end of this scope destroys the batch, and that is when s.ini gets written.
        const platform::IniWriteBatch batch(file);
        ASSERT_TRUE(platform::WriteIniString("a", "k", "1", file));
        ASSERT_TRUE(platform::WriteIniString("b", "n", "2", file));
        // The delete empties [a] but leaves its header, so the next write puts k back under it and
        // [a] still comes first in the final file.
        ASSERT_TRUE(platform::DeleteIniKey("a", "k", file));
        ASSERT_TRUE(platform::WriteIniString("a", "k", "3", file));
        EXPECT_EQ(platform::GetIniString("b", "n", "", file), "2");
        EXPECT_EQ(tmp.Read("s.ini"), "[a]\nk=v\n"); // nothing on disk yet
        // Other files are written at once; a nested batch does nothing.
        ASSERT_TRUE(platform::WriteIniString("x", "y", "z", other));
        EXPECT_EQ(platform::GetIniString("x", "y", "", other), "z");
        { const platform::IniWriteBatch inner(other); }
    }
    EXPECT_EQ(tmp.Read("s.ini"), "[a]\nk=3\n\n[b]\nn=2\n");

    // A batch that changed nothing writes nothing.
    const std::uint64_t before = InodeOf(file);
    {
        const platform::IniWriteBatch batch(file);
        ASSERT_TRUE(platform::WriteIniString("a", "k", "3", file));
    }
    EXPECT_EQ(InodeOf(file), before);

    // A write that the disk refuses is reported once, by the commit.
    const std::string lost = tmp / "missing/s.ini";
    platform::IniWriteBatch batch(lost);
    // Succeeds although the folder does not exist, because within a batch the change is only held
    // in memory until the commit.
    ASSERT_TRUE(platform::WriteIniString("a", "k", "1", lost));
    EXPECT_FALSE(batch.Commit());
    EXPECT_TRUE(batch.Commit());
}

// Ini files are read only when they are regular files of a bounded size: the others read as a
// missing file (the defaults), and a file too large to read is never replaced by a write.
TEST(IniFile, ReadsOnlyRegularFilesOfBoundedSize) {
    TempFolder tmp;
    const std::string fifo = tmp / "fifo.ini";
    // No process writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = tmp / "zero.ini";
    // A link to an endless device: reading until the end of the file would not finish.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string& file : {fifo, zero}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(platform::GetIniString("a", "k", "default", file), "default");
        EXPECT_TRUE(platform::GetIniSectionNames(file).empty());
    }

    std::string big = "[a]\nk=v\n";
    // One byte over the limit, with a valid key at the start, so a reader that took just the first
    // part would give "v" and fail.
    big.resize(platform::kMaxIniFileSize + 1, ';');
    const std::string file = tmp.Write("big.ini", big);
    testing::internal::CaptureStdout();
    EXPECT_EQ(platform::GetIniString("a", "k", "default", file), "default");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ini file \"" + file + "\" not read: larger than " +
                                                          std::to_string(platform::kMaxIniFileSize) +
                                                          " bytes\n");
    // Captured to keep the message out of the test log; its text was already compared above.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(platform::WriteIniString("a", "k", "w", file));
    {
        // Inside a batch the refusal has to come from the write itself, not be put off until the
        // commit.
        const platform::IniWriteBatch batch(file);
        EXPECT_FALSE(platform::WriteIniString("a", "k", "w", file));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(tmp.Read("big.ini"), big);
}

} // namespace
