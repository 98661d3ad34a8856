#pragma once

// How the image readers reach their files: open for reading ("rb"), read, seek from the
// start, tell, close. The readers see only these calls, so a file served from the archive
// and a loose file read the same way. Also the one log line a reader writes for a file it
// rejects.

#include <cstddef>
#include <memory>
#include <string>

namespace ImageLib {

class ImageFile {
public:
    virtual ~ImageFile() = default;
    // Whole elements read, as fread counts them.
    virtual std::size_t Read(void* dst, std::size_t elementSize, std::size_t count) = 0;
    // Position from the start of the file; 0 on success.
    virtual int Seek(long offset) = 0;
    [[nodiscard]] virtual long Tell() = 0;
};

// Null when the file cannot be opened. Closing is destroying.
[[nodiscard]] std::unique_ptr<ImageFile> OpenImageFile(const std::string& path);

// One line naming the file and what was wrong with it.
void LogImageError(const std::string& path, const char* what);

} // namespace ImageLib
