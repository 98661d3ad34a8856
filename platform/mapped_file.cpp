/*
 * Owns at most one read-only mapping and releases it exactly once, whether by Close, destruction,
 * reopening or move assignment. Open builds the mapping in locals and sets the members only on
 * success. The open flag is separate from the pointer because an empty file is open without having
 * a mapping.
 */
#include "platform/mapped_file.h"

#include "platform/path.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

MappedFile::~MappedFile() {
    Close();
}

// The source is left empty and closed, so its destructor does not unmap memory that now belongs to
// this object.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)),
      mOpen(std::exchange(other.mOpen, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test a self-move would unmap the data and then keep nothing.
    if (this != &other) {
        Close();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
        mOpen = std::exchange(other.mOpen, false);
    }
    return *this;
}

bool MappedFile::Open(std::string_view path) {
    // Comes before any check, so after a failed Open the object is closed and pointers from the
    // earlier mapping are invalid.
    Close();
    const std::string resolved = ResolvePath(path);
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; only a regular file is
    // mapped.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFull) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* data = nullptr;
    // mmap refuses a length of zero, so an empty file keeps a null pointer.
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // Failure is MAP_FAILED, not null, so a null test would miss it.
        if (data == MAP_FAILED) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd); // the mapping keeps the file alive
    mData = data;
    mSize = size;
    mOpen = true;
    return true;
}

void MappedFile::Close() {
    // The null test makes repeated calls harmless and covers empty files.
    if (mData != nullptr) ::munmap(mData, mSize);
    mData = nullptr;
    mSize = 0;
    mOpen = false;
}

} // namespace platform
