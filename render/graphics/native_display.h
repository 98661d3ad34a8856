#pragma once

#include <cstdint>

namespace Kit {

// The small base of the display interface: the screen's pixel format, filled by the display
// and read by the software blitters. All fields are 0 until the display sets them.
class NativeDisplay {
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    std::int32_t mRGBBits = 0; // bits per pixel, 16 or 32
    std::int32_t mRedMask = 0;
    std::int32_t mGreenMask = 0;
    std::int32_t mBlueMask = 0;
    std::int32_t mRedBits = 0;
    std::int32_t mGreenBits = 0;
    std::int32_t mBlueBits = 0;
    std::int32_t mRedShift = 0;
    std::int32_t mGreenShift = 0;
    std::int32_t mBlueShift = 0;
};

} // namespace Kit
