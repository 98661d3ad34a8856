#pragma once

// The application log "game.log" of the profiles folder, emptied at every start. Two board
// constructions may run at once on loading threads, so writes are locked; each line is
// flushed, so a crash keeps what was written before it.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class AppLog {
public:
    // Opens "<folder>game.log" for writing, emptying it. Without a file, writes do nothing.
    explicit AppLog(const std::string& folder);
    virtual ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    // printf-style text followed by a line feed.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] bool isOpen() const { return mFile != nullptr; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::mutex mLock;
    std::unique_ptr<std::FILE, FileCloser> mFile;
};
