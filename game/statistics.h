#pragma once

// The statistics file "statistics.xml" of the profiles folder: one line per game start, level
// start, sublocation end, level end and game end, appended across runs (a sequence of lines,
// not one XML document). Names and values are escaped as XML attribute text. Main thread
// only.
//
// Every line is whole or absent: an append that cannot be written whole (a full disk) is cut
// back off, and a file whose last line was cut anyway (a run killed in the middle of a write,
// or a version that did not cut back) loses that tail when it is opened, so the next line
// never starts inside a broken one.
//
// Every level-start line gets its level-end line: a level whose screen writes no record of its
// own (the main menu) is ended, without counters, by the next level's start or by the game's end.

#include "platform/line_file.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

// One statistics value and the name it is written under.
struct StatsParam {
    int value = 0;
    std::string name;
};

// A board's statistics record: key → value and name, handed out in key order whatever order
// the keys were registered in. The boards use 0 "time_left", 1 "hints_used", 2 "help_pressed",
// 3 "result", 4 "penalty_count".
class StatsParams {
public:
    StatsParams() = default;
    StatsParams(std::initializer_list<std::pair<const int, StatsParam>> entries) : params(entries) {}
    virtual ~StatsParams() = default;

    // The key's value becomes 0 and its name `name`.
    void registerKey(int key, const std::string& name) { params[key] = StatsParam{0, name}; }
    // Sets the value; a key never registered is added without a name.
    void set(int key, int value) { params[key].value = value; }
    void add(int key, int amount) { params[key].value += amount; }
    // The value, 0 for a key never registered.
    [[nodiscard]] int get(int key) const {
        const auto found = params.find(key);
        return found != params.end() ? found->second.value : 0;
    }

    std::map<int, StatsParam> params;
};

class BaseStatistics {
public:
    virtual ~BaseStatistics() = default;
    virtual void levelStarted(const std::string& levelName) {}
    virtual void levelEnded(const StatsParams* params) {}
    virtual void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) {}
};

class Statistics : public BaseStatistics {
public:
    // Opens "<folder>statistics.xml" for appending (dropping a cut last line, logged) and
    // writes the game-start line. A file that cannot be opened makes every write do nothing.
    explicit Statistics(const std::string& folder);
    // Ends a level left open (see above), then writes the game-end line.
    ~Statistics() override;
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    void levelStarted(const std::string& levelName) override;
    void levelEnded(const StatsParams* params) override;
    void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) override;
    // False for the levels that keep no statistics ("FT_ROOM", "LEVEL MAP", the movies).
    [[nodiscard]] virtual bool isTrackedLevel() const;
    [[nodiscard]] bool isOpen() const { return mFile.isOpen(); }

protected:
    void writeLevelStart();
    // The level-end line, without counters, of a level whose start line was written and whose
    // end was not; nothing otherwise.
    void endOpenLevel();
    std::string mLevelName;

private:
    // Appends the line and its line feed whole, or leaves the file as it was. False when the
    // line is not in the file.
    bool writeLine(const std::string& line);

    std::string mPath;
    platform::LineFile mFile;
    bool mWriteFailed = false;
    // A level-start line was written and the level has not ended since.
    bool mLevelOpen = false;
};

// The game's statistics: its own level-start filter.
class TbStats : public Statistics {
public:
    using Statistics::Statistics;
    void levelStarted(const std::string& levelName) override;
    // False for names containing "MOVIE" and for "FINAL", "LEVEL MAP", "Minigames Board".
    [[nodiscard]] virtual bool isTrackedLevelStart() const;
};

// The parameters as attributes: `name="value" ` for each, in id order.
[[nodiscard]] std::string formatStatsParams(const StatsParams* params);
// Text for a double-quoted XML attribute: & < > " become entities.
[[nodiscard]] std::string escapeStatsValue(const std::string& text);
