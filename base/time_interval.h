#pragma once

// TimeInterval: a window of time in seconds and how far a moment has come through it. Fades
// and appearances read their alpha from it.

namespace Kit {

struct TimeInterval {
    float mStart = 0;
    float mEnd = 0;

    constexpr TimeInterval() = default;
    constexpr TimeInterval(float start, float end) : mStart(start), mEnd(end) {}

    // (t − start) / (end − start) held within [0, 1]; 1 when the window is empty or reversed
    // (end ≤ start), so nothing divides by zero.
    [[nodiscard]] constexpr float progress(float t) const {
        if (mEnd <= mStart) return 1.0f;
        const float p = (t - mStart) / (mEnd - mStart);
        if (!(p > 0.0f)) return 0.0f; // also catches NaN
        return p < 1.0f ? p : 1.0f;
    }
    // start ≤ t < end.
    [[nodiscard]] constexpr bool contains(float t) const { return t >= mStart && t < mEnd; }
};

} // namespace Kit
