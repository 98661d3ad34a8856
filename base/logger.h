#pragma once

// The framework's diagnostic log: an HTML page holding one table, one row per call with a
// running number, a category (the component that logs), a level and the message.

#include "base/critical_section.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace Kit {

class Logger {
public:
    // Levels are plain integers; any other value is written as "Report".
    enum Level : std::int32_t { Debug = 1, Warning = 2, Error = 3, Fatal = 4 };

    // Opens (truncating) the file and writes the page header. A file that cannot be opened
    // leaves the logger silent: every row is dropped and no caller sees an error.
    explicit Logger(const std::wstring& fileName);
    // Writes the footer and closes the file.
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Appends one row with the printf-style message. Category and message are written as
    // given, without HTML escaping. Safe to call from any thread: the level-loading thread
    // logs while the main thread does.
    void Log(std::string_view category, std::int32_t level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    [[nodiscard]] static const char* LevelName(std::int32_t level);

private:
    CriticalSection mLock;
    std::ofstream mStream;
    // The first rows stay in the stream's buffer; once this many rows have been written,
    // every row is flushed at once.
    std::int32_t mFlushThreshold = 10;
    std::int32_t mRowsWritten = 0;
    std::int32_t mRowNumber = 0;
};

// The process-wide logger writing "game_log.html" in the working folder, created on the first
// call and closed (footer written) when the process exits normally.
[[nodiscard]] Logger* GetGameLogger();

// A warning row in the game's log under the component's category: what a component writes when
// its data asks for something it cannot do, without a wrapper of its own.
void LogWarning(std::string_view category, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Kit
