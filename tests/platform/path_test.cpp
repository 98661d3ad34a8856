#include "platform/path.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

TEST(NormalizePath, Cases) {
    struct Case { const char* name; const char* in; const char* out; };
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
    ScopedCurrentFolder cwd(tmp.Path());
    struct Case { const char* name; std::string in; std::string out; };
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
    tmp.Write("a/Save.dat", "upper");
    tmp.Write("a/save.dat", "lower");
    tmp.Write("a/SAVE.DAT", "all");
    EXPECT_EQ(platform::ResolvePath(tmp / "a/save.dat"), tmp / "a/save.dat");
    // No exact entry: the byte-wise smallest spelling, the same on every run.
    EXPECT_EQ(platform::ResolvePath(tmp / "a/sAVE.dat"), tmp / "a/SAVE.DAT");
}

TEST(IsInsideFolder, Cases) {
    TempFolder tmp;
    ScopedCurrentFolder cwd(tmp.Path());
    struct Case { const char* name; std::string folder; std::string path; bool inside; };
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
