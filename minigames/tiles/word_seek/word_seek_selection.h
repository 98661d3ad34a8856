#pragma once

// GameWordSeek::WordSeekSelection: the straight line of cells the player drags over the field,
// from the cell where the button went down (the start corner) to the cell the drag reached (the
// end corner). A selection runs while both start values are 0 or more; −1 marks none.

#include "base/geometry.h"

#include <memory>
#include <string>

namespace GameWordSeek {

class WordSeekField;

struct WordSeekPos {
    int startColumn = -1;
    int startRow = -1;
    int endColumn = -1;
    int endRow = -1;
};

// The value truncated and held to the int range (NaN gives 0).
[[nodiscard]] int toPixel(double value);

// (min column, min row, |Δcolumn| + 1, |Δrow| + 1) of the two corners.
[[nodiscard]] Kit::Rect cellRectFromCorners(const WordSeekPos& pos);

class WordSeekSelection : public WordSeekPos {
public:
    explicit WordSeekSelection(WordSeekField& field) : field(&field) {}
    virtual ~WordSeekSelection() = default;

    [[nodiscard]] std::unique_ptr<WordSeekSelection> clone() const {
        return std::make_unique<WordSeekSelection>(*this);
    }
    [[nodiscard]] bool isRunning() const { return startColumn >= 0 && startRow >= 0; }
    // Every corner value inside the field.
    [[nodiscard]] bool isValid() const;
    // The letters of the cell rectangle on the current page, row by row, left to right (the
    // same whichever corner is the start).
    [[nodiscard]] std::wstring letters() const;
    // The cell rectangle in pixels with a margin: x − 3, y − 1, width and height + 6;
    // (0, 0, 0, 0) while no selection runs.
    [[nodiscard]] Kit::Rect pixelRect() const;
    [[nodiscard]] WordSeekField& getField() const { return *field; }

private:
    WordSeekField* field;
};

} // namespace GameWordSeek
