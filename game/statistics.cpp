/*
 * Turns game events into single lines of attribute text and appends them through writeLine, which
 * does nothing when the file is not open. Both level-start methods first close the level still
 * open, then store the new name; later end and sublocation lines judge by that stored name whether
 * to write. mLevelName and mLevelOpen are the only memory of the running level, so their order of
 * change matters.
 */
#include "game/statistics.h"

#include "game/game_owner.h"
#include "platform/clock.h"
#include "platform/path.h"

namespace {

std::string timeText() {
    return std::to_string(platform::CalendarSeconds());
}

} // namespace

// Works in one pass over the input, so the & of an inserted entity is not escaped again: a<b&c
// becomes a&lt;b&amp;c.
std::string escapeStatsValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Null gives no attributes at all. Each attribute ends in a blank, so callers can append the
// closing slash directly.
std::string formatStatsParams(const StatsParams* params) {
    std::string out;
    if (params == nullptr) return out;
    for (const auto& [id, param] : params->params)
        out += escapeStatsValue(param.name) + "=\"" + std::to_string(param.value) + "\" ";
    return out;
}

Statistics::Statistics(const std::string& folder)
    : mPath(platform::ResolvePath(folder + "statistics.xml")), mFile(mPath) {
    if (mFile.isOpen()) {
        // Positive is the number of bytes removed, negative means the check failed, and zero needs
        // no log line.
        const long long dropped = mFile.dropCutTail();
        if (dropped > 0)
            logToGameOwner("Statistics file " + mPath + " ended in a cut line: " + std::to_string(dropped) +
                           " bytes dropped");
        else if (dropped < 0)
            logToGameOwner("Statistics file " + mPath + " could not be checked for a cut line");
    }
    writeLine("<GameStart time=\"" + timeText() + "\" />");
}

Statistics::~Statistics() {
    endOpenLevel();
    writeLine("<GameEnd time=\"" + timeText() + "\" />");
}

bool Statistics::writeLine(const std::string& line) {
    if (!mFile.isOpen()) return false;
    const platform::LineFile::Append result = mFile.appendWhole(line + '\n');
    if (result == platform::LineFile::Append::kWritten) return true;
    // One log line per run: a full disk stays full.
    if (result == platform::LineFile::Append::kLeftCut)
        logToGameOwner("Statistics file " + mPath + " keeps a cut line: it could not be cut back");
    else if (!mWriteFailed)
        logToGameOwner("Statistics file " + mPath + ": a line could not be written");
    // Stays set for the rest of the run and only quiets the plain failure message; later lines are
    // still tried.
    mWriteFailed = true;
    return false;
}

void Statistics::writeLevelStart() {
    writeLine("<LevelStart time=\"" + timeText() + "\" name=\"" + escapeStatsValue(mLevelName) + "\" />");
    mLevelOpen = true;
}

void Statistics::endOpenLevel() {
    if (mLevelOpen) levelEnded(nullptr);
}

void Statistics::levelStarted(const std::string& levelName) {
    // Must run before the name changes, since levelEnded tests the name of the level being closed.
    endOpenLevel();
    mLevelName = levelName;
    if (isTrackedLevel()) writeLevelStart();
}

void Statistics::levelEnded(const StatsParams* params) {
    // Cleared whether or not a line follows, so neither the next start nor the destructor ends
    // this level again.
    mLevelOpen = false;
    if (isTrackedLevel())
        writeLine("<LevelEnd time=\"" + timeText() + "\" " + formatStatsParams(params) + "/>");
}

void Statistics::sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) {
    if (isTrackedLevel())
        writeLine("<Subloc name=\"" + escapeStatsValue(sublocation) + "\" skipped=\"" +
                  (skipped ? "1" : "0") + "\" " + formatStatsParams(params) + "/>");
}

bool Statistics::isTrackedLevel() const {
    for (const char* untracked : {"FT_ROOM", "LEVEL MAP", "SHADOW MOVIE", "CHAT MOVIE", "INTRO MOVIE"})
        if (mLevelName == untracked) return false;
    return true;
}

void TbStats::levelStarted(const std::string& levelName) {
    endOpenLevel();
    mLevelName = levelName;
    if (isTrackedLevelStart()) writeLevelStart();
}

bool TbStats::isTrackedLevelStart() const {
    // Matches the word anywhere in the name, unlike the whole-name comparisons below.
    if (mLevelName.find("MOVIE") != std::string::npos) return false;
    return mLevelName != "FINAL" && mLevelName != "LEVEL MAP" && mLevelName != "Minigames Board";
}
