#pragma once

// Collects the lines the data-file readers report (base/data_number.h) for the scope of a
// test, in place of the game log.

#include "base/data_number.h"

#include <string>
#include <string_view>
#include <vector>

namespace data_test {

inline std::vector<std::string>& CapturedDataLines() {
    static std::vector<std::string> lines;
    return lines;
}

class DataLogCapture {
public:
    DataLogCapture() {
        CapturedDataLines().clear();
        Kit::SetDataLogFunction([](const std::string& line) { CapturedDataLines().push_back(line); });
    }
    ~DataLogCapture() { Kit::SetDataLogFunction(nullptr); }
    DataLogCapture(const DataLogCapture&) = delete;
    DataLogCapture& operator=(const DataLogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& Lines() const { return CapturedDataLines(); }
    void Clear() { CapturedDataLines().clear(); }
    // Whether exactly one line was reported and it holds every given piece.
    [[nodiscard]] bool OneLineWith(std::initializer_list<std::string_view> pieces) const {
        if (Lines().size() != 1) return false;
        for (std::string_view piece : pieces)
            if (Lines().front().find(piece) == std::string::npos) return false;
        return true;
    }
};

} // namespace data_test
