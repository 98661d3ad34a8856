/*
 * Finds and counts runs of equal elements, both in the grid as it stands and for swaps only being
 * considered. collectMatches scans from the cells in four directions and gathers the runs in one
 * list; findMatches reports that list to a handler, and matchesAfterExchange takes it while two
 * cells are exchanged for a moment. candidateMoves leaves the grid alone and asks runLength about
 * the cells around a planned swap. The remaining functions check given cells and adjacency, read
 * the grid's size and delete the elements it owns.
 */
#include "minigames/tiles/match3/match3_grid.h"

#include "base/logger.h"
#include "game/xml_node.h"
#include "minigames/tiles/match3/grid_swapper.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace GameMatch3 {

namespace {

// The four scan directions, in the order every cell runs them.
constexpr int kDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

} // namespace

void Match3Matcher::collectRun(std::vector<Match3Element*>& list) const {
    std::unordered_set<const Match3Element*> listed(list.begin(), list.end());
    collectRun(list, listed);
}

// Walks the run twice: first to learn whether it is long enough, then to list the whole of it,
// start cell included. dx and dy must not both be 0, or the second walk would stay on the start
// cell and never end.
void Match3Matcher::collectRun(std::vector<Match3Element*>& list,
                               std::unordered_set<const Match3Element*>& listed) const {
    const Match3Element* start = grid->getCell(x, y);
    if (start == nullptr) return;
    const auto sameType = [&](int cx, int cy) {
        const Match3Element* next = grid->getCell(cx, cy);
        return next != nullptr && next->type == start->type;
    };
    int n = 1;
    // Counting stops at minLength + 1, since a longer run changes nothing in the test below.
    for (int cx = x + dx, cy = y + dy; n <= minLength && sameType(cx, cy); cx += dx, cy += dy)
        ++n;
    if (n < minLength) return;
    for (int cx = x, cy = y; sameType(cx, cy); cx += dx, cy += dy) {
        Match3Element* element = grid->getCell(cx, cy);
        if (listed.insert(element).second) list.push_back(element);
    }
}

// One set serves all the scans, so an element where a row and a column cross is listed once: two
// runs of three sharing a corner give 5 elements, not 6.
std::vector<Match3Element*> Match3Grid::collectMatches() const {
    std::vector<Match3Element*> list;
    std::unordered_set<const Match3Element*> listed;
    for (int x = 0; x < width; ++x) {
        const int length = static_cast<int>(columns[static_cast<std::size_t>(x)].size());
        for (int y = 0; y < length; ++y)
            for (const auto& direction : kDirections)
                Match3Matcher(this, x, y, direction[0], direction[1], 3).collectRun(list, listed);
    }
    return list;
}

bool Match3Grid::inRun(int x, int y) const {
    const Match3Element* centre = getCell(x, y);
    if (centre == nullptr) return false;
    // Equal types on both sides along one axis, the cell itself counted once.
    const auto equalFrom = [&](int dx, int dy) {
        int n = 0;
        for (const Match3Element* next = getCell(x + dx, y + dy);
             next != nullptr && next->type == centre->type;
             next = getCell(x + (n + 1) * dx, y + (n + 1) * dy))
            ++n;
        return n;
    };
    return equalFrom(1, 0) + equalFrom(-1, 0) + 1 >= 3 || equalFrom(0, 1) + equalFrom(0, -1) + 1 >= 3;
}

// The exchange is real while collectMatches runs, which is why this method is not const. Both
// cells must be put back before returning, as other code reads the same grid.
std::vector<Match3Element*> Match3Grid::matchesAfterExchange(int ax, int ay, int bx, int by) {
    Match3Element* a = getCell(ax, ay);
    Match3Element* b = getCell(bx, by);
    if (a == nullptr || b == nullptr) return {};
    setCell(ax, ay, b);
    setCell(bx, by, a);
    std::vector<Match3Element*> list = collectMatches();
    setCell(ax, ay, a);
    setCell(bx, by, b);
    return list;
}

int Match3Grid::elementCount() const {
    int n = 0;
    for (int x = 0; x < width; ++x)
        n += countInColumn(x);
    return n;
}

int Match3Grid::runLength(Kit::TPoint<int> moving, const Kit::TPoint<int> sideA[2],
                          const Kit::TPoint<int> sideB[2]) const {
    const Match3Element* e = getCell(moving.mX, moving.mY);
    if (e == nullptr) return 0;
    const auto same = [&](Kit::TPoint<int> cell) {
        const Match3Element* other = getCell(cell.mX, cell.mY);
        return other != nullptr && other->type == e->type;
    };
    int count = 1;
    // The farther cell counts only when the nearer one matches, because a gap ends the run. One
    // match on side A and two on side B give 1 + 1 + 2 = 4.
    for (const Kit::TPoint<int>* side : {sideA, sideB})
        if (same(side[0])) {
            ++count;
            if (same(side[1])) ++count;
        }
    return count;
}

// Each test names the cells that would lie beside the moved element once the swap is made. With
// one type in rows 0, 1 and 3 of a column and another in row 2, moving row 3 up counts 1 + 2 = 3.
// A swap can be listed more than once, since both its elements are tested along two axes.
std::vector<CandidateMove> Match3Grid::candidateMoves(int length, const std::string& specialType) const {
    using P = Kit::TPoint<int>;
    std::vector<CandidateMove> moves;
    const auto test = [&](P moving, P a0, P a1, P b0, P b1, P first, P second) {
        const P a[2] = {a0, a1};
        const P b[2] = {b0, b1};
        if (runLength(moving, a, b) == length) {
            // runLength answers 0 for an empty cell, so with a length of 1 or more e is not null
            // here.
            const Match3Element* e = getCell(moving.mX, moving.mY);
            moves.push_back({first, second, e->type == specialType});
        }
    };
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            if (r + 1 < height) {
                const P top{c, r};
                const P bottom{c, r + 1};
                test(bottom, {c - 1, r}, {c - 2, r}, {c + 1, r}, {c + 2, r}, top, bottom);
                test(top, {c - 1, r + 1}, {c - 2, r + 1}, {c + 1, r + 1}, {c + 2, r + 1}, top, bottom);
                // After the swap the other element lies just below (or above) the moved one.
                test(bottom, {c, r - 1}, {c, r - 2}, top, {c, r + 2}, top, bottom);
                test(top, bottom, {c, r - 1}, {c, r + 2}, {c, r + 3}, top, bottom);
            }
            if (c + 1 < width) {
                const P left{c, r};
                const P right{c + 1, r};
                test(right, {c, r - 1}, {c, r - 2}, {c, r + 1}, {c, r + 2}, left, right);
                test(left, {c + 1, r - 1}, {c + 1, r - 2}, {c + 1, r + 1}, {c + 1, r + 2}, left, right);
                test(right, {c - 1, r}, {c - 2, r}, left, {c + 2, r}, left, right);
                test(left, right, {c - 1, r}, {c + 2, r}, {c + 3, r}, left, right);
            }
        }
    }
    return moves;
}

bool Match3Grid::holdsTypes(const std::vector<Match3TypedCell>& cells) const {
    // all_of is true for an empty range, hence the separate test for no cells.
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [&](const Match3TypedCell& c) {
        const Match3Element* e = getCell(c.column, c.row);
        return e != nullptr && e->type == c.type;
    });
}

int Match3Grid::findMatches(Match3MatchHandler* handler) {
    const std::vector<Match3Element*> list = collectMatches();
    // The handler may delete the element it is given, which is not used again here, but not one
    // still to come in the list. Positions are taken from the element, so its column and row must
    // match its cell.
    if (handler != nullptr)
        for (Match3Element* element : list)
            handler->onMatch(element->column, element->row, element);
    return static_cast<int>(list.size());
}

bool areAdjacent(const Match3Element* a, const Match3Element* b) {
    if (a == nullptr || b == nullptr || a == b) return false;
    if (a->column == b->column) return a->row - b->row == 1 || b->row - a->row == 1;
    if (a->row == b->row) return a->column - b->column == 1 || b->column - a->column == 1;
    return false;
}

void readGridSize(const XmlNode& gridNode, int& width, int& height) {
    width = gridNode.getInt("width");
    height = gridNode.getInt("height");
    // One bad side rejects both: 8 x 65 ends as 0 x 0. The values are reset after the log call, so
    // that the message shows what was read.
    if (width >= 1 && width <= kMaxGridSide && height >= 1 && height <= kMaxGridSide) return;
    Kit::GetGameLogger()->Log("Match3", Kit::Logger::Warning,
                              "Grid %d x %d: each side must be 1 to %d; nothing to play", width, height,
                              kMaxGridSide);
    width = 0;
    height = 0;
}

void deleteGridElements(Match3Grid& grid, GridSwapper* swapper) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y) {
            // The cell is emptied before owned goes out of scope and deletes the element, so the
            // grid does not keep a pointer to a deleted one. Falling elements are not reached
            // here; their holders own them.
            std::unique_ptr<Match3Element> owned(grid.getCell(x, y));
            grid.setCell(x, y, nullptr);
        }
    if (swapper != nullptr && swapper->isRunning()) {
        std::unique_ptr<Match3Element> first(swapper->first);
        std::unique_ptr<Match3Element> second(swapper->second);
        swapper->first = nullptr;
        swapper->second = nullptr;
    }
    if (swapper != nullptr) {
        // Cleared without deleting, and also when no swap runs, so that neither keeps pointing at
        // an element deleted above.
        swapper->undoFirst = nullptr;
        swapper->undoSecond = nullptr;
    }
}

} // namespace GameMatch3
