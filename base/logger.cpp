#include "base/logger.h"

#include "base/string_utils.h"

#include <cstdarg>
#include <mutex>

namespace Kit {

namespace {

// A null format gives an empty message; every other message is formatted whole (the
// formatter grows its buffer until the text fits, up to 1,310,720 characters).
std::string FormatLogMessage(const char* format, va_list args) {
    if (format == nullptr)
        return {};
    return FormatStringV(format, args);
}

} // namespace

Logger::Logger(const std::wstring& fileName)
    : mStream(wideToUtf8(fileName), std::ios::out | std::ios::trunc) {
    mStream << "<html><head></head><body><table border=\"1\">\n";
    mStream.flush();
}

Logger::~Logger() {
    std::lock_guard lock(mLock);
    mStream << "</table></body></html>\n";
    mStream.flush();
    mStream.close();
}

const char* Logger::LevelName(std::int32_t level) {
    switch (level) {
    case Debug:
        return "Debug";
    case Warning:
        return "Warning";
    case Error:
        return "Error";
    case Fatal:
        return "Fatal";
    default:
        return "Report";
    }
}

void Logger::Log(std::string_view category, std::int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatLogMessage(format, args);
    va_end(args);

    std::lock_guard lock(mLock);
    mStream << "<tr><td>" << mRowNumber << "</td>" << "<td>" << category << "</td><td>" << LevelName(level)
            << "</td><td>" << message << "</td></tr>\n";
    ++mRowsWritten;
    ++mRowNumber;
    if (mRowsWritten >= mFlushThreshold)
        mStream.flush();
}

Logger* GetGameLogger() {
    static Logger logger(L"game_log.html");
    return &logger;
}

} // namespace Kit
