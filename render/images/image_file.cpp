#include "render/images/image_file.h"

#include <cstdio>

namespace ImageLib {

namespace {

class StdioImageFile final : public ImageFile {
public:
    explicit StdioImageFile(std::FILE* file) : mFile(file) {}
    ~StdioImageFile() override { std::fclose(mFile); }
    StdioImageFile(const StdioImageFile&) = delete;
    StdioImageFile& operator=(const StdioImageFile&) = delete;

    std::size_t Read(void* dst, std::size_t elementSize, std::size_t count) override {
        if (elementSize == 0) return 0;
        return std::fread(dst, elementSize, count, mFile);
    }
    int Seek(long offset) override { return std::fseek(mFile, offset, SEEK_SET); }
    long Tell() override { return std::ftell(mFile); }

private:
    std::FILE* mFile;
};

} // namespace

std::unique_ptr<ImageFile> OpenImageFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<StdioImageFile>(file);
}

void LogImageError(const std::string& path, const char* what) {
    std::fprintf(stderr, "ImageLib: \"%s\": %s\n", path.c_str(), what);
}

} // namespace ImageLib
