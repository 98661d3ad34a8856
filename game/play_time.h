#pragma once

// The player's total play time across runs, kept in the settings store as "tpt" (whole
// seconds over all previous runs) beside "fstart" (first start: true until the settings were
// written once). The current run's time is never added to the stored value in memory: every
// write computes the total from the stored value and the run's start, so writing the settings
// several times in one run never counts a second twice. Also the product information and the
// window title.

#include <cstdint>
#include <string>

class Texts;

class PlayTime {
public:
    // Takes the run's start from the calendar clock.
    PlayTime();

    // "tpt" (0 when it cannot be read as an integer) and "fstart" (true when it cannot be read).
    void readSettings();
    // "tpt" := the total, truncated to 32 bits; "fstart" := false.
    void writeSettings() const;

    // Stored time + (now − run start), calendar seconds.
    [[nodiscard]] int getTotalPlayTime() const;
    [[nodiscard]] bool isFirstStart() const { return mFirstStart; }
    // The exit screen is shown unless the total is more than an hour.
    [[nodiscard]] bool showsExitScreen() const { return getTotalPlayTime() <= 3600; }
    // The exit screen's skip button exists after a quarter of an hour.
    [[nodiscard]] bool exitScreenSkippable() const { return getTotalPlayTime() > 899; }

    std::int32_t storedPlayTime = 0;
    std::int64_t runStart = 0;

private:
    bool mFirstStart = true;
};

// The framework's product fields as the two application classes set them.
struct ProductInfo {
    std::string company;
    std::string productName;
    std::string productVersion;
    std::string title;
    std::string registryKey;
};
[[nodiscard]] ProductInfo baseAppProductInfo();
// The game's values; the title is makeWindowTitle's.
[[nodiscard]] ProductInfo tbAppProductInfo(const Texts* texts);

// The text "TITLE_NAME" when the table has a non-empty one, else the built-in title (UTF-8).
[[nodiscard]] std::string makeWindowTitle(const Texts* texts);
// The title shown while the window has no focus.
[[nodiscard]] std::string pausedWindowTitle(const Texts* texts);
