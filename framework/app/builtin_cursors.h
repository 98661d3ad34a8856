#pragma once

// The framework's two built-in cursors as 32×32 one-bit masks: a pointing hand (hot spot at
// the fingertip, 11, 4) and a grabbing hand (hot spot 15, 10). Black outline, white inside,
// transparent elsewhere.

#include "platform/window.h"

#include <array>
#include <cstdint>

namespace Kit {

struct BuiltinCursorMasks {
    // Rows of 4 bytes (32 pixels, already a multiple of 16 bits), most significant bit first.
    std::array<std::uint8_t, 128> andMask{};
    std::array<std::uint8_t, 128> xorMask{};
    platform::Point hotSpot{};
};

[[nodiscard]] BuiltinCursorMasks PointingHandMasks();
[[nodiscard]] BuiltinCursorMasks GrabbingHandMasks();

} // namespace Kit
