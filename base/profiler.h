#pragma once

// A small cycle-counting profiler that a developer key starts, stops and reports. Sections are
// timed from the events queued while recording. Not locked: the main thread only.

#include <string>

namespace Kit {

void ProfilerStart();
void ProfilerStop();
[[nodiscard]] bool ProfilerIsRecording();
// "Total Time: %.2f\n", then one line per section (in name order) with its calls, share of
// the total, milliseconds, milliseconds per call and longest milliseconds.
[[nodiscard]] std::string ProfilerReport();

// Queue the entry to and the exit from a named section while recording (ignored otherwise).
// Nested entries of one section count from the outermost.
void ProfilerStartSection(const char* name);
void ProfilerStopSection(const char* name);

} // namespace Kit
