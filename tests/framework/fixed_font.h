#pragma once

// A font with fixed metrics for widget tests: every character the same width (6 pixels by
// default), height 14, ascent 10.

#include "render/fonts/font.h"

#include <cstdint>
#include <string>

namespace kit_test {

class FixedFont final : public Kit::Font {
public:
    explicit FixedFont(int charWidth = 6) : mCharWidth(charWidth) {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 1;
    }
    std::int32_t StringWidth(const std::wstring& text) override {
        return static_cast<std::int32_t>(mCharWidth * static_cast<int>(text.size()));
    }
    Font* Duplicate() override { return new FixedFont(*this); }

    int mCharWidth;
};

} // namespace kit_test
