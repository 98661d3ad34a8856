#pragma once

// SegmentPlacer: lays straight segments of given lengths into a rows × columns grid so that no
// two share a cell, each at the start of the first free run that holds it, then scatters them by
// random moves. It knows nothing of letters or tiles: it works on an occupancy grid of bytes and
// returns one cell list per requested length. Every random choice uses platform::Rand (the
// 15-bit generator), "random below n" meaning Rand() % n.
//
// A length that fits in no free run of any allowed direction is not retried forever: after one
// try per allowed direction it gets an empty placement, its index is reported, and the placer
// goes on with the next length, so placement i still belongs to the i-th largest length.
// Lengths below 2 get a placement without cells at once and are never moved by the shuffle.

#include "base/geometry.h"
#include "effects/array2d.h"

#include <array>
#include <cstddef>
#include <vector>

// A straight run of cells from the first to the last, each step (dx, dy): (1, 0) along a row,
// (0, 1) down a column, (0, 0) for a segment without cells.
struct Segment {
    std::vector<Kit::TPoint<int>> cells; // x: index inside an occupancy row; y: row index
    int dx = 0;
    int dy = 0;

    // The segment from the first cell to the n-th: makeSegment(cells[n − 1], cells[0]). For
    // n < 1 or more than the cells held, the segment without cells.
    [[nodiscard]] Segment prefix(int n) const;
};

// dx, dy = the signs of (last − first); from `first`, the cells up to and including `last`.
// Equal ends give (0, 0) and no cells at all, so a single free cell never takes a segment.
// The ends must lie on one row, one column or one diagonal.
[[nodiscard]] Segment makeSegment(Kit::TPoint<int> last, Kit::TPoint<int> first);

class SegmentPlacer {
public:
    // Resets the object, places the lengths (sorted descending, each at the start of the first
    // free run, in scan order, that holds it; the direction tried alternates from try to try when
    // both are allowed), then runs shuffle(shuffleCount). Bit 0 of directionFlags allows runs
    // along rows, bit 1 runs down columns; flags with neither bit allow both. Negative sizes
    // count as 0. Returns the indices into `placements` of the lengths that fit nowhere (their
    // placements have no cells), in ascending order.
    std::vector<std::size_t> placeSegments(int rows, int columns, int shuffleCount, int directionFlags,
                                           std::vector<int> lengths);

    // count random moves: each picks a placement and one free run of the current direction that
    // holds it (its own cells still count as taken) and moves it there at a random offset below
    // k − n (0 when k − n < 1); a step tries each allowed direction at most once. The direction
    // position is carried from step to step. Without placements or directions it does nothing.
    void shuffle(int count);

    // Rebuild freeRuns[0] (rows, scanned top down, left to right) or freeRuns[1] (columns, left to
    // right, top down) from occupancy, in scan order; a one-cell stretch gives a run without cells.
    void findRowRuns();
    void findColumnRuns();

    // The position in freeRuns[direction] of the first run with at least n cells, or its size.
    [[nodiscard]] std::size_t firstRunAtLeast(int direction, int n) const;
    // occupancy[y][x] = value for every cell of the segment; cells outside the grid are skipped.
    void markCells(const Segment& segment, unsigned char value);

    im::Array2d<unsigned char> occupancy; // 0 free, 1 taken
    std::array<std::vector<Segment>, 2> freeRuns;
    int directionFlags = 0;
    std::vector<int> directions; // 0 and/or 1, in that order
    std::vector<Segment> placements;
    // The position in `directions` of the next try; carried across shuffle steps.
    std::size_t directionPos = 0;

private:
    void findRuns(int direction);
    void nextDirection();
};
