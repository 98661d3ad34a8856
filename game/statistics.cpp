#include "game/statistics.h"

#include "game/game_owner.h"
#include "platform/clock.h"
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string timeText() { return std::to_string(platform::CalendarSeconds()); }

void logLine(const std::string& text) {
    if (GameOwner* owner = getGameOwner())
        owner->logToFile(text);
}

} // namespace

long long dropCutStatsTail(int file) {
    struct stat st {};
    if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const off_t size = st.st_size;
    // Backwards in blocks to the last line feed: only the tail is ever read.
    char block[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
        const std::size_t length = static_cast<std::size_t>(end - start);
        if (::pread(file, block, length, start) != static_cast<ssize_t>(length))
            return -1;
        for (std::size_t i = length; i > 0; --i) {
            if (block[i - 1] != '\n')
                continue;
            const off_t whole = start + static_cast<off_t>(i);
            if (whole == size)
                return 0;
            return ::ftruncate(file, whole) == 0 ? static_cast<long long>(size - whole) : -1;
        }
        end = start;
    }
    if (size == 0)
        return 0;
    return ::ftruncate(file, 0) == 0 ? static_cast<long long>(size) : -1;
}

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

Statistics::Statistics(const std::string& folder) : mPath(platform::ResolvePath(folder + "statistics.xml")) {
    // Read and write: the tail is read back to find a cut line. Other programs may append too.
    mFile = ::open(mPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (mFile >= 0) {
        struct stat st {};
        if (::fstat(mFile, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(mFile);
            mFile = -1;
        }
    }
    if (mFile >= 0) {
        const long long dropped = dropCutStatsTail(mFile);
        if (dropped > 0)
            logLine("Statistics file " + mPath + " ended in a cut line: " + std::to_string(dropped) + " bytes dropped");
        else if (dropped < 0)
            logLine("Statistics file " + mPath + " could not be checked for a cut line");
    }
    writeLine("<GameStart time=\"" + timeText() + "\" />");
}

Statistics::~Statistics() {
    writeLine("<GameEnd time=\"" + timeText() + "\" />");
    if (mFile >= 0)
        ::close(mFile);
}

bool Statistics::writeLine(const std::string& line) {
    if (mFile < 0)
        return false;
    struct stat st {};
    if (::fstat(mFile, &st) != 0)
        return false;
    const off_t before = st.st_size;
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(mFile, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full disk (or a size limit) took part of the line at most: it goes again, so the
        // next line does not start inside it. One log line per run: a full disk stays full.
        const bool cutBack = done == 0 || ::ftruncate(mFile, before) == 0;
        if (!cutBack)
            logLine("Statistics file " + mPath + " keeps a cut line: it could not be cut back");
        else if (!mWriteFailed)
            logLine("Statistics file " + mPath + ": a line could not be written");
        mWriteFailed = true;
        return false;
    }
    return true;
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
