#include "minigames/tiles/juicer/juicer_elements_adder.h"

#include "base/mersenne_twister.h"
#include "minigames/tiles/common/segment_placer.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <memory>

namespace GameMatch3Juicer {

namespace {

constexpr int kPlacerShuffles = 100;
constexpr int kAlongRows = 1;
constexpr int kMaxRepairPasses = 100000;

// Every element of every run leaves the grid and is deleted.
class RunDiscarder final : public GameMatch3::Match3MatchHandler {
public:
    explicit RunDiscarder(GameMatch3::Match3Grid& grid) : mGrid(grid) {}
    void onMatch(int column, int row, GameMatch3::Match3Element* element) override {
        if (mGrid.getCell(column, row) == element) mGrid.setCell(column, row, nullptr);
        delete element;
    }

private:
    GameMatch3::Match3Grid& mGrid;
};

void put(GameMatch3::Match3Grid& grid, int column, int row,
         std::unique_ptr<GameMatch3::Match3Element> element) {
    if (element == nullptr) return;
    element->column = column;
    element->row = row;
    grid.setCell(column, row, element.release());
}

} // namespace

void JuicerElementsAdder::fullfillGenerationGrid(int minRun, int patternCount, GameMatch3::Match3Grid* target,
                                                 bool drop, std::vector<HALF_MATCH>* halfMatches) {
    GameMatch3::Match3Grid& g = target != nullptr ? *target : planGrid;
    for (int x = 0; x < g.width; ++x)
        for (int y = 0; y < g.height; ++y)
            g.setCell(x, y, nullptr);

    const int stretch = minRun + 1;
    // The count comes from the level file. Along rows no more stretches fit than each row holds
    // side by side; the rest would only come back failed, after a search each (and a vector of
    // that size first), so the count is cut to what the grid can take.
    const int perRow = stretch >= 2 ? g.width / stretch : g.width;
    const int patterns = std::clamp(patternCount, 0, g.height * perRow);
    const std::vector<int> lengths(static_cast<std::size_t>(patterns), stretch);
    SegmentPlacer placer;
    const std::vector<std::size_t> failed =
        placer.placeSegments(g.height, g.width, kPlacerShuffles, kAlongRows, lengths);

    if (halfMatches != nullptr) halfMatches->clear();

    std::vector<std::string> pool;
    const bool canPlant = types != nullptr && types->types.size() >= 2;
    for (std::size_t i = 0; i < placer.placements.size() && canPlant; ++i) {
        const std::vector<Kit::TPoint<int>>& cells = placer.placements[i].cells;
        if (std::find(failed.begin(), failed.end(), i) != failed.end() || cells.size() < 2) continue;
        if (pool.size() < 2) pool = types->types;
        const std::size_t a = static_cast<std::size_t>(platform::Rand()) % pool.size();
        const std::string typeA = pool[a];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(a));
        const std::string typeB = pool[static_cast<std::size_t>(platform::Rand()) % pool.size()];
        const std::size_t odd = Kit::Rand(2) % 2 == 0 ? cells.size() - 2 : 1;

        HALF_MATCH pattern;
        put(g, cells[odd].mX, cells[odd].mY, types->createElement(typeB));
        pattern.cells.push_back({typeB, cells[odd].mX, cells[odd].mY});
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c == odd) continue;
            put(g, cells[c].mX, cells[c].mY, types->createElement(typeA));
            pattern.cells.push_back({typeA, cells[c].mX, cells[c].mY});
        }
        pattern.firstCell = cells.front();
        pattern.lastCell = cells.back();
        pattern.oddCell = cells[odd];
        if (halfMatches != nullptr) halfMatches->push_back(std::move(pattern));
    }

    // With fewer than two types that can be drawn no fill is free of runs, and every repair pass
    // would be spent for nothing: fill once and leave the runs to the board's first check.
    int drawable = 0;
    if (types != nullptr)
        for (const float w : types->weights)
            drawable += w > 0 ? 1 : 0;
    RunDiscarder discarder(g);
    for (int passes = 0;;) {
        for (int x = 0; x < g.width; ++x)
            for (int y = 0; y < g.height; ++y)
                if (g.getCell(x, y) == nullptr && types != nullptr)
                    put(g, x, y, types->createRandomElement());
        if (++passes > kMaxRepairPasses || drawable < 2) break;
        if (g.findMatches(&discarder) == 0) break;
    }

    if (!drop || falling == nullptr) return;
    for (int x = 0; x < g.width; ++x) {
        for (int y = 0; y < g.height; ++y) {
            GameMatch3::Match3Element* element = g.getCell(x, y);
            if (element == nullptr) continue;
            g.setCell(x, y, nullptr);
            falling->addNewElement(x, std::unique_ptr<GameMatch3::Match3Element>(element));
        }
    }
}

} // namespace GameMatch3Juicer
