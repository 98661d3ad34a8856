#pragma once

// A console reporter that keeps each benchmark's processor time per iteration (on a shared
// machine less disturbed by other work than the wall clock), so that a benchmark
// program can print its ratios to the peers measured in the same run. With repetitions the
// median stands for the benchmark.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            const std::string median = "_median";
            if (run.run_type == Run::RT_Aggregate) {
                if (name.size() <= median.size() ||
                    name.compare(name.size() - median.size(), median.size(), median) != 0)
                    continue;
                name.resize(name.size() - median.size());
                mMedian[name] = true;
            } else if (mMedian.count(name) != 0) {
                continue;
            }
            mTimes[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints ours ÷ peer when both ran.
    void PrintRatio(const std::string& ours, const std::string& peer,
                    const char* note = "below 1: ours is faster") {
        if (mTimes.count(ours) == 0 || mTimes.count(peer) == 0 || mTimes[peer] <= 0) return;
        std::printf("%-40s / %-28s = %.2f (%s)\n", ours.c_str(), peer.c_str(), mTimes[ours] / mTimes[peer],
                    note);
    }
    [[nodiscard]] bool Has(const std::string& name) const { return mTimes.count(name) != 0; }
    [[nodiscard]] double Time(const std::string& name) const { return mTimes.at(name); }

private:
    std::map<std::string, double> mTimes;
    std::map<std::string, bool> mMedian;
};

} // namespace bench
