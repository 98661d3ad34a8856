/*
 * Checks the path helpers in two ways: tables of input and expected text for the pure string
 * functions, and real files under a temporary folder for those that touch the disk. FolderTest
 * names a root for its tests and removes it before and after each one, but does not create it, so
 * a test makes its folders first. The app data folder is a setting that outlives a test, so the
 * test that changes it clears it again.
 */
#include "base/path_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(Paths, NamePieces) {
    struct Case {
        std::string (*function)(std::string_view);
        const char* in;
        const char* out;
    };
    // Both separators count and the last one wins: "a/b\c.txt" is cut at the backslash and gives
    // "a/b". A dot counts only in the last piece, so "dir.old\name" gives "name", and only one
    // trailing slash is removed.
    const Case cases[] = {
        {Kit::GetFileDirectory, "a/b\\c.txt", "a/b"},
        {Kit::GetFileDirectory, "name.txt", ""},
        {Kit::GetFileDirectory, "a\\b/c", "a\\b"},
        {Kit::GetFileDirectory, "/x", ""},
        {Kit::GetFileDirectory, "", ""},
        {Kit::GetFileNameNoExt, "dir\\name.ext", "name"},
        {Kit::GetFileNameNoExt, "dir.old\\name", "name"},
        {Kit::GetFileNameNoExt, "name", "name"},
        {Kit::GetFileNameNoExt, "a/b.c/d.e.png", "d.e"},
        {Kit::GetFileNameNoExt, "name.", "name"},
        {Kit::GetFileNameNoExt, "dir/", ""},
        {Kit::RemoveTrailingSlash, "", ""},
        {Kit::RemoveTrailingSlash, "a\\", "a"},
        {Kit::RemoveTrailingSlash, "a/", "a"},
        {Kit::RemoveTrailingSlash, "a//", "a/"},
        {Kit::RemoveTrailingSlash, "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.function(c.in), c.out);
    }
}

TEST(Paths, ResolvePath) {
    struct Case {
        const char* relative;
        const char* base;
        const char* out;
    };
    // Each leading ".." takes one folder off the base: with "data/fonts/" the first removes fonts
    // and the second data, leaving "a.png". With "fonts" the second finds nothing left and stays
    // in the result. A ".." further in, as in "sub/../a.png", is not folded. A base with
    // backslashes turns the slashes of the joined part too.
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
    Kit::SetAppDataFolder("");
}

class FolderTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        mRoot = std::filesystem::temp_directory_path() / ("kit_paths_" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }
    [[nodiscard]] std::string At(const std::string& relative) const { return (mRoot / relative).string(); }

    std::filesystem::path mRoot;
};

TEST_F(FolderTest, MakeDirectoriesWithEitherSeparator) {
    Kit::MakeDirectories(At("a\\b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(mRoot / "a" / "b" / "c"));
    // Existing folders are fine.
    Kit::MakeDirectories(At("a/b/c/d/"));
    EXPECT_TRUE(std::filesystem::is_directory(mRoot / "a" / "b" / "c" / "d"));
}

TEST_F(FolderTest, DeleteTreeRemovesEverything) {
    Kit::MakeDirectories(At("tree/sub/deeper"));
    std::ofstream(At("tree/file.txt")) << "x";
    std::ofstream(At("tree/sub/deeper/file.txt")) << "y";
    EXPECT_TRUE(Kit::DeleteTree(At("tree")));
    EXPECT_FALSE(std::filesystem::exists(mRoot / "tree"));
    EXPECT_FALSE(Kit::DeleteTree(At("tree")));
    EXPECT_FALSE(Kit::DeleteTree("a"));
    EXPECT_FALSE(Kit::DeleteTree(""));
}

TEST_F(FolderTest, FileDateInSecondsSince1970) {
    Kit::MakeDirectories(mRoot.string());
    const std::string file = At("dated.txt");
    std::ofstream(file) << "x";
    // The epoch of file_clock is up to the library, so the Unix time has to be converted, not used
    // as a raw count.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1234567890)));
    // Must follow the write, which sets the time to now; the temporary stream above has already
    // closed.
    std::filesystem::last_write_time(file, when);
    EXPECT_EQ(Kit::GetFileDate(file), 1234567890);
    EXPECT_EQ(Kit::GetFileDate(At("missing.txt")), 0);
}

} // namespace
