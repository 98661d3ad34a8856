#include "minigames/tiles/common/segment_placer.h"

#include "platform/crt_random.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using P = Kit::TPoint<int>;

std::vector<P> cellsOf(const Segment& s) {
    return s.cells;
}

// Checks the placer's invariant: placed cells pairwise distinct, inside the grid, marked 1, and
// every other cell 0. Returns the number of placed cells.
int checkInvariant(const SegmentPlacer& placer) {
    std::set<std::pair<int, int>> seen;
    for (const Segment& s : placer.placements) {
        for (const P& c : s.cells) {
            EXPECT_TRUE(c.mX >= 0 && c.mX < placer.occupancy.cols && c.mY >= 0 &&
                        c.mY < placer.occupancy.rows);
            EXPECT_TRUE(seen.insert({c.mX, c.mY}).second) << "cell shared at " << c.mX << "," << c.mY;
        }
    }
    for (int y = 0; y < placer.occupancy.rows; ++y)
        for (int x = 0; x < placer.occupancy.cols; ++x)
            EXPECT_EQ(placer.occupancy.data[y][x], seen.count({x, y}) ? 1 : 0) << x << "," << y;
    return static_cast<int>(seen.size());
}

// A grid whose rows are given as strings of '0' (free) and '1' (taken).
void setOccupancy(SegmentPlacer& placer, const std::vector<const char*>& rows) {
    const int cols = static_cast<int>(std::char_traits<char>::length(rows[0]));
    placer.occupancy.resize(static_cast<int>(rows.size()), cols);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < cols; ++x)
            placer.occupancy.data[y][static_cast<std::size_t>(x)] = rows[y][x] == '1' ? 1 : 0;
}

TEST(Placer, MakeSegmentStepsBySignsAndEqualEndsGiveNoCells) {
    struct Case {
        const char* name;
        P last, first;
        std::vector<P> cells;
        int dx, dy;
    };
    const Case cases[] = {
        {"along a row", {3, 1}, {1, 1}, {{1, 1}, {2, 1}, {3, 1}}, 1, 0},
        {"down a column", {0, 2}, {0, 0}, {{0, 0}, {0, 1}, {0, 2}}, 0, 1},
        {"backwards", {0, 0}, {2, 0}, {{2, 0}, {1, 0}, {0, 0}}, -1, 0},
        {"equal ends", {4, 4}, {4, 4}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Segment s = makeSegment(c.last, c.first);
        EXPECT_EQ(s.cells, c.cells);
        EXPECT_EQ(s.dx, c.dx);
        EXPECT_EQ(s.dy, c.dy);
    }
    const Segment run = makeSegment({5, 0}, {0, 0});
    EXPECT_EQ(cellsOf(run.prefix(2)), (std::vector<P>{{0, 0}, {1, 0}}));
    EXPECT_TRUE(run.prefix(1).cells.empty());
    EXPECT_TRUE(run.prefix(0).cells.empty()); // never reads before the first cell
    EXPECT_TRUE(run.prefix(7).cells.empty());
}

TEST(Placer, FreeRunsInScanOrderAndSingleCellsHaveNoCells) {
    SegmentPlacer placer;
    setOccupancy(placer, {"001000", "101111"});
    placer.findRowRuns();
    ASSERT_EQ(placer.freeRuns[0].size(), 3u);
    EXPECT_EQ(placer.freeRuns[0][0].cells, (std::vector<P>{{0, 0}, {1, 0}}));
    EXPECT_EQ(placer.freeRuns[0][1].cells, (std::vector<P>{{3, 0}, {4, 0}, {5, 0}}));
    EXPECT_TRUE(placer.freeRuns[0][2].cells.empty()); // the lone free cell of row 1
    EXPECT_EQ(placer.firstRunAtLeast(0, 3), 1u);
    EXPECT_EQ(placer.firstRunAtLeast(0, 4), 3u);

    placer.findColumnRuns();
    // Column 0: (0,0) alone; column 1: (1,0)-(1,1); column 3..5: (x,0) alone each.
    ASSERT_EQ(placer.freeRuns[1].size(), 5u);
    EXPECT_TRUE(placer.freeRuns[1][0].cells.empty());
    EXPECT_EQ(placer.freeRuns[1][1].cells, (std::vector<P>{{1, 0}, {1, 1}}));
    EXPECT_EQ(placer.freeRuns[1][1].dy, 1);
}

TEST(Placer, FirstFitAlongRowsBeforeShuffling) {
    platform::SRand(7);
    SegmentPlacer placer;
    const std::vector<int> lengths{3, 5, 3};
    const auto failed = placer.placeSegments(5, 5, 0, 1, lengths);
    EXPECT_TRUE(failed.empty());
    ASSERT_EQ(placer.placements.size(), 3u);
    EXPECT_EQ(placer.placements[0].cells, (std::vector<P>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(placer.placements[1].cells, (std::vector<P>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(placer.placements[2].cells, (std::vector<P>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(checkInvariant(placer), 11);
}

// Only row 3 is free; a vertical segment elsewhere is moved into it by one shuffle step.
std::set<int> offsetsSeen(int cols, int length) {
    std::set<int> offsets;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        platform::SRand(seed);
        SegmentPlacer placer;
        std::vector<const char*> rows(3, cols == 2 ? "11" : "111111");
        rows.push_back(cols == 2 ? "00" : "000000");
        setOccupancy(placer, rows);
        placer.directions = {0};
        std::vector<P> cells;
        for (int y = 0; y < length; ++y)
            cells.push_back({0, y});
        placer.placements = {Segment{cells, 0, 1}};
        placer.shuffle(1);
        const Segment& moved = placer.placements[0];
        EXPECT_EQ(moved.cells.size(), static_cast<std::size_t>(length));
        EXPECT_EQ(moved.cells.front().mY, 3);
        EXPECT_EQ(moved.dx, 1);
        offsets.insert(moved.cells.front().mX);
    }
    return offsets;
}

TEST(Placer, ShuffleOffsetStaysBelowRunMinusLength) {
    EXPECT_EQ(offsetsSeen(2, 2), (std::set<int>{0}));
    EXPECT_EQ(offsetsSeen(6, 3), (std::set<int>{0, 1, 2}));
}

TEST(Placer, TriesAlternateDirections) {
    // While placing: with room both ways, two equal lengths land in different directions.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        platform::SRand(seed);
        SegmentPlacer placer;
        (void)placer.placeSegments(6, 6, 0, 3, {3, 3});
        EXPECT_NE(placer.placements[0].dx, placer.placements[1].dx) << seed;
    }
    // Across shuffle steps: a lone segment with room both ways always moves, so the same seed
    // run for k and k + 1 steps leaves it lying in the two directions in turn.
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        int previousDx = -1;
        for (int steps = 1; steps <= 8; ++steps) {
            platform::SRand(seed);
            SegmentPlacer placer;
            (void)placer.placeSegments(8, 8, steps, 3, {3});
            const int dx = placer.placements[0].dx;
            if (previousDx >= 0) {
                EXPECT_NE(dx, previousDx) << "seed " << seed << " step " << steps;
            }
            previousDx = dx;
        }
    }
}

TEST(Placer, InvariantHoldsAfterShuffling) {
    struct Case {
        int rows, cols, flags;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {7, 7, 1, {4, 4, 4}},
        {10, 10, 3, {6, 5, 4, 3, 3, 2}},
        {5, 8, 2, {5, 4, 1, 0}},
        {12, 4, 0, {4, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            platform::SRand(seed);
            SegmentPlacer placer;
            const auto failed = placer.placeSegments(c.rows, c.cols, 100, c.flags, c.lengths);
            EXPECT_TRUE(failed.empty());
            int expected = 0;
            for (const int n : c.lengths)
                expected += n >= 2 ? n : 0;
            EXPECT_EQ(checkInvariant(placer), expected) << "seed " << seed;
        }
    }
    // Neither flag bit set: both directions.
    SegmentPlacer placer;
    (void)placer.placeSegments(3, 3, 0, 0, {2});
    EXPECT_EQ(placer.directions, (std::vector<int>{0, 1}));
}

TEST(Placer, UnplaceableLengthIsReportedAndOthersKeepTheirIndices) {
    platform::SRand(3);
    SegmentPlacer placer;
    // 1 × 6, rows only: the 4 takes x 0..3, the 3 fits nowhere, the 2 takes x 4..5.
    const auto failed = placer.placeSegments(1, 6, 50, 1, {2, 0, 3, 1, 4});
    EXPECT_EQ(failed, (std::vector<std::size_t>{1}));
    ASSERT_EQ(placer.placements.size(), 5u);
    EXPECT_EQ(placer.placements[0].cells.size(), 4u);
    EXPECT_TRUE(placer.placements[1].cells.empty());
    EXPECT_EQ(placer.placements[2].cells, (std::vector<P>{{4, 0}, {5, 0}}));
    EXPECT_TRUE(placer.placements[3].cells.empty());
    EXPECT_TRUE(placer.placements[4].cells.empty());
    EXPECT_EQ(checkInvariant(placer), 6);

    // Lengths 0 and 1 beside a movable one: they never gain cells, and no cell leaves the grid.
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        platform::SRand(seed);
        (void)placer.placeSegments(3, 6, 200, 3, {1, 0, 3});
        EXPECT_EQ(placer.placements[0].cells.size(), 3u);
        EXPECT_TRUE(placer.placements[1].cells.empty());
        EXPECT_TRUE(placer.placements[2].cells.empty());
        EXPECT_EQ(checkInvariant(placer), 3);
    }

    // A full grid: every length fails, and the shuffle moves nothing.
    EXPECT_EQ(placer.placeSegments(0, 0, 10, 3, {3, 2}), (std::vector<std::size_t>{0, 1}));
    // No lengths at all: nothing to shuffle.
    EXPECT_TRUE(placer.placeSegments(4, 4, 10, 3, {}).empty());
    EXPECT_TRUE(placer.placements.empty());
}

} // namespace
