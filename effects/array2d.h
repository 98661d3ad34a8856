#pragma once

// im::Array2d: a rows × columns grid of cells (the word seek keeps its letters in one, the
// segment placer its taken cells). data[row][column].

#include <cstddef>
#include <vector>

namespace im {

template <class T> class Array2d {
public:
    Array2d() = default;
    // Virtual, as its resize and fill are: a derived array destroyed through its base
    // destroys whole.
    virtual ~Array2d() = default;

    // rows rows of columns cells each; cells that exist keep their values, new cells are
    // default values (0, the empty string). Both counts are stored.
    virtual void resize(int newRows, int newCols) {
        data.resize(newRows > 0 ? static_cast<std::size_t>(newRows) : 0);
        for (std::vector<T>& row : data)
            row.resize(newCols > 0 ? static_cast<std::size_t>(newCols) : 0);
        rows = newRows;
        cols = newCols;
    }

    virtual void fill(const T& value) {
        for (std::vector<T>& row : data)
            for (T& cell : row)
                cell = value;
    }

    std::vector<std::vector<T>> data;
    int rows = 0;
    int cols = 0;
};

} // namespace im
