/*
 * Turns the two corners of a drag into cells, letters and a pixel frame. The corners may come in
 * either order, so letters() and pixelRect() first normalise them through cellRectFromCorners().
 */
#include "minigames/tiles/word_seek/word_seek_selection.h"

#include "minigames/tiles/word_seek/word_seek_field.h"

#include <algorithm>
#include <cstdlib>

namespace GameWordSeek {

// Both bounds are exact as doubles, so the cast after the clamp is always defined; it truncates
// toward zero, so -2.7 gives -2.
int toPixel(double value) {
    // Fields from data may be placed far outside the int range: held to it, NaN as 0.
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Both end cells count, hence the + 1: a drag from column 5 to column 3 in row 2 gives (3, 2, 3,
// 1).
Kit::Rect cellRectFromCorners(const WordSeekPos& pos) {
    return Kit::Rect(std::min(pos.startColumn, pos.endColumn), std::min(pos.startRow, pos.endRow),
                     std::abs(pos.endColumn - pos.startColumn) + 1, std::abs(pos.endRow - pos.startRow) + 1);
}

bool WordSeekSelection::isValid() const {
    return startColumn >= 0 && startRow >= 0 && endColumn >= 0 && endRow >= 0 &&
           startColumn < field->columns && endColumn < field->columns && startRow < field->rows &&
           endRow < field->rows;
}

std::wstring WordSeekSelection::letters() const {
    const Kit::Rect cells = cellRectFromCorners(*this);
    std::wstring text;
    for (int row = cells.mY; row < cells.mY + cells.mHeight; ++row)
        for (int column = cells.mX; column < cells.mX + cells.mWidth; ++column)
            text += field->letterAt(field->currentPage, column, row);
    return text;
}

Kit::Rect WordSeekSelection::pixelRect() const {
    if (!isRunning()) return Kit::Rect(0, 0, 0, 0);
    const Kit::Rect cells = cellRectFromCorners(*this);
    const double w = field->cellWidth();
    const double h = field->cellHeight();
    // Offsets are added as doubles and held to int range again, so extreme fields cannot overflow.
    // With w 40.5, column 3 and area.mX 100, 121.5 becomes 121 and x is 218.
    return Kit::Rect(toPixel(static_cast<double>(toPixel(cells.mX * w)) + field->area.mX - 3),
                     toPixel(static_cast<double>(toPixel(cells.mY * h)) + field->area.mY - 1),
                     toPixel(static_cast<double>(toPixel(w * cells.mWidth)) + 6),
                     toPixel(static_cast<double>(toPixel(h * cells.mHeight)) + 6));
}

} // namespace GameWordSeek
