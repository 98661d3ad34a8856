#include "base/logger.h"

#include "base/string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Kit {

namespace {

// A null format gives an empty message; every other message is formatted whole, however
// long: the length is measured first and the buffer made to fit it. Only a message the C
// formatter cannot produce at all (longer than INT_MAX, or an encoding error) comes out empty.
std::string FormatLogMessage(const char* format, va_list args) {
    if (format == nullptr) return {};
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::string message(static_cast<std::size_t>(length), '\0');
    (void)std::vsnprintf(message.data(), message.size() + 1, format, args);
    return message;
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
    mStream << "<tr><td>" << mRowNumber << "</td>"
            << "<td>" << category << "</td><td>" << LevelName(level) << "</td><td>" << message
            << "</td></tr>\n";
    ++mRowsWritten;
    ++mRowNumber;
    if (mRowsWritten >= mFlushThreshold) mStream.flush();
}

Logger* GetGameLogger() {
    static Logger logger(L"game_log.html");
    return &logger;
}

void LogWarning(std::string_view category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatLogMessage(format, args);
    va_end(args);
    GetGameLogger()->Log(category, Logger::Warning, "%s", message.c_str());
}

} // namespace Kit
