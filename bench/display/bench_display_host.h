#pragma once

// The display host of the drawing benchmarks: a 1024 × 768 game screen on a 1920 × 1080 desktop.

#include "render/display/display_host.h"

namespace bench_display {

inline constexpr int kWidth = 1024;
inline constexpr int kHeight = 768;

class BenchHost final : public Kit::DisplayHost {
public:
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }
    int GetDesktopWidth() const override { return 1920; }
    int GetDesktopHeight() const override { return 1080; }
};

} // namespace bench_display
