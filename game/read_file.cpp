/*
 * Opens a file through the platform layer, measures it by seeking to its end and reads it into the
 * caller's string. The string is not touched until the size has been accepted, so a refused read
 * leaves its old content.
 */
#include "game/read_file.h"

#include "platform/file.h"

#include <cstdio>
#include <memory>

namespace {

// unique_ptr does not call its deleter for null, so fclose gets only opened files.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

ReadFileResult readFileBytes(const std::string& fileName, std::size_t maxSize, std::string& bytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(fileName.c_str(), "rb"));
    if (!file)
        return platform::PathExists(fileName) && !platform::FileExists(fileName) ? ReadFileResult::NotRegular
                                                                                 : ReadFileResult::CannotOpen;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return ReadFileResult::CannotOpen;
    const long size = std::ftell(file.get());
    // Must precede the unsigned cast, where -1 would turn into a huge size and be reported as
    // TooLarge.
    if (size < 0) return ReadFileResult::CannotOpen;
    if (static_cast<unsigned long>(size) > maxSize) return ReadFileResult::TooLarge;
    std::rewind(file.get());
    bytes.resize(static_cast<std::size_t>(size));
    // Trims the string to what fread delivered: 60 bytes read of 100 leave 60, and the result is
    // still Ok.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return ReadFileResult::Ok;
}

const char* describeReadFileResult(ReadFileResult result) {
    switch (result) {
    case ReadFileResult::Ok:
        return "read";
    case ReadFileResult::CannotOpen:
        return "missing or unreadable";
    case ReadFileResult::NotRegular:
        return "not a regular file";
    case ReadFileResult::TooLarge:
        return "too large";
    }
    return "unknown";
}
