/*
 * Times named sections in processor cycles: entries and exits are queued with a stamp while
 * recording runs, and the sums are worked out when it stops. All functions share gProfiler. The
 * order is ProfilerStart, pairs of section calls, ProfilerStop, then ProfilerReport, because only
 * ProfilerStop turns the queue into sections and cycles into milliseconds.
 */
#include "base/profiler.h"

#include "base/perf_timer.h"
#include "base/string_utils.h"
#include "platform/clock.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kit {

namespace {

struct ProfilerEvent {
    std::string mName;
    std::uint64_t mStamp = 0;
    bool mIsStart = false;
};

struct ProfilerSection {
    std::string mName;
    std::uint64_t mStartStamp = 0;
    std::uint64_t mTotal = 0;
    // Filled by ProfilerStop from mTotal and the cycle rate.
    double mTotalMs = 0;
    // Cycles until ProfilerStop converts them to milliseconds.
    double mLongest = 0;
    // Entries not yet matched by an exit. Time runs from the step 0 to 1 until the step back to 0.
    std::int32_t mDepth = 0;
    std::int32_t mCalls = 0;
};

struct ProfilerData {
    bool mRecording = false;
    std::uint64_t mStartStamp = 0;
    std::uint64_t mOverhead = 0;
    double mTotalTime = 0;
    std::vector<ProfilerEvent> mEvents;
    std::map<std::string, ProfilerSection> mSections;
};

ProfilerData gProfiler;

// Replays the queue in order. Entries of one section at 100 and 150 with exits at 180 and 300
// count two calls but one span of 200 cycles, since the depth returns to 0 only at 300.
void ProcessEvents() {
    const std::uint64_t begin = platform::ReadCycleCounter();
    for (const ProfilerEvent& event : gProfiler.mEvents) {
        if (event.mIsStart) {
            ProfilerSection& section = gProfiler.mSections[event.mName];
            section.mName = event.mName;
            ++section.mCalls;
            if (section.mDepth++ == 0) section.mStartStamp = event.mStamp;
        } else {
            const auto found = gProfiler.mSections.find(event.mName);
            // An exit whose entry came before recording began may find no section.
            if (found == gProfiler.mSections.end()) continue;
            ProfilerSection& section = found->second;
            if (--section.mDepth == 0) {
                const std::uint64_t elapsed = event.mStamp - section.mStartStamp;
                section.mTotal += elapsed;
                if (static_cast<double>(elapsed) > section.mLongest)
                    section.mLongest = static_cast<double>(elapsed);
            }
        }
    }
    gProfiler.mEvents.clear();
    gProfiler.mOverhead += platform::ReadCycleCounter() - begin;
}

void QueueEvent(const char* name, bool isStart) {
    if (!gProfiler.mRecording || name == nullptr) return;
    // The name is copied, so the caller's text need only last for the call. Growth of the queue
    // happens after the stamp is read.
    gProfiler.mEvents.push_back({name, platform::ReadCycleCounter(), isStart});
}

} // namespace

void ProfilerStart() {
    gProfiler.mSections.clear();
    gProfiler.mEvents.clear();
    gProfiler.mOverhead = 0;
    gProfiler.mRecording = true;
    // Read last, so that clearing the old data is not counted.
    gProfiler.mStartStamp = platform::ReadCycleCounter();
}

void ProfilerStop() {
    // Read first, so that neither the replay nor a first GetCpuSpeed measurement, which spins,
    // stretches the recording.
    const std::uint64_t stopStamp = platform::ReadCycleCounter();
    ProcessEvents();
    gProfiler.mRecording = false;
    // Cycles to milliseconds: × 1000 ÷ cycles per second. Signed, in case the overhead
    // exceeds a very short recording.
    const double msPerCycle = 1000.0 / static_cast<double>(GetCpuSpeed());
    const auto elapsed = static_cast<std::int64_t>(stopStamp - gProfiler.mOverhead - gProfiler.mStartStamp);
    gProfiler.mTotalTime = static_cast<double>(elapsed) * msPerCycle;
    for (auto& [name, section] : gProfiler.mSections) {
        section.mTotalMs = static_cast<double>(section.mTotal) * msPerCycle;
        // Changes unit in place, so it must run once per recording.
        section.mLongest *= msPerCycle;
    }
}

bool ProfilerIsRecording() {
    return gProfiler.mRecording;
}

std::string ProfilerReport() {
    std::string report = FormatString("Total Time: %.2f\n", gProfiler.mTotalTime);
    // A section exists only after an entry, so mCalls is at least 1 in the division. Sections
    // nested in one another both count the shared time, so the shares can add up to more than 100.
    for (const auto& [name, section] : gProfiler.mSections) {
        report +=
            FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", section.mName.c_str(),
                         section.mCalls, section.mTotalMs / gProfiler.mTotalTime * 100.0, section.mTotalMs,
                         section.mTotalMs / section.mCalls, section.mLongest);
    }
    return report;
}

void ProfilerStartSection(const char* name) {
    QueueEvent(name, true);
}

void ProfilerStopSection(const char* name) {
    QueueEvent(name, false);
}

} // namespace Kit
