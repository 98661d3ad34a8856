/*
 * Keeps a table of live blocks keyed by address together with a running byte total, both held in
 * one static tracker built on first use and guarded by its lock. The functions that touch the
 * table first ask for the tracker and get null once it has been destroyed, so calls made late in
 * process exit do nothing. The total is adjusted with every change to the table, so it stays equal
 * to the sum of the recorded sizes.
 */
#include "base/leak_report.h"

#include "base/critical_section.h"
#include "base/string_utils.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/file.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace Kit {
namespace {

struct AllocationRecord {
    std::size_t size;
    const char* file;
    int line;
};

// Set once the tracker is destroyed at exit: records made after that are dropped instead of
// touching a dead table.
constinit std::atomic<bool> gTrackerGone{false};
// Kept outside the tracker, so reading or setting the switch does not build one.
constinit std::atomic<bool> gReportEnabled{false};

class LeakTracker {
public:
    LeakTracker() = default;
    // At exit: the report, when switched on, then no more recording.
    ~LeakTracker() {
        DumpLeakReport();
        // Raised only after the report, because DumpLeakReport fetches the tracker through
        // Tracker(), which returns null once this flag is set.
        gTrackerGone.store(true);
    }
    LeakTracker(const LeakTracker&) = delete;
    LeakTracker& operator=(const LeakTracker&) = delete;

    CriticalSection mLock;
    std::map<const void*, AllocationRecord> mBlocks;
    std::size_t mTotal = 0;
};

LeakTracker* Tracker() {
    // Tested before the static is reached: a destroyed static still counts as initialised, so its
    // address would be handed out again.
    if (gTrackerGone.load()) return nullptr;
    static LeakTracker tracker;
    return &tracker;
}

} // namespace

void RecordLeakAllocation(const void* block, std::size_t size, const char* file, int line) {
    LeakTracker* tracker = Tracker();
    if (tracker == nullptr || block == nullptr) return;
    std::lock_guard<CriticalSection> lock(tracker->mLock);
    auto [it, inserted] = tracker->mBlocks.try_emplace(block, AllocationRecord{size, file, line});
    // The address is already in the table, so the new record replaces the old one. A block
    // recorded with 100 bytes and then with 40 takes 100 off the total here and adds 40 below.
    if (!inserted) {
        tracker->mTotal -= it->second.size;
        it->second = AllocationRecord{size, file, line};
    }
    tracker->mTotal += size;
}

void ForgetLeakAllocation(const void* block) {
    LeakTracker* tracker = Tracker();
    if (tracker == nullptr) return;
    std::lock_guard<CriticalSection> lock(tracker->mLock);
    const auto it = tracker->mBlocks.find(block);
    if (it == tracker->mBlocks.end()) return;
    tracker->mTotal -= it->second.size;
    tracker->mBlocks.erase(it);
}

std::size_t GetLeakTotal() {
    LeakTracker* tracker = Tracker();
    if (tracker == nullptr) return 0;
    std::lock_guard<CriticalSection> lock(tracker->mLock);
    return tracker->mTotal;
}

void ClearLeakRecords() {
    LeakTracker* tracker = Tracker();
    if (tracker == nullptr) return;
    std::lock_guard<CriticalSection> lock(tracker->mLock);
    tracker->mBlocks.clear();
    tracker->mTotal = 0;
}

void SetLeakReportEnabled(bool on) {
    gReportEnabled.store(on);
}

bool IsLeakReportEnabled() {
    return gReportEnabled.load();
}

void DumpLeakReport() {
    if (!gReportEnabled.load()) return;
    // Also reached from the tracker's own destructor at exit, while its members still live.
    LeakTracker* const tracker = Tracker();
    if (tracker == nullptr) return;
    std::lock_guard<CriticalSection> lock(tracker->mLock);
    std::FILE* file = platform::OpenFile("mem_leaks.txt", "w");
    if (file == nullptr) return;
    // The C runtime's asctime form, which ends in its own line feed.
    const std::tm now = platform::LocalTime();
    char time[64];
    if (::asctime_r(&now, time) == nullptr) time[0] = '\0';
    bool first = true;
    const auto line = [&](const std::string& text) {
        std::fputs(text.c_str(), file);
        // The debugger output gets an extra line feed ahead of the first line; the file does not.
        platform::OutputDebugString(first ? "\n" + text : text);
        first = false;
    };
    line(FormatString("Memory Leak Report for %s\n", time));
    for (const auto& [block, record] : tracker->mBlocks)
        line(FormatString("%s(%d) : Leak %zu byte%s\n", record.file != nullptr ? record.file : "",
                          record.line, record.size, record.size > 1 ? "s" : ""));
    line("-----------------------------------------------------------\n");
    // Whole kilobytes, rounded down: 2047 bytes are shown as 1KB.
    line(FormatString("Total Unfreed: %zu bytes (%zuKB)\n\n", tracker->mTotal, tracker->mTotal / 1024));
    std::fclose(file);
}

} // namespace Kit
