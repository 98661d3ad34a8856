#pragma once

// Grid: a column-major table of cells, each holding a pointer or nothing. The grid owns no
// element: destroying it frees only its storage, and several grids may point to the same
// elements (the refill plans on a second grid that shares the real grid's pointers).

#include <cassert>
#include <vector>

template <class Element> class Grid {
public:
    Grid(int width, int height)
        : width(width > 0 ? width : 0), height(height > 0 ? height : 0),
          columns(static_cast<std::size_t>(this->width),
                  std::vector<Element*>(static_cast<std::size_t>(this->height))) {}
    virtual ~Grid() = default;

    // Null outside the grid and for an empty cell.
    [[nodiscard]] Element* getCell(int x, int y) const {
        if (x < 0 || y < 0 || x >= width) return nullptr;
        const std::vector<Element*>& column = columns[static_cast<std::size_t>(x)];
        if (y >= static_cast<int>(column.size())) return nullptr;
        return column[static_cast<std::size_t>(y)];
    }
    // The cell must lie inside the grid. The element's own idea of its cell is left alone:
    // whoever moves an element updates both.
    void setCell(int x, int y, Element* element) {
        assert(x >= 0 && y >= 0 && x < width && y < height);
        columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = element;
    }
    [[nodiscard]] bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    [[nodiscard]] int countInColumn(int x) const {
        if (x < 0 || x >= width) return 0;
        int n = 0;
        for (Element* element : columns[static_cast<std::size_t>(x)])
            if (element != nullptr) ++n;
        return n;
    }

    int width;
    int height;
    std::vector<std::vector<Element*>> columns;
};
