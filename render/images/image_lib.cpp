#include "render/images/image_lib.h"

#include "platform/text.h"
#include "render/images/image_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>

namespace ImageLib {

// TGA and PNG pixels arrive as the bytes blue, green, red, alpha, which is 0xAARRGGBB only in
// little-endian memory.
static_assert(std::endian::native == std::endian::little);

namespace {

std::atomic<std::uint32_t> gAlphaColor{0xFFFFFF};

using Reader = std::unique_ptr<Image> (*)(const std::string&);

struct Format {
    const char* extension;
    Reader reader;
};

const Format kFormats[] = {
    {".tga", ReadTGA}, {".jpg", ReadJPEG},     {".png", ReadPNG},
    {".gif", ReadGIF}, {".j2k", ReadJPEG2000}, {".jp2", ReadJPEG2000},
};

// Position of the last '/' or '\', or -1.
long LastSeparator(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t back = name.rfind('\\');
    const long s = slash == std::string::npos ? -1 : static_cast<long>(slash);
    const long b = back == std::string::npos ? -1 : static_cast<long>(back);
    return std::max(s, b);
}

// A doubled backslash becomes one '/', every other backslash '/' too.
std::string NormalizeBase(const std::string& base) {
    std::string out;
    out.reserve(base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (base[i] == '\\') {
            if (i + 1 < base.size() && base[i + 1] == '\\') ++i;
            out += '/';
        } else {
            out += base[i];
        }
    }
    return out;
}

} // namespace

Image::Image(int width, int height)
    : mWidth(width), mHeight(height),
      mBits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u) {}

Image::Image(int width, int height, PixelArray::Uninitialized)
    : mWidth(width), mHeight(height),
      mBits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), PixelArray::Uninitialized{}) {
}

bool IsAllowedImageSize(long long width, long long height) {
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

void SetAlphaColor(std::uint32_t rgb) {
    gAlphaColor.store(rgb & 0xFFFFFF, std::memory_order_relaxed);
}

std::uint32_t GetAlphaColor() {
    return gAlphaColor.load(std::memory_order_relaxed);
}

std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlphaImage) {
    const long separator = LastSeparator(fileName);
    const std::size_t dotPos = fileName.rfind('.');
    const long dot = dotPos == std::string::npos ? -1 : static_cast<long>(dotPos);
    std::string extension;
    std::string base = fileName;
    if (dot > separator) {
        extension = fileName.substr(static_cast<std::size_t>(dot));
        base = fileName.substr(0, static_cast<std::size_t>(dot));
    }
    base = NormalizeBase(base);

    std::unique_ptr<Image> image;
    for (const Format& format : kFormats) {
        if (extension.empty() || platform::EqualsNoCase(extension, format.extension)) {
            image = format.reader(base + format.extension);
            if (image) break;
        }
    }
    if (!lookForAlphaImage) return image;

    const std::size_t split = static_cast<std::size_t>(separator + 1);
    std::unique_ptr<Image> alpha = GetImage(fileName.substr(0, split) + "_" + fileName.substr(split), false);
    if (!alpha) alpha = GetImage(fileName + "_", false);
    if (!alpha) return image;

    if (image) {
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            for (std::size_t i = 0; i < image->mBits.size(); ++i)
                image->mBits[i] = (image->mBits[i] & 0x00FFFFFFu) | ((alpha->mBits[i] & 0xFFu) << 24);
        }
        return image;
    }
    const std::uint32_t rgb = GetAlphaColor();
    for (std::uint32_t& p : alpha->mBits)
        p = ((p & 0xFFu) << 24) | rgb;
    return alpha;
}

// Only one layout is read: uncompressed true-colour pixels (image type 2) of 32 bits, top row
// first (descriptor 0x28); anything else, run-length encoded files included, is rejected
// rather than decoded as raw pixels. The ID field and a colour map, when the header announces
// them, are skipped, so the pixels are read from where they start. Pixel data that ends early
// leaves the rest of the image transparent black.
std::unique_ptr<Image> ReadTGA(const std::string& path) {
    std::unique_ptr<ImageFile> file = OpenImageFile(path);
    if (!file) return nullptr;
    std::uint8_t header[18];
    if (file->Read(header, 1, sizeof header) != sizeof header) {
        LogImageError(path, "TGA header is truncated");
        return nullptr;
    }
    const std::uint8_t idLength = header[0];
    const std::uint8_t imageType = header[2];
    const int colorMapLength = header[5] | (header[6] << 8);
    const int colorMapEntryBits = header[7];
    const int width = header[12] | (header[13] << 8);
    const int height = header[14] | (header[15] << 8);
    const std::uint8_t depth = header[16];
    const std::uint8_t descriptor = header[17];
    if (imageType != 2 || depth != 32 || descriptor != 0x28) {
        const std::string what = "TGA layout is not read (image type " + std::to_string(imageType) + ", " +
                                 std::to_string(depth) + "-bit pixels, descriptor " +
                                 std::to_string(descriptor) + "; only type 2, 32-bit, descriptor 40)";
        LogImageError(path, what.c_str());
        return nullptr;
    }
    if (!IsAllowedImageSize(width, height)) {
        LogImageError(path, "TGA image is too large");
        return nullptr;
    }
    // A colour map of a true-colour image is not used; entries take whole bytes.
    const long pixelStart =
        18L + idLength + (header[1] != 0 ? colorMapLength * ((colorMapEntryBits + 7) / 8) : 0);
    // Read straight into the image; only what the file lacks is cleared.
    auto image = std::make_unique<Image>(width, height, PixelArray::Uninitialized{});
    const std::size_t bytes = image->mBits.size() * 4;
    if (bytes == 0) return image;
    std::size_t got = 0;
    if (file->Seek(pixelStart) == 0) got = file->Read(image->mBits.data(), 1, bytes);
    if (got < bytes) {
        // A partly read pixel is not a pixel: clear its bytes too.
        const std::size_t whole = got / 4 * 4;
        std::memset(reinterpret_cast<std::uint8_t*>(image->mBits.data()) + whole, 0, bytes - whole);
        LogImageError(path, "TGA pixel data is truncated; the missing pixels read as transparent");
    }
    return image;
}

} // namespace ImageLib
