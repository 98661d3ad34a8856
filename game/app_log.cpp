/*
 * Opens the log file once and appends each formatted line under one lock.
 */
#include "game/app_log.h"

#include "platform/file.h"

#include <cstdarg>

// The folder is joined as it stands, so it must end in a separator.
AppLog::AppLog(const std::string& folder) : mFile(platform::OpenFile((folder + "game.log").c_str(), "w")) {}

AppLog::~AppLog() = default;

void AppLog::write(const char* format, ...) {
    std::lock_guard<std::mutex> guard(mLock);
    if (!mFile) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(mFile.get(), format, args);
    va_end(args);
    std::fputc('\n', mFile.get());
    std::fflush(mFile.get());
}
