/*
 * Keeps one descriptor on a regular file and changes the file only at its end: it appends bytes or
 * truncates back to an earlier length. The constructor settles whether the descriptor is usable,
 * and the other methods test it first, so a failed open needs no special care. Cutting the tail
 * and undoing a failed append both use ftruncate, and O_APPEND sends later writes to the new end.
 */
#include "platform/line_file.h"

#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

LineFile::LineFile(std::string_view path) {
    const std::string resolved = ResolvePath(path);
    // O_NONBLOCK: a FIFO in the file's place must not hang the open; it is refused below.
    mFile = ::open(resolved.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (mFile < 0) return;
    struct stat st {};
    if (::fstat(mFile, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(mFile);
        // Marks the object as not open, so the destructor does not close the same number again.
        mFile = -1;
        return;
    }
    const int flags = ::fcntl(mFile, F_GETFL);
    // The flag was needed only for the open, so later writes run in normal blocking mode.
    if (flags >= 0) (void)::fcntl(mFile, F_SETFL, flags & ~O_NONBLOCK);
}

LineFile::~LineFile() {
    if (mFile >= 0) ::close(mFile);
}

long long LineFile::dropCutTail() {
    struct stat st {};
    if (mFile < 0 || ::fstat(mFile, &st) != 0) return -1;
    const off_t size = st.st_size;
    // Backwards in blocks to the last line feed.
    char block[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start =
            end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
        const std::size_t length = static_cast<std::size_t>(end - start);
        // pread takes its own offset and leaves the file position alone. A short read counts as
        // failure, as the search cannot trust a partly filled block.
        if (::pread(mFile, block, length, start) != static_cast<ssize_t>(length)) return -1;
        for (std::size_t i = length; i > 0; --i) {
            if (block[i - 1] != '\n') continue;
            // The length up to and including the line feed. With 10 bytes and the last line feed
            // at offset 6, whole is 7 and 3 bytes are dropped.
            const off_t whole = start + static_cast<off_t>(i);
            if (whole == size) return 0;
            return ::ftruncate(mFile, whole) == 0 ? static_cast<long long>(size - whole) : -1;
        }
        end = start;
    }
    // No line feed was found anywhere, so the whole content is one unfinished line.
    if (size == 0) return 0;
    return ::ftruncate(mFile, 0) == 0 ? static_cast<long long>(size) : -1;
}

LineFile::Append LineFile::appendWhole(std::string_view bytes) {
    struct stat st {};
    if (mFile < 0 || ::fstat(mFile, &st) != 0) return Append::kNotWritten;
    // The length to return to if the append stops halfway.
    const off_t before = st.st_size;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(mFile, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full disk (or a size limit) took part of the bytes at most.
        if (done == 0 || ::ftruncate(mFile, before) == 0) return Append::kNotWritten;
        return Append::kLeftCut;
    }
    return Append::kWritten;
}

} // namespace platform
