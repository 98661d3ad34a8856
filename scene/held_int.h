#pragma once

// Positions and offsets from level data are floats that may hold anything a file writes
// (1e25, inf, nan). Where the scene needs them as pixel numbers they go through heldInt:
// converting an out-of-range float to int directly is undefined.

#include <climits>
#include <cmath>

namespace ispy {

// Truncated toward zero and held to the int range; NaN gives 0.
[[nodiscard]] inline int heldInt(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

} // namespace ispy
