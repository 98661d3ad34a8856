/*
 * Checks wildcard matching, folder listing, creating and removing folder trees, and the current
 * folder, using real entries in a temporary folder. Paths are often given in another case than on
 * disk, and std::filesystem, which compares names exactly here, confirms which spelling really
 * exists. Tests that change the current folder do so through a scoped guard, since that setting is
 * shared by the whole process.
 */
#include "platform/folder.h"

#include "platform/file.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

// Keeps the listing's order, so the comparisons below check sorting as well as filtering.
std::vector<std::string> names(const std::vector<platform::FolderEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

TEST(MatchWildcard, Cases) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A pattern must cover the whole name, ignoring case. A trailing ".*" may also match nothing,
    // so "*.*" takes "readme" and "base.*" takes "base" but not "based". The long run of "a" has
    // no "b" to end on, which makes a matcher that retries every split of the stars do a great
    // deal of work before it can say no.
    const Case cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*.png", "Bg.PNG", true},
        {"*.png", "bg.png.bak", false},
        {"base*.dmo", "base.dmo", true},
        {"base*.dmo", "BASE12.DMO", true},
        {"base*.dmo", "xbase1.dmo", false},
        {"base.*", "base", true},
        {"base.*", "base.txt", true},
        {"base.*", "based", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"exact.txt", "EXACT.TXT", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(platform::MatchWildcard(c.pattern, c.name), c.match);
    }
}

TEST(ListFolder, FiltersAndSortsByNameWithoutCase) {
    TempFolder tmp;
    tmp.Write("Demos/base2.dmo", "22");
    tmp.Write("Demos/Base1.dmo", "1");
    tmp.Write("Demos/base10.dmo", "");
    tmp.Write("Demos/other.dmo", "");
    tmp.Write("Demos/b.png", "");
    tmp.Write("Demos/A.png", "");
    tmp.Write("Demos/sub/x.txt", "");

    // Names sort character by character, not by number: after "base1", '.' comes before '0', and
    // "base10" comes before "base2" because '1' is below '2'.
    EXPECT_EQ(names(platform::ListFolder(tmp / "demos\\base*.dmo")),
              (std::vector<std::string>{"Base1.dmo", "base10.dmo", "base2.dmo"}));
    EXPECT_EQ(names(platform::ListFolder(tmp / "DEMOS/*.png")), (std::vector<std::string>{"A.png", "b.png"}));
    // Folders are listed among the files, without "." and "..". Ignoring case puts "b.png" before
    // "Base1.dmo"; a plain byte order would swap them.
    EXPECT_EQ(names(platform::ListFolder(tmp / "Demos/*.*")),
              (std::vector<std::string>{"A.png", "b.png", "Base1.dmo", "base10.dmo", "base2.dmo", "other.dmo",
                                        "sub"}));
    EXPECT_TRUE(platform::ListFolder(tmp / "missing/*.*").empty());

    const auto entries = platform::ListFolder(tmp / "Demos/*.*");
    // The indexes rely on the order checked above: base2.dmo is at 4 and the folder "sub" at 6.
    const auto& base2 = entries[4];
    EXPECT_EQ(base2.name, "base2.dmo");
    EXPECT_FALSE(base2.isFolder);
    EXPECT_EQ(base2.size, 2u);
    EXPECT_EQ(base2.lastWriteTime, platform::FileLastWriteTime(tmp / "Demos/base2.dmo").value());
    EXPECT_TRUE(entries[6].isFolder);
    EXPECT_EQ(entries[6].size, 0u);

    // Declared after tmp, so it is destroyed first and the process has left the folder before tmp
    // is cleaned up.
    ScopedCurrentFolder cwd(tmp / "Demos/sub");
    EXPECT_EQ(names(platform::ListFolder("*.*")), (std::vector<std::string>{"x.txt"}));
}

TEST(Folders, CreateDeleteAndRemoveTrees) {
    TempFolder tmp;
    EXPECT_TRUE(platform::CreateFolderTree(tmp / "a\\b\\c"));
    EXPECT_TRUE(platform::CreateFolderTree(tmp / "A/B/c")); // exists already, in another case
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "a/b/c"));
    // The second call reused "a" and made no sibling "A".
    EXPECT_FALSE(std::filesystem::exists(tmp / "A"));

    tmp.Write("a/b/c/file.txt", "x");
    EXPECT_FALSE(platform::DeleteFile(tmp / "a/b/c")); // a folder is not a file
    EXPECT_TRUE(platform::DeleteFile(tmp / "A/B/C/FILE.TXT"));
    EXPECT_FALSE(platform::DeleteFile(tmp / "a/b/c/file.txt"));

    // Removing a tree removes a link inside it, never what the link points to.
    const std::string outside = tmp.Write("keep/precious.txt", "keep");
    tmp.Write("a/b/deep.txt", "x");
    // A removal that followed this link would delete precious.txt, which lies outside the tree.
    ASSERT_EQ(::symlink((tmp / "keep").c_str(), (tmp / "a/b/link").c_str()), 0);
    EXPECT_TRUE(platform::RemoveFolderTree(tmp / "A"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "a"));
    EXPECT_EQ(tmp.Read("keep/precious.txt"), "keep");
    // The tree is already gone, and removing a missing one reports false. The empty path and the
    // root are refused as well.
    EXPECT_FALSE(platform::RemoveFolderTree(tmp / "a"));
    EXPECT_FALSE(platform::RemoveFolderTree(""));
    EXPECT_FALSE(platform::RemoveFolderTree("/"));
}

TEST(Folders, CurrentFolderAndExecutable) {
    TempFolder tmp;
    tmp.Write("Data/x", "");
    const std::string before = platform::CurrentFolder();
    {
        ScopedCurrentFolder cwd(tmp.Path());
        ASSERT_TRUE(platform::SetCurrentFolder("DATA"));
        // The relative "DATA" is looked up in the current folder, and the result carries the
        // spelling on disk.
        EXPECT_EQ(platform::CurrentFolder(), tmp / "Data");
        EXPECT_FALSE(platform::SetCurrentFolder("nowhere"));
    }
    // The guard returns to the folder it started from, even though SetCurrentFolder moved on
    // inside its scope.
    EXPECT_EQ(platform::CurrentFolder(), before);
    const std::string exe = platform::ExecutablePath();
    // Depends on the test program's path: renaming the binary can break this check.
    EXPECT_NE(exe.find("platform_tests"), std::string::npos) << exe;
}

} // namespace
