/*
 * Checks the path helpers against tables of input and expected text, then the stored application
 * data folder. Both slash kinds count as separators throughout, and no case needs its path to
 * exist on disk.
 */
#include "framework/util/path_utils.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* in;
    const char* out;
};

TEST(Paths, FileDirectory) {
    // The cut falls at the last separator of either kind, so a\b/c gives a\b.
    const PathCase cases[] = {
        {"a/b\\c.txt", "a/b"}, {"name.txt", ""}, {"a\\b/c", "a\\b"}, {"/x", ""}, {"", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Kit::GetFileDirectory(c.in), c.out);
    }
}

TEST(Paths, FileNameNoExt) {
    // Only a dot after the last separator starts an extension: dir.old\name stays name, and
    // d.e.png loses just .png.
    const PathCase cases[] = {
        {"dir\\name.ext", "name"}, {"dir.old\\name", "name"}, {"name", "name"},
        {"a/b.c/d.e.png", "d.e"}, {"name.", "name"}, {"dir/", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Kit::GetFileNameNoExt(c.in), c.out);
    }
}

TEST(Paths, RemoveTrailingSlash) {
    // One slash goes per call, so a// still ends in a slash.
    const PathCase cases[] = {
        {"", ""}, {"a\\", "a"}, {"a/", "a"}, {"a//", "a/"}, {"a", "a"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Kit::RemoveTrailingSlash(c.in), c.out);
    }
}

TEST(Paths, ResolvePath) {
    struct Case {
        const char* relative;
        const char* base;
        const char* out;
    };
    // Each leading ../ takes one folder off the base; once the base is used up, the rest stay, so
    // ../../a.png against fonts gives ../a.png. A .. further inside is kept as written.
    const Case cases[] = {
        {"../img/a.png", "fonts/", "img/a.png"},
        {"x.png", "C:\\data\\fonts", "C:\\data\\fonts\\x.png"},
        {"D:\\abs.png", "fonts", "D:\\abs.png"},
        {"./a.png", "fonts", "fonts/a.png"},
        {"../../a.png", "data/fonts/", "a.png"},
        {"../../a.png", "fonts", "../a.png"},
        {"../a.png", "", "../a.png"},
        {"../a.png", "../", "../../a.png"},
        {"/abs/a.png", "fonts", "/abs/a.png"},
        {"sub/../a.png", "fonts", "fonts/sub/../a.png"},
        {"img/a.png", "fonts\\", "fonts\\img\\a.png"},
        {"..\\a.png", "C:\\data\\fonts\\", "C:\\data\\a.png"},
        {"../a.png", "/", "/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relative << " against " << c.base);
        EXPECT_EQ(Kit::ResolvePath(c.relative, c.base), c.out);
    }
}

TEST(Paths, AppDataFolderEndsInASeparator) {
    Kit::SetAppDataFolder("");
    EXPECT_EQ(Kit::GetAppDataFolder(), "");
    Kit::SetAppDataFolder("/home/u/.local/share/Company/Product");
    EXPECT_EQ(Kit::GetAppDataFolder(), "/home/u/.local/share/Company/Product\\");
    Kit::SetAppDataFolder("data/");
    EXPECT_EQ(Kit::GetAppDataFolder(), "data/");
    // The folder outlives this test, so it is emptied again for whichever runs next.
    Kit::SetAppDataFolder("");
}

TEST(Paths, NeverWin9x) {
    EXPECT_FALSE(Kit::IsWin9x());
}

} // namespace
