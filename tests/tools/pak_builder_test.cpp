/*
 * Packs small source trees into archives with pak_builder and checks that PakInterface serves the
 * same bytes back, however a name is spelled. The fixture writes the source tree to src/ and makes
 * game/; the reading tests build an archive, move into game/ and mount it by its relative name, so
 * that order has to stay. Other tests compare the printed listing line by line, check which inputs
 * are refused with no archive left behind, and run the command-line tool as a process of its own.
 * The sizes and names in the listings come from SourceFiles(), so a change to that table means
 * changing them too.
 */
#include "tools/pak_builder/pak_builder.h"

#include "base/pak_interface.h"
#include "platform/file.h"
#include "tests/base/pak_test_archive.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pak_test::ReadAll;
using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

// Gives 603 bytes: 600 that step by 7 modulo 256, then CR LF CR. As 7 is odd, the steps pass
// through all 256 byte values, zero included, so reading that stops at a zero byte or translates
// line ends would show up as a difference.
std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>((i * 7) & 0xFF);
    return bytes + "\r\n\r";
}

// Source files of the test archive, relative to its folder, with their contents.
const std::map<std::string, std::string>& SourceFiles() {
    // The map sorts by byte value, which puts Readme.txt first because of its capital; the
    // archive's own order ignores case and puts it after images.
    static const std::map<std::string, std::string> files = {
        {"Readme.txt", "top level"},
        {"images/Menu/Bg.png", Binary()},
        {"images/Menu/deep/x/Y.dat", "deep"},
        {"images/other/keep.txt", "sibling"},
        {"fonts/Small.txt", "line one\r\nline two\r\n"},
        {"sounds/empty.ogg", ""},
    };
    return files;
}

// Puts a whole string in place of one character, so a separator can become a detour: with
// "/other/../", images/Menu/Bg.png turns into images/other/../Menu/other/../Bg.png.
std::string Replace(std::string text, char from, const std::string& to) {
    std::string out;
    for (char c : text)
        out += c == from ? to : std::string(1, c);
    return out;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can be.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Every spelling of a relative name (with '/' separators) that the layer must accept.
std::vector<std::pair<const char*, std::string>> Variants(const std::string& name,
                                                          const std::string& workingFolder) {
    const std::string back = Replace(name, '/', "\\");
    // A name without a folder, such as Readme.txt, comes through the Replace spellings unchanged.
    // The last spelling also raises the letters of the working folder, so matching an absolute
    // name has to ignore case in that part too.
    return {
        {"as stored", back},
        {"forward slashes", name},
        {"lower case", Lower(back)},
        {"upper case", Upper(name)},
        {"leading ./", "./" + name},
        {"leading .\\", ".\\" + back},
        {"doubled separators", Replace(name, '/', "//")},
        {"mixed doubled separators", Replace(name, '/', "\\/\\")},
        {"detour from the first component", "images/../" + name},
        {"detour through a sibling", Replace(name, '/', "/other/../")},
        {"detour after ./", "./sounds\\..\\" + name},
        {"absolute", workingFolder + "/" + name},
        {"absolute, doubled and upper case", Upper(workingFolder + "/" + Replace(name, '/', "//"))},
    };
}

// GoogleTest constructs a new fixture for each test, so the source tree is written afresh and a
// test may add files to src/ without changing what the others pack.
class PakBuilderTest : public testing::Test {
protected:
    PakBuilderTest() {
        for (const auto& [name, contents] : SourceFiles())
            mFolder.Write("src/" + name, contents);
        std::filesystem::create_directories(mFolder / "game");
    }

    TempFolder mFolder;
};

TEST_F(PakBuilderTest, ArchiveReadsBackThroughEveryNameVariant) {
    std::string error;
    ASSERT_TRUE(pak_builder::BuildArchive(mFolder / "src", mFolder / "game/main.pak", error)) << error;

    // The working folder holds nothing but the archive: every byte read comes from it.
    ScopedCurrentFolder current(mFolder / "game");
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    for (const auto& [name, contents] : SourceFiles()) {
        for (const auto& [how, spelling] : Variants(name, mFolder / "game")) {
            SCOPED_TRACE(std::string(how) + ": " + spelling);
            EXPECT_EQ(ReadAll(pak, spelling), contents);
        }
    }
    // A folder is not an entry, a name must start at the archive's root, and a relative path that
    // climbs out of the working folder is not matched, even though it comes back to the same
    // place.
    EXPECT_EQ(ReadAll(pak, "images/Menu"), pak_test::kMissing);
    EXPECT_EQ(ReadAll(pak, "Menu/Bg.png"), pak_test::kMissing);
    EXPECT_EQ(ReadAll(pak, "../game/images/Menu/Bg.png"), pak_test::kMissing);
}

TEST_F(PakBuilderTest, LooseFilesFillWhatTheArchiveLacks) {
    std::string error;
    ASSERT_TRUE(pak_builder::BuildArchive(mFolder / "src", mFolder / "game/main.pak", error)) << error;
    mFolder.Write("game/images/Menu/loose.png", "loose");
    // This name is in the archive too, with other contents; the read below must give the archive's
    // "top level".
    mFolder.Write("game/Readme.txt", "loose readme");

    ScopedCurrentFolder current(mFolder / "game");
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    EXPECT_EQ(ReadAll(pak, "Readme.txt"), "top level");
    for (const auto& [how, spelling] : Variants("images/Menu/loose.png", mFolder / "game")) {
        SCOPED_TRACE(std::string(how) + ": " + spelling);
        EXPECT_EQ(ReadAll(pak, spelling), "loose");
    }

    // Archive entries first, in key order, with their stored times; then the folder's files.
    PakFindData data;
    std::vector<std::string> names;
    // The lower-case pattern has to find the folder Menu both in the archive and on disk.
    PakFindHandle find = pak.FindFirst("images\\menu\\*.*", &data);
    ASSERT_NE(find, kInvalidPakFindHandle);
    EXPECT_EQ(data.mLastWriteTime,
              platform::FileLastWriteTime(mFolder / "src/images/Menu/Bg.png").value_or(1));
    // FindFirst has already filled in the first match, so the name is taken before FindNext
    // overwrites it; a plain while loop would lose Bg.png.
    do
        names.push_back(data.mFileName);
    while (pak.FindNext(find, &data));
    pak.FindClose(find);
    // Y.dat lies deeper, in images\Menu\deep\x, yet it is listed for images\menu, under its last
    // name part only.
    EXPECT_EQ(names, (std::vector<std::string>{"Bg.png", "Y.dat", "loose.png"}));
}

TEST_F(PakBuilderTest, StoresBackslashNamesInKeyOrder) {
    mFolder.Write("src/a_first.txt", "a");
    std::string error;
    // The archive inside its own folder is not packed into itself.
    ASSERT_TRUE(pak_builder::BuildArchive(mFolder / "src", mFolder / "src/self.pak", error)) << error;
    // The second build finds the first self.pak already among the source files and must leave it
    // out as well; the listing below has no line for it.
    ASSERT_TRUE(pak_builder::BuildArchive(mFolder / "src", mFolder / "src/self.pak", error)) << error;
    std::ostringstream listing;
    ASSERT_TRUE(pak_builder::ListArchive(mFolder / "src/self.pak", listing, error)) << error;
    // Each line is the size in bytes, a tab and the stored name. The order ignores case, hence
    // Readme.txt between images and sounds, and the empty file keeps its entry with size 0.
    // Small.txt counts 20 because both of its CR LF pairs are stored as they are.
    EXPECT_EQ(listing.str(), "1\ta_first.txt\n"
                             "20\tfonts\\Small.txt\n"
                             "603\timages\\Menu\\Bg.png\n"
                             "4\timages\\Menu\\deep\\x\\Y.dat\n"
                             "7\timages\\other\\keep.txt\n"
                             "9\tReadme.txt\n"
                             "0\tsounds\\empty.ogg\n");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "src/self.pak.part"));
}

TEST_F(PakBuilderTest, RefusesWhatTheReaderCouldNotServe) {
    std::string error;
    // The two names differ only in case, and lookup ignores case, so one of them could never be
    // reached. They exist side by side only on a file system that tells case apart.
    mFolder.Write("case/Same.txt", "1");
    mFolder.Write("case/sAME.txt", "2");
    EXPECT_FALSE(pak_builder::BuildArchive(mFolder / "case", mFolder / "case.pak", error));
    EXPECT_NE(error.find("letter case"), std::string::npos) << error;

    // The stored name would be 200 + 1 + 60 = 261 bytes, over the limit of 255 that the message
    // names, though each part alone is shorter.
    mFolder.Write("long/" + std::string(200, 'd') + "/" + std::string(60, 'f'), "x");
    EXPECT_FALSE(pak_builder::BuildArchive(mFolder / "long", mFolder / "long.pak", error));
    EXPECT_NE(error.find("255"), std::string::npos) << error;

    EXPECT_FALSE(pak_builder::BuildArchive(mFolder / "none", mFolder / "none.pak", error));
    for (const char* name : {"case.pak", "long.pak", "none.pak", "case.pak.part", "long.pak.part"})
        EXPECT_FALSE(std::filesystem::exists(mFolder / name)) << name;

    // Both failing calls write to this one stream, so the check at the end shows that neither
    // printed part of a listing.
    std::ostringstream listing;
    mFolder.Write("not.pak", "plain text");
    EXPECT_FALSE(pak_builder::ListArchive(mFolder / "not.pak", listing, error));
    EXPECT_NE(error.find("not a pak archive"), std::string::npos) << error;
    EXPECT_FALSE(pak_builder::ListArchive(mFolder / "missing.pak", listing, error));
    EXPECT_TRUE(listing.str().empty());
}

// Names outside ASCII are stored as the file system's UTF-8 bytes, which is what the game
// asks with (its XML data is UTF-8), so an archive and a loose folder serve the same request.
TEST_F(PakBuilderTest, NonAsciiNamesAreStoredAsUtf8) {
    // The hex escape ends at the dot because a dot is no hex digit; a letter from a to f right
    // after it would be read as part of the escape.
    const std::string cafe = "caf\xC3\xA9.txt"; // "café.txt"
    mFolder.Write("utf8/menu/" + cafe, "coffee");
    std::string error;
    ASSERT_TRUE(pak_builder::BuildArchive(mFolder / "utf8", mFolder / "game/main.pak", error)) << error;
    std::ostringstream listing;
    ASSERT_TRUE(pak_builder::ListArchive(mFolder / "game/main.pak", listing, error)) << error;
    EXPECT_EQ(listing.str(), "6\tmenu\\" + cafe + "\n");

    ScopedCurrentFolder current(mFolder / "game");
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    EXPECT_EQ(ReadAll(pak, "menu/" + cafe), "coffee");
    EXPECT_EQ(ReadAll(pak, "MENU\\CAF\xC3\xA9.TXT"), "coffee");          // ASCII letters fold
    EXPECT_EQ(ReadAll(pak, "menu/caf\xE9.txt"), pak_test::kMissing);     // Windows-1252 bytes
    EXPECT_EQ(ReadAll(pak, "menu/CAF\xC3\x89.txt"), pak_test::kMissing); // "É": no folding

    // A name the game could not ask for, and a backslash inside a name, are refused.
    mFolder.Write("cp1252/caf\xE9.txt", "x");
    // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one.
    EXPECT_FALSE(pak_builder::BuildArchive(mFolder / "cp1252", mFolder / "cp1252.pak", error));
    EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
    // Stored names use the backslash as separator, so this single file would read back as b.txt in
    // a folder a.
    mFolder.Write("slash/a\\b.txt", "x");
    EXPECT_FALSE(pak_builder::BuildArchive(mFolder / "slash", mFolder / "slash.pak", error));
    EXPECT_NE(error.find("backslash"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(mFolder / "cp1252.pak"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "slash.pak"));
}

TEST_F(PakBuilderTest, CommandLine) {
    const std::string tool = PAK_BUILDER_PATH;
    const std::string listing = mFolder / "listing.txt";
    // The single quotes keep a path with spaces as one argument for the shell.
    ASSERT_EQ(
        std::system((tool + " build '" + (mFolder / "src") + "' '" + (mFolder / "cli.pak") + "'").c_str()),
        0);
    ASSERT_EQ(std::system((tool + " list '" + (mFolder / "cli.pak") + "' > '" + listing + "'").c_str()), 0);
    EXPECT_NE(mFolder.Read("listing.txt").find("603\timages\\Menu\\Bg.png\n"), std::string::npos);
    // A file that is no archive and a call without a command must both end with a non-zero status;
    // the messages on stderr are dropped to keep the test output readable.
    EXPECT_NE(std::system((tool + " list '" + (mFolder / "src/Readme.txt") + "' 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
}

} // namespace
