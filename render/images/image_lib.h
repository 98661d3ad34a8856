#pragma once

// Image files: readers that turn PNG, JPEG, GIF, TGA and JPEG 2000 files into plain ARGB
// pixel arrays, and writers that store such an array as a PNG or JPEG file. Readers go
// through the pak file layer, so a file inside the archive and a loose file read alike;
// writers always write loose files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ImageLib {

// The pixels of a decoded image: a vector-like array of 0xAARRGGBB whose storage a memory
// image can take over without a copy (Release). Its storage always has one element more
// than its size, the room a memory image keeps for its guard word. A reader that writes
// every pixel asks for an array without initial values, so nothing is filled twice.
class PixelArray {
public:
    struct Uninitialized {};

    PixelArray() = default;
    PixelArray(std::size_t count, Uninitialized) { Allocate(count); }
    PixelArray(std::size_t count, std::uint32_t value) { assign(count, value); }
    PixelArray(const PixelArray& other) { assign(other.begin(), other.end()); }
    PixelArray(PixelArray&& other) noexcept : mData(std::move(other.mData)), mSize(other.mSize) {
        other.mSize = 0;
    }
    PixelArray& operator=(const PixelArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    PixelArray& operator=(PixelArray&& other) noexcept {
        mData = std::move(other.mData);
        mSize = other.mSize;
        other.mSize = 0;
        return *this;
    }
    PixelArray& operator=(std::initializer_list<std::uint32_t> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    PixelArray& operator=(const std::vector<std::uint32_t>& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    void assign(std::size_t count, std::uint32_t value) {
        Allocate(count);
        std::fill_n(mData.get(), count, value);
    }
    template <class It> void assign(It first, It last) {
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        std::unique_ptr<std::uint32_t[]> data = std::make_unique_for_overwrite<std::uint32_t[]>(count + 1);
        std::copy(first, last, data.get());
        mData = std::move(data);
        mSize = count;
    }

    [[nodiscard]] std::size_t size() const { return mSize; }
    [[nodiscard]] bool empty() const { return mSize == 0; }
    [[nodiscard]] std::uint32_t* data() { return mData.get(); }
    [[nodiscard]] const std::uint32_t* data() const { return mData.get(); }
    [[nodiscard]] std::uint32_t* begin() { return mData.get(); }
    [[nodiscard]] std::uint32_t* end() { return mData.get() + mSize; }
    [[nodiscard]] const std::uint32_t* begin() const { return mData.get(); }
    [[nodiscard]] const std::uint32_t* end() const { return mData.get() + mSize; }
    std::uint32_t& operator[](std::size_t i) { return mData[i]; }
    const std::uint32_t& operator[](std::size_t i) const { return mData[i]; }
    [[nodiscard]] std::uint32_t& front() { return mData[0]; }
    [[nodiscard]] const std::uint32_t& front() const { return mData[0]; }
    [[nodiscard]] std::uint32_t& back() { return mData[mSize - 1]; }
    [[nodiscard]] const std::uint32_t& back() const { return mData[mSize - 1]; }
    // A copy as a plain vector.
    operator std::vector<std::uint32_t>() const { return {begin(), end()}; }
    friend bool operator==(const PixelArray& a, const PixelArray& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

    // Hands the storage (size() + 1 elements, the last one unset) to the caller and leaves
    // the array empty.
    [[nodiscard]] std::unique_ptr<std::uint32_t[]> Release() {
        mSize = 0;
        return std::move(mData);
    }

private:
    void Allocate(std::size_t count) {
        mData = std::make_unique_for_overwrite<std::uint32_t[]>(count + 1);
        mSize = count;
    }

    std::unique_ptr<std::uint32_t[]> mData;
    std::size_t mSize = 0;
};

// The decoded result of a reader: width × height pixels, rows from the top, each
// 0xAARRGGBB. An image of 0 × 0 has no pixels (GetBits returns null).
class Image {
public:
    Image() = default;
    // Zero-filled (transparent black) pixels; the caller has checked the size.
    Image(int width, int height);
    // Pixels without initial values, for a reader that writes every one of them.
    Image(int width, int height, PixelArray::Uninitialized);
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    [[nodiscard]] int GetWidth() const { return mWidth; }
    [[nodiscard]] int GetHeight() const { return mHeight; }
    [[nodiscard]] std::uint32_t* GetBits() { return mBits.empty() ? nullptr : mBits.data(); }
    [[nodiscard]] const std::uint32_t* GetBits() const { return mBits.empty() ? nullptr : mBits.data(); }

    int mWidth = 0;
    int mHeight = 0;
    PixelArray mBits;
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
