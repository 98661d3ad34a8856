/*
 * Adapts a handle of the pak layer to the ImageFile interface, so one object carries a file from
 * opening through reads and seeks to closing.
 */
#include "render/images/image_file.h"

#include "base/logger.h"
#include "base/pak_file.h"

#include <climits>
#include <cstdio>

namespace ImageLib {

namespace {

// A file of the pak layer: an archive entry or a loose file, read alike.
class PakImageFile final : public ImageFile {
public:
    // Takes ownership of the handle, which OpenImageFile has already checked for null; the
    // destructor closes it, so a copy would close it twice.
    explicit PakImageFile(PakFileHandle* handle) : mHandle(handle) {}
    ~PakImageFile() override { PakFileClose(mHandle); }
    PakImageFile(const PakImageFile&) = delete;
    PakImageFile& operator=(const PakImageFile&) = delete;

    std::size_t Read(void* dst, std::size_t elementSize, std::size_t count) override {
        if (elementSize == 0 || count == 0) return 0;
        return PakFileRead(dst, elementSize, count, mHandle);
    }
    int Seek(long offset) override {
        // A long can be wider than 32 bits; an offset such as 3000000000 is refused here because
        // the cast below would change it.
        if (offset < 0 || offset > INT32_MAX) return -1;
        return PakFileSeek(mHandle, static_cast<std::int32_t>(offset), SEEK_SET);
    }
    long Tell() override { return PakFileTell(mHandle); }

private:
    PakFileHandle* mHandle;
};

} // namespace

std::unique_ptr<ImageFile> OpenImageFile(const std::string& path) {
    PakFileHandle* handle = PakFileOpen(path, "rb");
    if (handle == nullptr) return nullptr;
    return std::make_unique<PakImageFile>(handle);
}

void LogImageError(const std::string& path, const char* what) {
    Kit::GetGameLogger()->Log("ImageLib", Kit::Logger::Warning, "image \"%s\": %s", path.c_str(), what);
}

} // namespace ImageLib
