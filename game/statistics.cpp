#include "game/statistics.h"

#include "platform/clock.h"
#include "platform/path.h"

namespace {

std::string timeText() { return std::to_string(platform::CalendarSeconds()); }

} // namespace

std::string escapeStatsValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string formatStatsParams(const StatsParams* params) {
    std::string out;
    if (params == nullptr)
        return out;
    for (const auto& [id, param] : params->params)
        out += escapeStatsValue(param.name) + "=\"" + std::to_string(param.value) + "\" ";
    return out;
}

Statistics::Statistics(const std::string& folder) {
    mStream.open(platform::ResolvePath(folder + "statistics.xml"), std::ios::out | std::ios::app | std::ios::binary);
    writeLine("<GameStart time=\"" + timeText() + "\" />");
}

Statistics::~Statistics() { writeLine("<GameEnd time=\"" + timeText() + "\" />"); }

void Statistics::writeLine(const std::string& line) {
    if (!mStream.is_open())
        return;
    mStream << line << '\n';
    mStream.flush();
}

void Statistics::writeLevelStart() {
    writeLine("<LevelStart time=\"" + timeText() + "\" name=\"" + escapeStatsValue(mLevelName) + "\" />");
}

void Statistics::levelStarted(const std::string& levelName) {
    mLevelName = levelName;
    if (isTrackedLevel())
        writeLevelStart();
}

void Statistics::levelEnded(const StatsParams* params) {
    if (isTrackedLevel())
        writeLine("<LevelEnd time=\"" + timeText() + "\" " + formatStatsParams(params) + "/>");
}

void Statistics::sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) {
    if (isTrackedLevel())
        writeLine("<Subloc name=\"" + escapeStatsValue(sublocation) + "\" skipped=\"" + (skipped ? "1" : "0") + "\" " +
                  formatStatsParams(params) + "/>");
}

bool Statistics::isTrackedLevel() const {
    for (const char* untracked : {"FT_ROOM", "LEVEL MAP", "SHADOW MOVIE", "CHAT MOVIE", "INTRO MOVIE"})
        if (mLevelName == untracked)
            return false;
    return true;
}

void TbStats::levelStarted(const std::string& levelName) {
    mLevelName = levelName;
    if (isTrackedLevelStart())
        writeLevelStart();
}

bool TbStats::isTrackedLevelStart() const {
    if (mLevelName.find("MOVIE") != std::string::npos)
        return false;
    return mLevelName != "FINAL" && mLevelName != "LEVEL MAP" && mLevelName != "Minigames Board";
}
