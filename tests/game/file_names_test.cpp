/*
 * Checks small helpers for file names, folder listings, rectangles, points, vectors and lists of
 * owned pointers. Where there are many inputs, a table holds each one with its expected result,
 * and the trace names the row that failed. The name helpers are given plain text, while the
 * listing runs on a real temporary folder. The geometry cases dwell on truncation and on results
 * that would not fit an int.
 */
#include "game/file_names.h"
#include "game/geometry_utils.h"
#include "game/vectors.h"

#include "tests/game/test_files.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>

namespace {

// Only a dot after the last separator starts an extension, and both '/' and '\' separate. So
// "levels.v2/readme" has none, while ".hidden" is all extension and its title is empty.
TEST(FileNames, ExtensionsTitlesAndSuffixes) {
    struct Case {
        const char* path;
        const char* extension;
        const char* stripped;
        const char* title;
    };
    const Case cases[] = {
        {"levels/a.xml", "xml", "levels/a", "a"},
        {"levels\\cave.v2\\a.b.png", "png", "levels\\cave.v2\\a.b", "a.b"},
        {"levels.v2/readme", "", "levels.v2/readme", "readme"},
        {"noext", "", "noext", "noext"},
        {".hidden", "hidden", "", ""},
        {"dir/", "", "dir/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(getExtension(c.path), c.extension);
        EXPECT_EQ(stripExtension(c.path), c.stripped);
        EXPECT_EQ(getFileTitle(c.path), c.title);
    }
    // The new ending is added as given, with no dot supplied, which is what allows "_meta.xml" to
    // follow "levels/a" directly.
    EXPECT_EQ(replaceExtension("levels/a.xml", "_meta.xml"), "levels/a_meta.xml");
    EXPECT_EQ(replaceExtension("levels.d/a", "_meta.xml"), "levels.d/a_meta.xml");
    // The suffix counts only at the end of the name without its extension. If it is not there, as
    // with "_hd" in the folder part, the new ending goes after the whole name, extension included.
    // Only the last of several suffixes is replaced.
    EXPECT_EQ(replaceSuffix("interface/board_hd.xml", "_hd", "_meta.xml"), "interface/board_meta.xml");
    EXPECT_EQ(replaceSuffix("interface_hd/board.xml", "_hd", "_meta.xml"), "interface_hd/board.xml_meta.xml");
    EXPECT_EQ(replaceSuffix("a_x_x", "_x", "!"), "a_x!");
}

TEST(FileNames, ListFolderFilesByExtension) {
    const platform_test::TempFolder folder;
    folder.Write("profiles/b.profile", "");
    folder.Write("profiles/a.PROFILE", "");
    folder.Write("profiles/.c.profile", "");
    folder.Write("profiles/noext", "");
    folder.Write("profiles/other.xml", "");
    // A folder whose name matches the extension must not be listed.
    std::filesystem::create_directories(folder / "profiles/c.profile");

    // The results are this text followed directly by the file name, so the slash has to be part of
    // it.
    const std::string base = (folder / "profiles") + "/";
    std::vector<std::string> files{"kept"};
    ListFolderFiles(base, "profile", files);
    // Found files are added after what the list already held, in sorted order. The extension is
    // compared without regard to case, and the dot file is left out even though its extension
    // matches.
    EXPECT_EQ(files, (std::vector<std::string>{"kept", base + "a.PROFILE", base + "b.profile"}));

    files.clear();
    ListFolderFiles(base, "*", files);
    EXPECT_EQ(files, (std::vector<std::string>{base + "a.PROFILE", base + "b.profile", base + "noext",
                                               base + "other.xml"}));

    files.clear();
    // An empty extension matches nothing, not even the file without one.
    ListFolderFiles(base, "", files);
    EXPECT_TRUE(files.empty());
    ListFolderFiles((folder / "missing") + "/", "*", files);
    EXPECT_TRUE(files.empty());
}

TEST(GeometryUtils, ScaleRectAboutCenter) {
    // The centre (60, 45) stays put: 100 x 50 becomes 50 x 100, so the corner moves to (60 - 25,
    // 45 - 50).
    EXPECT_EQ(scaleRectAboutCenter(Kit::Rect(10, 20, 100, 50), 0.5f, 2.0f), Kit::Rect(35, -5, 50, 100));
    // Half pixels are truncated: 4 x 5 becomes 3 x 2, and the offsets 0.5 and 1.5 become 0 and 1.
    EXPECT_EQ(scaleRectAboutCenter(Kit::Rect(0, 0, 4, 5), 0.75f, 0.4f), Kit::Rect(0, 1, 3, 2));
    // A width beyond the int range is held at the largest int.
    EXPECT_EQ(scaleRectAboutCenter(Kit::Rect(0, 0, 10, 10), 1e20f, 0.0f).mWidth, 2147483647);
}

TEST(GeometryUtils, InverseTransformPoint) {
    Kit::Transform2D transform;
    // The order matters: (10, 10) is first scaled to (20, 40), then moved to (120, 90), and the
    // inverse must undo both.
    transform.Scale(2, 4);
    transform.Translate(100, 50);
    Kit::TPoint<int> point(120, 90);
    inverseTransformPoint(transform, point);
    EXPECT_EQ(point, Kit::TPoint<int>(10, 10));

    // A graphic scaled to 0 contains no point.
    Kit::Transform2D flat;
    flat.Scale(0, 1);
    flat.Translate(5, 5);
    point = Kit::TPoint<int>(5, 5);
    inverseTransformPoint(flat, point);
    EXPECT_EQ(point, Kit::TPoint<int>(kPointOutside, kPointOutside));
    EXPECT_FALSE(Kit::Rect(0, 0, 100, 100).Contains(point));

    // Nearly flat: the answer would leave the int range.
    Kit::Transform2D thin;
    thin.Scale(1e-9f, 1);
    point = Kit::TPoint<int>(1000, 0);
    // 1000 divided by 1e-9 is 1e12, far more than an int can hold, so the point is reported as
    // outside, as for the flat transform.
    inverseTransformPoint(thin, point);
    EXPECT_EQ(point, Kit::TPoint<int>(kPointOutside, kPointOutside));
}

TEST(GeometryUtils, Vectors) {
    EXPECT_FLOAT_EQ(Vec2f(3, 4).length(), 5);
    EXPECT_EQ(Vec2f(3, 4).normalized(), Vec2f(0.6f, 0.8f));
    EXPECT_EQ(Vec2f().normalized(), Vec2f());
    EXPECT_EQ(Vec3f::cross(Vec3f(1, 0, 0), Vec3f(0, 1, 0)), Vec3f(0, 0, 1));
    Vec3f tiny(0.000001f, 0, 0);
    // A vector this short is set to zero and the result is 0, which avoids dividing by a tiny
    // length.
    EXPECT_EQ(tiny.normalize(), 0);
    EXPECT_EQ(tiny, Vec3f());
    Vec3f v(0, 3, 4);
    // normalize returns the reciprocal of the old length, not the length: 1 / 5 for (0, 3, 4).
    EXPECT_FLOAT_EQ(v.normalize(), 0.2f);
    EXPECT_EQ(v, Vec3f(0, 0.6f, 0.8f));
}

// Counts living objects through a reference, so the counter must outlive them. The destructor has
// to be virtual because the list deletes a Derived through a Counted pointer.
struct Counted {
    explicit Counted(int& alive) : mAlive(alive) { ++mAlive; }
    virtual ~Counted() { --mAlive; }
    int& mAlive;
};
struct Derived : Counted {
    using Counted::Counted;
    // Gives Derived memory of its own, which is released only if its own destructor runs.
    std::unique_ptr<int> mExtra = std::make_unique<int>(1);
};

TEST(GeometryUtils, DeleteAllAndClear) {
    int alive = 0;
    // The null entry shows that gaps in the list are allowed.
    std::vector<Counted*> list{new Counted(alive), nullptr, new Derived(alive)};
    EXPECT_EQ(alive, 2);
    deleteAllAndClear(list);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(list.empty());
}

// Width first, then height; truncated; a size inside the box is never enlarged.
TEST(GeometryUtils, FitSizeKeepingAspect) {
    struct Case {
        const char* name;
        int w, h, maxW, maxH, outW, outH;
    };
    // 300 x 200 is cut to width 64, and 200 * 64 / 300 truncates to 42. For 100 x 400 in 50 x 100,
    // the width step gives 50 x 200, still too high, so the height step gives 25 x 100.
    const Case kCases[] = {
        {"wide into a square", 300, 200, 64, 64, 64, 42},
        {"tall into a square", 200, 300, 64, 64, 42, 64},
        {"already inside", 30, 20, 64, 64, 30, 20},
        {"height still too big after the width", 100, 400, 50, 100, 25, 100},
        {"zero size", 0, 0, 64, 64, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The function changes its arguments in place, so it works on copies of the constant row.
        int w = c.w, h = c.h;
        fitSizeKeepingAspect(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
}

// The size is kept; only the position moves, and a rectangle larger than the bounds keeps
// to their top-left edge.
TEST(GeometryUtils, FitRectInside) {
    struct Case {
        const char* name;
        Kit::Rect bounds, wanted, out;
    };
    // Off the right and bottom, the position becomes 1024 - 100 and 768 - 50. For a rectangle
    // larger than the bounds that would give -50, so the top-left limit has to win over the other.
    // In the last row the wanted right edge is INT_MAX + 5, so the sums need a type wider than
    // int.
    const Case kCases[] = {
        {"inside stays", {0, 0, 1024, 768}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"off the right and bottom", {0, 0, 1024, 768}, {1000, 740, 100, 50}, {924, 718, 100, 50}},
        {"off the left and top", {0, 0, 1024, 768}, {-30, -5, 100, 50}, {0, 0, 100, 50}},
        {"bounds not at the origin", {100, 200, 300, 300}, {50, 480, 40, 40}, {100, 460, 40, 40}},
        {"larger than the bounds", {0, 0, 100, 100}, {50, 50, 150, 120}, {0, 0, 150, 120}},
        {"edge sums beyond 32 bits", {INT_MAX - 10, 0, 10, 10}, {INT_MAX, 0, 5, 5}, {INT_MAX - 5, 0, 5, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitRectInside(c.bounds, c.wanted), c.out);
    }
}

} // namespace
