#pragma once

// A whole file mapped read-only into memory, for archives that are read in place. The
// mapping lives as long as the object; the data never changes under it (private mapping of a
// file the project never writes while it is mapped).

#include <cstddef>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the file named by the path (through the resolver). Any mapping held before is
    // released first. False when the file cannot be opened, is not a regular file or cannot be
    // mapped; an empty file opens with Size() 0. Files of 4 GiB or more are refused.
    [[nodiscard]] bool Open(std::string_view path);
    void Close();

    [[nodiscard]] bool IsOpen() const { return mOpen; }
    [[nodiscard]] std::size_t Size() const { return mSize; }
    // The first byte, or null for an empty or closed file.
    [[nodiscard]] const unsigned char* Data() const { return static_cast<const unsigned char*>(mData); }

private:
    void* mData = nullptr;
    std::size_t mSize = 0;
    bool mOpen = false;
};

} // namespace platform
