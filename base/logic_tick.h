#pragma once

// The logic tick. The application steps the widget tree a fixed 100 times a second, whatever the
// frame rate (KitAppBase's update interval); every Update that advances a clock advances it by
// kTickSeconds, and a frame's fractional update by its fraction of it. Timings in the data are in
// seconds, so this is the one place that turns ticks into seconds.

namespace Kit {

inline constexpr int kTickMilliseconds = 10;
inline constexpr float kTickSeconds = 0.01f;

static_assert(kTickSeconds == kTickMilliseconds / 1000.0f, "the tick and its length in seconds must agree");

} // namespace Kit
