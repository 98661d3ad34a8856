/*
 * Exchanges two grid elements over time: both leave the grid, slide across each other and are put
 * back in swapped cells. begin lifts the pair, update counts the time and tells the handler once,
 * and complete must follow to set the pair down. swapBack then makes the same trip with the
 * remembered pair. Match3SwapperDrawer keeps no time of its own and reads progress and the pair
 * from the swapper at each draw.
 */
#include "minigames/tiles/match3/grid_swapper.h"

#include "effects/time_modifiers.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"

#include <algorithm>

void GridSwapper::start(int columnA, int rowA, int columnB, int rowB) {
    undoFirst = nullptr;
    undoSecond = nullptr;
    begin(columnA, rowA, columnB, rowB);
}

void GridSwapper::begin(int columnA, int rowA, int columnB, int rowB) {
    elapsed = 0;
    finished = false;
    first = grid->getCell(columnA, rowA);
    second = grid->getCell(columnB, rowB);
    if (first != nullptr && second != nullptr) {
        grid->setCell(columnA, rowA, nullptr);
        grid->setCell(columnB, rowB, nullptr);
    } else {
        first = nullptr;
        second = nullptr;
    }
}

void GridSwapper::update(float dt) {
    if (!isRunning()) return;
    elapsed += dt;
    if (!finished && elapsed >= animTime) {
        // Set before the call, since the handler may complete this exchange and begin the swap
        // back at once: begin resets the flag, and setting it afterwards would mark the new
        // exchange as already reported.
        finished = true;
        if (handler != nullptr) handler->onSwapFinished();
    }
}

void GridSwapper::complete() {
    if (isRunning()) {
        // The undo pair also tells the direction: start clears it and swapBack leaves it, so a
        // pair still present here means a swap back.
        if (undoFirst != nullptr && undoSecond != nullptr) {
            undoFirst = nullptr;
            undoSecond = nullptr;
        } else {
            undoFirst = first;
            undoSecond = second;
        }
        const int firstColumn = first->column;
        const int firstRow = first->row;
        first->column = second->column;
        first->row = second->row;
        second->column = firstColumn;
        second->row = firstRow;
        grid->setCell(first->column, first->row, first);
        grid->setCell(second->column, second->row, second);
    }
    first = nullptr;
    second = nullptr;
}

float GridSwapper::progress() const {
    // A "Swapper" without "anim_time" reads 0: such a swap is over at once.
    if (!(animTime > 0.0f)) return 1.0f;
    return std::min(elapsed / animTime, 1.0f);
}

// Needs complete to have run: the pair's column and row then name the swapped cells, from which
// begin lifts them again.
void GridSwapper::swapBack() {
    if (undoFirst != nullptr && undoSecond != nullptr)
        begin(undoFirst->column, undoFirst->row, undoSecond->column, undoSecond->row);
}

namespace GameMatch3 {

float Match3SwapperDrawer::easedFraction() const {
    // cosineEase(t, 0, π) is the "smooth" curve, (1 − cos πt) / 2, held at 1.
    const float f = graphic::modifiers::FullArc().apply(swapper->progress());
    // Squaring delays the start: at progress 0.5 the curve gives 0.5, but only 0.25 of the way is
    // covered.
    return f * f;
}

Kit::Rect Match3SwapperDrawer::interpolatedRect(const Match3Element& a, const Match3Element& b,
                                                float f) const {
    Kit::Rect rect = gridDrawer->elementRect(&a);
    const int cw = gridDrawer->geometry.cellWidth;
    const int ch = gridDrawer->geometry.cellHeight;
    // The cast truncates toward zero: from column 2 to 3 with cells 50 wide and f = 0.25, 12.5
    // becomes 12, and the partner moves by −12.
    rect.mX += static_cast<int>(static_cast<float>(b.column * cw - a.column * cw) * f);
    rect.mY += static_cast<int>(f * static_cast<float>(b.row * ch - a.row * ch));
    return rect;
}

Kit::Rect Match3SwapperDrawer::firstRect() const {
    return interpolatedRect(*swapper->first, *swapper->second, easedFraction());
}

Kit::Rect Match3SwapperDrawer::secondRect() const {
    return interpolatedRect(*swapper->second, *swapper->first, easedFraction());
}

void Match3SwapperDrawer::draw(Kit::Graphics* g) {
    if (!swapper->isRunning()) return;
    drawElementAt(g, *swapper->first, firstRect());
    drawElementAt(g, *swapper->second, secondRect());
}

void Match3SwapperDrawer::update(float dt) {
    if (!swapper->isRunning()) return;
    // Lifted elements are in no cell, so a walk over the grid does not reach them.
    swapper->first->update(dt);
    swapper->second->update(dt);
}

} // namespace GameMatch3
