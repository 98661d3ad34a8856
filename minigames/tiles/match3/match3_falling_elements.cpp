/*
 * Moves elements down the screen outside the grid and puts them back into it when they land.
 * makeFall lifts an element out of its cell and addNewElement brings in a fresh one; both wrap it
 * in a holder in the column's list, kept lowest first. update then moves the holders, tests the
 * cell below with rowOf and isCellFree, and hands a landed element to the grid at landingRow. An
 * element belongs either to the grid or to its holder, so its pointer must leave one when it
 * enters the other.
 */
#include "minigames/tiles/match3/match3_falling_elements.h"

#include "game/sound/abstract_sound_system.h"
#include "minigames/tiles/match3/grid_swapper.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "minigames/tiles/match3/match3_sounds.h"

#include <algorithm>
#include <cmath>

namespace GameMatch3 {

Match3FallingElementHolder::Match3FallingElementHolder(std::unique_ptr<Match3Element> element, float y,
                                                       float acceleration, float maxSpeed, float speed)
    : element(std::move(element)), y(y), acceleration(acceleration), maxSpeed(maxSpeed), speed(speed) {}

Match3FallingElementHolder::~Match3FallingElementHolder() = default;

// grid and gridDrawer are used without a null test, while the other pointers may be null. The size
// is copied here, so the grid must keep it.
Match3FallingElements::Match3FallingElements(Match3Grid* grid, Match3GridDrawer* gridDrawer,
                                             Match3Selection* selection, GridSwapper* swapper,
                                             Match3Remover* remover, Match3FallingElementsHandler* handler,
                                             float fallFromY, float acceleration, float maxSpeed,
                                             float initialSpeed)
    : fallFromY(fallFromY), acceleration(acceleration), maxSpeed(maxSpeed), initialSpeed(initialSpeed),
      width(grid->width), height(grid->height), grid(grid), gridDrawer(gridDrawer), selection(selection),
      swapper(swapper), remover(remover), handler(handler),
      fallingColumns(static_cast<std::size_t>(grid->width)) {
    if (AbstractSoundSystem* sounds = effectSounds()) sounds->loadSound("sounds/collide.ogg", "collide", "");
}

Match3FallingElements::~Match3FallingElements() {
    if (AbstractSoundSystem* sounds = effectSounds()) sounds->unloadSound("collide");
}

std::unique_ptr<Match3FallingElementHolder>
Match3FallingElements::newHolder(std::unique_ptr<Match3Element> element, float y) const {
    return std::make_unique<Match3FallingElementHolder>(std::move(element), y, acceleration, maxSpeed,
                                                        initialSpeed);
}

void Match3FallingElements::addNewElement(int column, std::unique_ptr<Match3Element> element) {
    if (!element || column < 0 || column >= width) return; // the element goes with the pointer
    // The newest holder goes to the end as the highest one. With cells 50 high and fallFromY −50,
    // three elements added in a row start at −50, −100 and −150.
    fallingColumns[static_cast<std::size_t>(column)].push_back(newHolder(std::move(element), fallFromY));
    restack();
}

// The order of calls matters: a stack over a hole has to be lifted from its lowest element up,
// since each lift frees the cell that the next call tests.
void Match3FallingElements::makeFall(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height - 1 || !isCellFree(x, y + 1)) return;
    Match3Element* element = grid->getCell(x, y);
    if (element == nullptr) return;
    const float startY = static_cast<float>(y * gridDrawer->geometry.cellHeight + gridDrawer->geometry.top);
    grid->setCell(x, y, nullptr);
    if (selection != nullptr && selection->selected == element) selection->deselect();
    auto& list = fallingColumns[static_cast<std::size_t>(x)];
    // Inserting before the first holder at or above startY keeps the list lowest first. With cells
    // 50 high and top 10, row 2 starts at 110 and goes between holders at 210 and 60.
    const auto at =
        std::find_if(list.begin(), list.end(), [startY](const auto& h) { return h->y <= startY; });
    list.insert(at, newHolder(std::unique_ptr<Match3Element>(element), startY));
    restack();
}

void Match3FallingElements::setStartDelays() {
    for (auto& list : fallingColumns)
        for (std::size_t j = 0; j < list.size(); ++j)
            list[j]->delay = 0.1f * static_cast<float>(j);
}

void Match3FallingElements::restack() {
    const float cellHeight = static_cast<float>(gridDrawer->geometry.cellHeight);
    for (auto& list : fallingColumns)
        for (std::size_t j = 1; j < list.size(); ++j)
            list[j]->y = std::min(list[j]->y, list[j - 1]->y - cellHeight);
}

void Match3FallingElements::update(float dt) {
    // Without this, an idle step would also end with a count of 0 and call onAllFallen again.
    if (fallingCount() == 0) return;
    for (int column = 0; column < width; ++column) {
        auto& list = fallingColumns[static_cast<std::size_t>(column)];
        // Lowest first, so that a holder landing in this step already fills its cell when the one
        // above tests it.
        for (std::size_t j = 0; j < list.size(); ++j) {
            Match3FallingElementHolder& holder = *list[j];
            if (holder.delay > 0) {
                holder.delay -= dt;
            } else {
                holder.y += holder.speed * dt;
                holder.speed = std::min(holder.speed + holder.acceleration * dt, holder.maxSpeed);
                holder.element->update(dt);
            }
            const int below = rowOf(column, static_cast<int>(j)) + 1;
            if (below < height && isCellFree(column, below)) continue;
            if (AbstractSoundSystem* sounds = effectSounds()) sounds->play("collide");
            const int r = landingRow(static_cast<int>(j), column);
            if (r >= 0) {
                // release leaves the holder empty, so the reset below deletes the holder alone.
                // When no cell was free, the element is still inside and is deleted with it.
                Match3Element* element = holder.element.release();
                grid->setCell(column, r, element);
                element->column = column;
                element->row = r;
            }
            list[j].reset();
        }
    }
    // Landed holders stay as nulls until here, which keeps the index j valid in the loop above and
    // is why isFalling tests for null.
    for (auto& list : fallingColumns)
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    restack();
    if (handler != nullptr && fallingCount() == 0) handler->onAllFallen();
}

bool Match3FallingElements::isFalling(const Match3Element* element) const {
    for (const auto& list : fallingColumns)
        for (const auto& holder : list)
            if (holder && holder->element.get() == element) return true;
    return false;
}

int Match3FallingElements::fallingCount() const {
    int n = 0;
    for (const auto& list : fallingColumns)
        n += static_cast<int>(list.size());
    return n;
}

void Match3FallingElements::clearAll() {
    for (auto& list : fallingColumns)
        list.clear();
}

int Match3FallingElements::rowOf(int column, int holderIndex) const {
    const auto& holder =
        fallingColumns[static_cast<std::size_t>(column)][static_cast<std::size_t>(holderIndex)];
    // Truncated toward zero and limited to the int range: a height far off the screen still
    // names a row above the grid.
    const float y = std::clamp(holder->y, -1.0e9f, 1.0e9f);
    int q = static_cast<int>(y) - gridDrawer->geometry.top;
    // Division truncates toward zero, so without this shift a height just above the grid would
    // count as row 0. With top 10 and cells 50 high, y 9 gives −1, then −51, which is row −1.
    if (q < 0) q -= gridDrawer->geometry.cellHeight;
    return q / gridDrawer->geometry.cellHeight;
}

// Going up past filled cells puts a fast faller on top of a stack it has entered: with rows 6 and
// 7 of 8 filled and rowOf at 7, the answer is 5.
int Match3FallingElements::landingRow(int holderIndex, int column) const {
    // A step longer than the rows left (a fast fall from the data) ends in the bottom row.
    for (int row = std::min(rowOf(column, holderIndex), height - 1); row >= 0; --row)
        if (isCellFree(column, row)) return row;
    return -1;
}

bool Match3FallingElements::isCellFree(int column, int row) const {
    if (grid->getCell(column, row) != nullptr) return false;
    if (swapper != nullptr && swapper->isRunning()) {
        // The elements of a running swap are out of the grid, so their cells look empty there. For
        // two cells in one column or row these tests name just those two: (2, 3) and (2, 4) match
        // column 2 with row 3 or 4.
        const bool columnMatches = column == swapper->first->column || column == swapper->second->column;
        const bool rowMatches = row == swapper->first->row || row == swapper->second->row;
        if (columnMatches && rowMatches) return false;
    }
    return remover == nullptr || !remover->isRemovingAt(column, row);
}

void Match3FallingElements::draw(Kit::Graphics* g) {
    const GridDrawer& geometry = gridDrawer->geometry;
    for (int column = 0; column < width; ++column)
        for (const auto& holder : fallingColumns[static_cast<std::size_t>(column)]) {
            if (holder->delay > 0 && holder->y <= 0) continue;
            const Kit::Rect size = gridDrawer->elementSize(holder->element.get());
            const int w = size.mWidth;
            const int h = size.mHeight;
            const int x = column * geometry.cellWidth + geometry.cellWidth / 2 + geometry.left - w / 2;
            const float offset = std::clamp(holder->y - static_cast<float>(geometry.top), -1.0e9f, 1.0e9f);
            // Centred as in cellRect, so a landing causes no jump: with top 10, cells 50 high, a
            // picture 40 high and y 110, this gives 115, as cellRect does for row 2.
            const int y = geometry.cellHeight / 2 + geometry.top - h / 2 + static_cast<int>(offset);
            drawElementAt(g, *holder->element, Kit::Rect(x, y, w, h));
        }
}

} // namespace GameMatch3
