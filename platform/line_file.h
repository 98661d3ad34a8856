#pragma once

// A file that grows by whole lines across runs, and that other programs may append to as well
// (the play statistics). A full disk or a killed process can leave a last line cut short; the
// next run cuts it off before appending, and an append that the disk cannot take whole is cut
// back to the old length, so a line never starts inside another.

#include <string_view>

namespace platform {

class LineFile {
public:
    // Opens the file (through the resolver) for reading and appending, creating it when
    // missing. Anything but a regular file is not opened: isOpen is false, and every call
    // does nothing.
    explicit LineFile(std::string_view path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    [[nodiscard]] bool isOpen() const { return mFile >= 0; }

    // Cuts the file back to the end of its last line feed (to nothing when it has none).
    // Returns the number of bytes dropped, 0 when it ends in a whole line, or -1 when it
    // could not be read or cut. Only the tail is read.
    long long dropCutTail();

    enum class Append { kWritten, kNotWritten, kLeftCut };
    // Appends the bytes whole (kWritten), or not at all (kNotWritten: nothing was written, or
    // what was written is cut off again). kLeftCut: part was written and could not be cut off.
    Append appendWhole(std::string_view bytes);

private:
    int mFile = -1;
};

} // namespace platform
