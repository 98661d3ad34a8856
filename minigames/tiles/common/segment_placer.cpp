#include "minigames/tiles/common/segment_placer.h"

#include "platform/crt_random.h"

#include <algorithm>
#include <functional>

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Random below n, n > 0.
int randBelow(std::size_t n) {
    return platform::Rand() % static_cast<int>(n);
}

} // namespace

Segment makeSegment(Kit::TPoint<int> last, Kit::TPoint<int> first) {
    Segment segment;
    segment.dx = sign(last.mX - first.mX);
    segment.dy = sign(last.mY - first.mY);
    if (segment.dx == 0 && segment.dy == 0) return segment;
    const Kit::TPoint<int> end{last.mX + segment.dx, last.mY + segment.dy};
    for (Kit::TPoint<int> cell = first; !(cell == end); cell = {cell.mX + segment.dx, cell.mY + segment.dy})
        segment.cells.push_back(cell);
    return segment;
}

Segment Segment::prefix(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > cells.size()) return Segment{};
    return makeSegment(cells[static_cast<std::size_t>(n) - 1], cells[0]);
}

void SegmentPlacer::findRowRuns() {
    findRuns(0);
}

void SegmentPlacer::findColumnRuns() {
    findRuns(1);
}

void SegmentPlacer::findRuns(int direction) {
    std::vector<Segment>& runs = freeRuns[static_cast<std::size_t>(direction)];
    runs.clear();
    const int outer = direction == 0 ? occupancy.rows : occupancy.cols;
    const int inner = direction == 0 ? occupancy.cols : occupancy.rows;
    auto at = [direction](int o, int i) {
        return direction == 0 ? Kit::TPoint<int>{i, o} : Kit::TPoint<int>{o, i};
    };
    for (int o = 0; o < outer; ++o) {
        int start = -1;
        for (int i = 0; i < inner; ++i) {
            const Kit::TPoint<int> p = at(o, i);
            const bool taken =
                occupancy.data[static_cast<std::size_t>(p.mY)][static_cast<std::size_t>(p.mX)] != 0;
            if (!taken && start < 0) {
                start = i;
            } else if (taken && start >= 0) {
                runs.push_back(makeSegment(at(o, i - 1), at(o, start)));
                start = -1;
            }
        }
        if (start >= 0) runs.push_back(makeSegment(at(o, inner - 1), at(o, start)));
    }
}

std::size_t SegmentPlacer::firstRunAtLeast(int direction, int n) const {
    const std::vector<Segment>& runs = freeRuns[static_cast<std::size_t>(direction)];
    const auto it = std::find_if(runs.begin(), runs.end(), [n](const Segment& run) {
        return static_cast<long long>(run.cells.size()) >= n;
    });
    return static_cast<std::size_t>(it - runs.begin());
}

void SegmentPlacer::markCells(const Segment& segment, unsigned char value) {
    for (const Kit::TPoint<int>& cell : segment.cells) {
        if (cell.mY < 0 || cell.mY >= occupancy.rows || cell.mX < 0 || cell.mX >= occupancy.cols) continue;
        occupancy.data[static_cast<std::size_t>(cell.mY)][static_cast<std::size_t>(cell.mX)] = value;
    }
}

void SegmentPlacer::nextDirection() {
    directionPos = directions.empty() ? 0 : (directionPos + 1) % directions.size();
}

std::vector<std::size_t> SegmentPlacer::placeSegments(int rows, int columns, int shuffleCount,
                                                      int directionFlags_, std::vector<int> lengths) {
    directionFlags = directionFlags_;
    occupancy.resize(std::max(rows, 0), std::max(columns, 0));
    occupancy.fill(0);
    placements.clear();
    directions.clear();
    for (std::vector<Segment>& runs : freeRuns)
        runs.clear();

    std::stable_sort(lengths.begin(), lengths.end(), std::greater<int>());
    if ((directionFlags & 1) != 0) directions.push_back(0);
    if ((directionFlags & 2) != 0) directions.push_back(1);
    if (directions.empty()) directions = {0, 1};
    directionPos = static_cast<std::size_t>(randBelow(directions.size()));

    std::vector<std::size_t> failed;
    for (const int n : lengths) {
        if (n < 2) {
            // Nothing to take: a run of at least 0 or 1 cells would give no cells anyway.
            placements.push_back(Segment{});
            nextDirection();
            continue;
        }
        bool placed = false;
        for (std::size_t tries = 0; tries < directions.size() && !placed; ++tries) {
            const int d = directions[directionPos];
            findRuns(d);
            const std::size_t run = firstRunAtLeast(d, n);
            if (run < freeRuns[static_cast<std::size_t>(d)].size()) {
                placements.push_back(freeRuns[static_cast<std::size_t>(d)][run].prefix(n));
                markCells(placements.back(), 1);
                placed = true;
            }
            nextDirection();
        }
        if (!placed) {
            failed.push_back(placements.size());
            placements.push_back(Segment{});
        }
    }
    shuffle(shuffleCount);
    return failed;
}

void SegmentPlacer::shuffle(int count) {
    if (placements.empty() || directions.empty()) return;
    directionPos = static_cast<std::size_t>(randBelow(directions.size()));
    for (int step = 0; step < count; ++step) {
        for (std::size_t tries = 1; tries <= directions.size(); ++tries) {
            Segment& placement = placements[static_cast<std::size_t>(randBelow(placements.size()))];
            const int n = static_cast<int>(placement.cells.size());
            const int d = directions[directionPos];
            nextDirection();
            if (n == 0) break; // a length below 2 or a failed one: nothing to move this step
            findRuns(d);
            std::vector<std::size_t> fitting;
            const std::vector<Segment>& runs = freeRuns[static_cast<std::size_t>(d)];
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (static_cast<int>(runs[i].cells.size()) >= n) fitting.push_back(i);
            if (fitting.empty()) continue;
            const Segment& run = runs[fitting[static_cast<std::size_t>(randBelow(fitting.size()))]];
            const int k = static_cast<int>(run.cells.size());
            markCells(placement, 0);
            // Below k − n, so a longer run never gets the segment at its very end.
            const int m = k - n >= 1 ? platform::Rand() % (k - n) : 0;
            const Kit::TPoint<int> first{run.cells[0].mX + m * run.dx, run.cells[0].mY + m * run.dy};
            const Kit::TPoint<int> last{first.mX + (n - 1) * run.dx, first.mY + (n - 1) * run.dy};
            placement = makeSegment(last, first);
            markCells(placement, 1);
            break;
        }
    }
}
