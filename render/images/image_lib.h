#pragma once

// Image files: readers that turn PNG, JPEG, GIF, TGA and JPEG 2000 files into plain ARGB
// pixel arrays, and writers that store such an array as a PNG or JPEG file. Readers go
// through the pak file layer, so a file inside the archive and a loose file read alike;
// writers always write loose files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ImageLib {

// The decoded result of a reader: width × height pixels, rows from the top, each
// 0xAARRGGBB. An image of 0 × 0 has no pixels (GetBits returns null).
class Image {
public:
    Image() = default;
    // Zero-filled (transparent black) pixels; the caller has checked the size.
    Image(int width, int height);
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    [[nodiscard]] int GetWidth() const { return mWidth; }
    [[nodiscard]] int GetHeight() const { return mHeight; }
    [[nodiscard]] std::uint32_t* GetBits() { return mBits.empty() ? nullptr : mBits.data(); }
    [[nodiscard]] const std::uint32_t* GetBits() const { return mBits.empty() ? nullptr : mBits.data(); }

    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint32_t> mBits;
};

// Largest width or height a reader accepts, and largest pixel count; files that claim more
// are rejected before anything is allocated.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::size_t kMaxImagePixels = std::size_t{1} << 25;

// True when width × height is a size the readers may allocate.
[[nodiscard]] bool IsAllowedImageSize(long long width, long long height);

// Chooses the reader by the name's extension (".tga", ".jpg", ".png", ".gif", ".j2k",
// ".jp2", any letter case; the canonical lower-case extension is appended to the base), tries
// the six in that order when the name has none. With lookForAlphaImage an alpha companion
// ("_" before the file name, else "_" after the whole name) supplies each pixel's alpha from
// its blue channel. Null when nothing could be read.
[[nodiscard]] std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlphaImage);

[[nodiscard]] std::unique_ptr<Image> ReadTGA(const std::string& path);
[[nodiscard]] std::unique_ptr<Image> ReadJPEG(const std::string& path);
[[nodiscard]] std::unique_ptr<Image> ReadPNG(const std::string& path);
[[nodiscard]] std::unique_ptr<Image> ReadGIF(const std::string& path);
[[nodiscard]] std::unique_ptr<Image> ReadJPEG2000(const std::string& path);

// Writers: true when the whole file was written. A file that was created stays behind on
// failure. JPEG drops alpha and uses quality 80; PNG stores 8-bit RGBA.
[[nodiscard]] bool WriteJPEGImage(const std::string& fileName, const Image& image);
[[nodiscard]] bool WritePNGImage(const std::string& fileName, const Image& image);

// The JPEG 2000 decoder library: loaded by the application at start-up and freed at
// shutdown. While it is not loaded, ReadJPEG2000 reads nothing.
bool LoadJPEG2000Library();
void FreeJPEG2000Library();

// RGB given to the pixels of an image that consists of an alpha companion only; 0xFFFFFF
// unless the resource manager sets another around its own loads.
void SetAlphaColor(std::uint32_t rgb);
[[nodiscard]] std::uint32_t GetAlphaColor();

} // namespace ImageLib
