#pragma once

// The way a player walks a maze, read from the loaded maze: the cells from the party to the
// exit, the furthest of them one click reaches, and where a cell shows on the screen. The maze
// run and the story's players walk it the same way.

#include "base/geometry.h"
#include "minigames/puzzles/maze/maze.h"

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace maze_way {

using CellPos = std::pair<int, int>;

// The cells from the party's cell (left out) to the exit through the walls, found
// breadth-first; empty when the exit cannot be reached (or the party stands in it).
inline std::vector<CellPos> wayToTheExit(GameMaze::Maze& m) {
    using GameMaze::Maze;
    const CellPos start{m.partyColumn(), m.partyRow()};
    const CellPos exit{m.exitColumn(), m.exitRow()};
    std::map<CellPos, CellPos> from{{start, start}};
    std::deque<CellPos> open{start};
    while (!open.empty()) {
        const CellPos c = open.front();
        open.pop_front();
        const int walls = m.cell(c.first, c.second).walls;
        const std::pair<int, CellPos> steps[] = {{Maze::kNorth, {c.first, c.second - 1}},
                                                 {Maze::kSouth, {c.first, c.second + 1}},
                                                 {Maze::kEast, {c.first + 1, c.second}},
                                                 {Maze::kWest, {c.first - 1, c.second}}};
        for (const auto& [wall, next] : steps) {
            if ((walls & wall) != 0 || !m.inGrid(next.first, next.second) || from.count(next) != 0) continue;
            from[next] = c;
            open.push_back(next);
        }
    }
    std::vector<CellPos> way;
    if (from.count(exit) == 0) return way;
    for (CellPos c = exit; c != start; c = from[c])
        way.insert(way.begin(), c);
    return way;
}

// Of the way from index `from` on, the furthest cell whose cells up to it all lie in the
// click's search window around `party` and which itself shows on the screen (two columns and
// one row around the party); `from` when none further does.
inline std::size_t nextClick(const std::vector<CellPos>& way, std::size_t from, CellPos party) {
    std::size_t best = from;
    for (std::size_t i = from; i < way.size(); ++i) {
        const int dc = std::abs(way[i].first - party.first);
        const int dr = std::abs(way[i].second - party.second);
        if (dc > GameMaze::Maze::kClickColumnBound || dr > GameMaze::Maze::kClickRowBound) break;
        if (dc <= 2 && dr <= 1) best = i;
    }
    return best;
}

// Where a cell's centre is on the screen now (the view follows the party).
inline Kit::Point onScreen(const GameMaze::Maze& m, CellPos cell) {
    constexpr int kCell = GameMaze::Maze::kCellSize;
    return {kCell * cell.first + kCell / 2 - m.partyX() + m.screenWidth() / 2,
            kCell * cell.second + kCell / 2 - m.partyY() + m.screenHeight() / 2};
}

} // namespace maze_way
