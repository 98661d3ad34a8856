/*
 * Checks how paths written with backslashes and in any case are turned into paths that exist on a
 * case-sensitive disk. Normalising folds separators, dots and parents; resolving also swaps each
 * component for its spelling on disk, using folder listings that must follow later changes; the
 * containment check decides whether a path stays below a folder after such folding. The tests on
 * disk build their own small trees, and relative paths are read against a temporary current
 * folder.
 */
#include "platform/path.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {

using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

TEST(NormalizePath, Cases) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // A parent removes the component before it if there is one: in a/../../b the first ".." takes
    // away a, the second has nothing left and stays, giving ../b. At the root it is dropped
    // instead. An empty path stays empty, while a path of dots alone becomes ".".
    const Case cases[] = {
        {"backslashes", "images\\Menu\\bg.png", "images/Menu/bg.png"},
        {"dot and doubles", ".\\images\\\\bg.png", "images/bg.png"},
        {"mixed doubles", "a//\\/b", "a/b"},
        {"inner dot", "a/./b/.", "a/b"},
        {"parent folds", "images/../fonts/x.txt", "fonts/x.txt"},
        {"parent at first component", "a/../b", "b"},
        {"leading parent stays", "../x/../y", "../y"},
        {"parents past start", "a/../../b", "../b"},
        {"absolute", "/tmp//x/", "/tmp/x"},
        {"parent at root drops", "/../etc", "/etc"},
        {"only dots", ".\\.", "."},
        {"root", "\\", "/"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::NormalizePath(c.in), c.out);
    }
}

TEST(ResolvePath, MatchesComponentsWithoutCase) {
    TempFolder tmp;
    tmp.Write("images/Menu/bg.png", "x");
    tmp.Write("fonts/Windsor8.txt", "x");
    // The expected results are relative, so they match only while the tree is the current folder.
    // Declared after tmp, this object is destroyed before it.
    ScopedCurrentFolder cwd(tmp.Path());
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Components that match take the spelling on disk, and the rest keep the caller's. A file
    // about to be created as IMAGES/MENU/New.png thus lands in the existing images/Menu.
    const Case cases[] = {
        {"exact", "images/Menu/bg.png", "images/Menu/bg.png"},
        {"data spelling", ".\\IMAGES\\menu\\\\BG.PNG", "images/Menu/bg.png"},
        {"detour through sibling", "Fonts\\..\\Images\\MENU\\bg.png", "images/Menu/bg.png"},
        {"absolute", tmp / "IMAGES/menu/Bg.png", tmp / "images/Menu/bg.png"},
        {"missing file keeps folder spelling", "IMAGES/MENU/New.png", "images/Menu/New.png"},
        {"nothing matches", "Nope\\X.png", "Nope/X.png"},
        {"folder itself", "FONTS", "fonts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ResolvePath(c.in), c.out);
    }
}

TEST(ResolvePath, ExactSpellingWinsOverCaseVariants) {
    TempFolder tmp;
    // These three names are separate files only on a case-sensitive file system.
    tmp.Write("a/Save.dat", "upper");
    tmp.Write("a/save.dat", "lower");
    tmp.Write("a/SAVE.DAT", "all");
    EXPECT_EQ(platform::ResolvePath(tmp / "a/save.dat"), tmp / "a/save.dat");
    // No exact entry: the byte-wise smallest spelling, the same on every run.
    EXPECT_EQ(platform::ResolvePath(tmp / "a/sAVE.dat"), tmp / "a/SAVE.DAT");
}

// The case-insensitive matches come from folder listings kept for the run; a folder that
// changes must be listed again, whether it changed a moment ago (within the file system's
// coarse clock tick) or long after its listing was kept.
TEST(ResolvePath, KeptListingsFollowFolderChanges) {
    TempFolder tmp;
    tmp.Write("old/Keep.png", "x");
    tmp.Write("new/Keep.png", "x");
    // A folder last changed long ago: its listing is kept after the first miss.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // Has to come after the writes above, since adding a file to a folder updates the folder's
    // time.
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "old").c_str(), past, 0), 0);
    for (const char* folder : {"old", "new"}) {
        SCOPED_TRACE(folder);
        const std::string base = tmp / folder;
        EXPECT_EQ(platform::ResolvePath(base + "/KEEP.png"), base + "/Keep.png");
        // Asked before the file exists, so that a listing is already in use when Later.png
        // appears.
        EXPECT_EQ(platform::ResolvePath(base + "/later.PNG"), base + "/later.PNG");

        tmp.Write(std::string(folder) + "/Later.png", "x");
        EXPECT_EQ(platform::ResolvePath(base + "/later.PNG"), base + "/Later.png")
            << "a file added after a miss";

        // A stale listing would still offer Keep.png here; with no match left, the caller's
        // spelling comes back.
        ASSERT_EQ(std::remove((base + "/Keep.png").c_str()), 0);
        EXPECT_EQ(platform::ResolvePath(base + "/KEEP.png"), base + "/KEEP.png") << "a removed file";

        ASSERT_EQ(std::rename((base + "/Later.png").c_str(), (base + "/Renamed.png").c_str()), 0);
        EXPECT_EQ(platform::ResolvePath(base + "/renamed.png"), base + "/Renamed.png") << "a renamed file";
        // The name from before the rename must be gone as well, not just the new one found.
        EXPECT_EQ(platform::ResolvePath(base + "/LATER.png"), base + "/LATER.png");
    }
}

TEST(IsInsideFolder, Cases) {
    TempFolder tmp;
    ScopedCurrentFolder cwd(tmp.Path());
    struct Case {
        const char* name;
        std::string folder;
        std::string path;
        bool inside;
    };
    // The answer depends on the folded path: profiles/x/../y stays inside, while
    // profiles/../settings.ini leaves. Whole components are compared, so profiles2 does not count
    // as profiles, and the folder is not inside itself. In the NUL row the length 19 keeps the
    // text behind the NUL; cut there, the path would be profiles/a and look as if it were inside.
    const Case cases[] = {
        {"plain file", "profiles", "profiles/Ann1.profile", true},
        {"backslashes and case", "profiles", ".\\Profiles\\Ann1.profile", true},
        {"deeper", "profiles/", "profiles/a/b", true},
        {"escape with parents", "profiles", "profiles/../settings.ini", false},
        {"escape far", "profiles", "profiles\\..\\..\\etc\\passwd", false},
        {"parent that comes back", "profiles", "profiles/x/../y", true},
        {"folder itself", "profiles", "profiles/.", false},
        {"sibling with prefix", "profiles", "profiles2/x", false},
        {"absolute outside", "profiles", "/etc/passwd", false},
        {"absolute folder, relative path", tmp / "profiles", "profiles/x", true},
        {"doubled separator from empty name", "profiles", "profiles//etc/passwd", true},
        {"empty path", "profiles", "", false},
        {"embedded NUL", "profiles", std::string("profiles/a\0/../../x", 19), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::IsInsideFolder(c.folder, c.path), c.inside);
    }
}

} // namespace
