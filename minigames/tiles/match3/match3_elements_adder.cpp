#include "minigames/tiles/match3/match3_elements_adder.h"

#include "minigames/tiles/match3/grid_swapper.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_remover.h"

#include <memory>

namespace GameMatch3 {

namespace {

// Random redraws of one new element per type in the table, before each type is tried in turn.
constexpr std::size_t kRandomDrawsPerType = 4;

} // namespace

Match3ElementsAdder::Match3ElementsAdder(Match3FallingElements* falling, const Match3ElementTypes* types,
                                         Match3Grid* grid, GridSwapper* swapper,
                                         NewKeyPieceInFalling* keyPieceAdder)
    : grid(grid), swapper(swapper), falling(falling), types(types), keyPieceAdder(keyPieceAdder),
      planGrid(grid->width, grid->height) {}

void Match3ElementsAdder::fill() {
    preparePlan();
    generateNew();
    handOut();
}

void Match3ElementsAdder::handOut() {
    for (int x = 0; x < grid->width; ++x) {
        const int t = topEmptyRows[static_cast<std::size_t>(x)];
        const int n = newElementsFor(x);
        for (int j = t; j > t - n; --j) {
            if (j < 0) continue;
            Match3Element* element = planGrid.getCell(x, j);
            if (element != nullptr) falling->addNewElement(x, std::unique_ptr<Match3Element>(element));
        }
    }
}

void Match3ElementsAdder::preparePlan() {
    planGrid = Match3Grid(grid->width, grid->height);
    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y)
            planGrid.setCell(x, y, grid->getCell(x, y));
    const bool swapping = swapper != nullptr && swapper->isRunning();
    if (swapping) {
        for (Match3Element* element : {swapper->first, swapper->second})
            if (planGrid.contains(element->column, element->row))
                planGrid.setCell(element->column, element->row, element);
    }
    const auto isSwapCell = [&](int x, int y) {
        return swapping && ((swapper->first->column == x && swapper->first->row == y) ||
                            (swapper->second->column == x && swapper->second->row == y));
    };
    Match3Remover* remover = falling->remover;
    for (int x = 0; x < grid->width; ++x) {
        int r0 = grid->height;
        for (int y = 0; y < grid->height; ++y)
            if (grid->getCell(x, y) != nullptr || isSwapCell(x, y) ||
                (remover != nullptr && remover->isRemovingAt(x, y))) {
                r0 = y;
                break;
            }
        int row = r0 - 1;
        for (const auto& holder : falling->fallingColumns[static_cast<std::size_t>(x)]) {
            if (row >= 0) planGrid.setCell(x, row, holder->element.get());
            --row;
        }
    }
    topEmptyRows.clear();
    for (int x = 0; x < grid->width; ++x) {
        int first = grid->height;
        for (int y = 0; y < grid->height; ++y)
            if (planGrid.getCell(x, y) != nullptr) {
                first = y;
                break;
            }
        topEmptyRows.push_back(first - 1);
    }
}

void Match3ElementsAdder::generateNew() {
    // A candidate is redrawn while it would add to the matches the plan has anyway; only a run
    // through its own cell can, so that cell is looked at instead of the whole plan (a level of
    // few types redraws nearly every cell, and a scan each time made a refill cost the square of
    // the grid). A cell that keeps a run after every draw no longer counts against later ones.
    const std::size_t randomDraws = kRandomDrawsPerType * types->types.size();
    for (int x = 0; x < grid->width; ++x) {
        const int n = newElementsFor(x);
        for (int j = 0; j < n; ++j) {
            const int row = topEmptyRows[static_cast<std::size_t>(x)] - j;
            if (row < 0 || planGrid.getCell(x, row) != nullptr) continue;
            std::unique_ptr<Match3Element> element = types->createRandomElement();
            if (!element) continue;
            const auto makesRun = [&](std::unique_ptr<Match3Element>& candidate) {
                planGrid.setCell(x, row, candidate.get());
                return planGrid.inRun(x, row);
            };
            bool runs = makesRun(element);
            for (std::size_t draw = 0; runs && draw < randomDraws; ++draw) {
                element = types->createRandomElement();
                runs = makesRun(element);
            }
            for (std::size_t i = 0; runs && i < types->types.size(); ++i) {
                if (!(types->weights[i] > 0.0f)) continue;
                element = types->createElement(types->types[i]);
                runs = makesRun(element);
            }
            planGrid.setCell(x, row, element.release());
        }
    }
}

int Match3ElementsAdder::newElementsFor(int column) const {
    int n = grid->height -
            static_cast<int>(falling->fallingColumns[static_cast<std::size_t>(column)].size()) -
            grid->countInColumn(column);
    if (swapper != nullptr && swapper->isRunning() &&
        (column == swapper->first->column || column == swapper->second->column))
        --n;
    return n;
}

} // namespace GameMatch3
