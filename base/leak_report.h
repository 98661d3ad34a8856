#pragma once

// The memory-leak report "mem_leaks.txt". A developer aid that is switched off: a table of
// live allocations (block → size, source file, line) with a running total, which a build that
// records its allocations would fill, and a report of what is left at exit. Nothing in the
// game records allocations or turns the report on; tests do, to check it.
//
// The tracker lives from its first use until the process exits; at exit, when the switch is
// on, it writes the report. Recording is ignored once the tracker is gone.

#include <cstddef>

namespace Kit {

// Adds a live block (file: a string that lives as long as the record, usually __FILE__).
void RecordLeakAllocation(const void* block, std::size_t size, const char* file, int line);
// Removes a block; an unknown one is ignored.
void ForgetLeakAllocation(const void* block);
// The bytes recorded and not forgotten.
[[nodiscard]] std::size_t GetLeakTotal();
// Drops every record (tests).
void ClearLeakRecords();

// The switch that makes exit write the report (off until someone turns it on).
void SetLeakReportEnabled(bool on);
[[nodiscard]] bool IsLeakReportEnabled();

// When the switch is on: writes "mem_leaks.txt" in the working folder, under the tracker's
// lock: the heading with the local time, one line per recorded block in address order, a rule
// and the total; each line also goes to the debugger output. Nothing when the switch is off.
void DumpLeakReport();

} // namespace Kit
