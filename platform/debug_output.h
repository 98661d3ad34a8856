#pragma once

// The debugger output. The game was written to send developer messages to an attached
// debugger, where nobody else sees them; here they go to standard error while a debugger is
// attached to the process (a tracer shows in /proc/self/status) or while QUENDAL_DEBUG_OUTPUT is
// set to anything but "0", and nowhere otherwise, so a normal run stays quiet.

#include <string_view>

namespace platform {

// Writes the text as it is (no line end is added) when the output is on.
void OutputDebugString(std::string_view text);
// Whether OutputDebugString writes now.
[[nodiscard]] bool IsDebugOutputOn();

} // namespace platform
