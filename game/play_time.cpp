/*
 * Computes the play time from a stored base and the calendar time since construction, and
 * exchanges it with the settings store. Settings have to be read before they are written, or the
 * base is still 0 and the earlier total is lost. The window titles come from one function with a
 * built-in fallback.
 */
#include "game/play_time.h"

#include "game/texts.h"

#include "base/settings_store.h"
#include "platform/clock.h"

PlayTime::PlayTime() : runStart(platform::CalendarSeconds()) {}

void PlayTime::readSettings() {
    std::int32_t stored = 0;
    storedPlayTime = Kit::RegistryReadInteger("tpt", stored) ? stored : 0;
    bool firstStart = true;
    mFirstStart = Kit::RegistryReadBoolean("fstart", firstStart) ? firstStart : true;
}

void PlayTime::writeSettings() const {
    Kit::RegistryWriteInteger("tpt", getTotalPlayTime());
    // The member mFirstStart is left alone, so the current run still counts as the first one after
    // this write.
    Kit::RegistryWriteBoolean("fstart", false);
}

// A stored 500 and a run of 120 seconds give 620.
int PlayTime::getTotalPlayTime() const {
    // Truncated to 32 bits, as the stored value is.
    return static_cast<int>(static_cast<std::int64_t>(storedPlayTime) +
                            (platform::CalendarSeconds() - runStart));
}

ProductInfo baseAppProductInfo() {
    return {"Vornaks", "The Bequest of Orvelaine", "1.1.0.5", "Merrow's Wayfare: The Bequest of Orvelaine",
            "Vornaks\\MerrowWayfare_Orvel"};
}

ProductInfo tbAppProductInfo(const Texts* texts) {
    return {"Harrowpitcher", "Moorglimse", "0.1.0.5", makeWindowTitle(texts), "Harrowpitcher\\Moorglimse"};
}

std::string makeWindowTitle(const Texts* texts) {
    if (texts != nullptr) {
        const std::string* title = texts->findText("TITLE_NAME");
        if (title != nullptr && !title->empty()) return *title;
    }
    return "Moor Glimse: Secrets of the Hollow";
}

std::string pausedWindowTitle(const Texts* texts) {
    return makeWindowTitle(texts) + " (paused)";
}
