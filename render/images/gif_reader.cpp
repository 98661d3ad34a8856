// GIF reading: the first image of a GIF87a or GIF89a file, with our own LZW decoder.
#include "render/images/image_lib.h"

#include "render/images/image_file.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace ImageLib {

namespace {

constexpr int kMaxCodes = 4096;
// Larger minimum code sizes would need more than 4096 table entries for the single pixels.
constexpr int kMaxMinCodeSize = 11;
// 2048 × 2048.
constexpr std::size_t kMaxGifPixels = std::size_t{1} << 22;

struct ColorTable {
    std::array<std::uint32_t, 256> entries{};
    int count = 0;
};

bool ReadColorTable(ImageFile& file, int packed, ColorTable& table) {
    table.count = 1 << ((packed & 7) + 1);
    std::uint8_t rgb[256 * 3];
    if (file.Read(rgb, 3, static_cast<std::size_t>(table.count)) != static_cast<std::size_t>(table.count))
        return false;
    for (int i = 0; i < table.count; ++i)
        table.entries[i] = 0xFF000000u | (static_cast<std::uint32_t>(rgb[i * 3]) << 16) |
                           (static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    return true;
}

// Reads sub-blocks ("length, data", ended by length 0); with keepLast the data of the last
// non-empty one is kept. False at the end of the file.
bool ReadSubBlocks(ImageFile& file, std::uint8_t* last, int* lastLength) {
    std::uint8_t length = 0;
    std::uint8_t data[255];
    for (;;) {
        if (file.Read(&length, 1, 1) != 1) return false;
        if (length == 0) return true;
        if (file.Read(data, 1, length) != length) return false;
        if (last != nullptr) {
            std::memcpy(last, data, length);
            *lastLength = length;
        }
    }
}

// Reads LZW codes least significant bit first from the data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ImageFile& file) : mFile(file) {}

    // False when the data ends (a zero-length sub-block or a failed read).
    bool Next(int width, int& code) {
        while (mBitCount < width) {
            if (mBlockLeft == 0) {
                std::uint8_t length = 0;
                if (mFile.Read(&length, 1, 1) != 1 || length == 0) return false;
                mBlockLeft = length;
            }
            std::uint8_t byte = 0;
            if (mFile.Read(&byte, 1, 1) != 1) return false;
            --mBlockLeft;
            mBits |= static_cast<std::uint32_t>(byte) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    ImageFile& mFile;
    std::uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
};

// Walks the destination in row order, or in the four interlace passes. The image is
// allocated with its first pixel, so a file that claims a large image but holds no pixel
// data costs nothing.
class PixelWriter {
public:
    PixelWriter(int width, int height, bool interlaced)
        : mWidth(width), mHeight(height), mInterlaced(interlaced) {}

    [[nodiscard]] bool Done() const { return mRow >= mHeight; }
    // Null until the first pixel arrives.
    [[nodiscard]] std::unique_ptr<Image> TakeImage() { return std::move(mImage); }

    void Put(std::uint32_t value) {
        if (!mImage) mImage = std::make_unique<Image>(mWidth, mHeight);
        mImage->mBits[static_cast<std::size_t>(mRow) * mWidth + mColumn] = value;
        if (++mColumn < mWidth) return;
        mColumn = 0;
        if (!mInterlaced) {
            ++mRow;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        mRow += kStep[mPass];
        while (mRow >= mHeight && mPass < 3) {
            ++mPass;
            mRow = kStart[mPass];
        }
    }

private:
    int mWidth;
    int mHeight;
    bool mInterlaced;
    std::unique_ptr<Image> mImage;
    int mRow = 0;
    int mColumn = 0;
    int mPass = 0;
};

struct Tables {
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint16_t, kMaxCodes> suffix{};
    std::array<std::uint16_t, kMaxCodes + 1> stack{};
};

// Decodes until the data ends; pixels it does not reach stay transparent black. Returns
// whether some index lay beyond the colour table.
bool DecodeLzw(ImageFile& file, int minCodeSize, const ColorTable& table, int transparent, PixelWriter& out) {
    auto tables = std::make_unique<Tables>();
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i)
        tables->suffix[i] = static_cast<std::uint16_t>(i);
    int next = clear + 2;
    int width = minCodeSize + 1;
    int mask = (1 << width) - 1;
    int previous = -1;
    int first = 0;
    bool beyondTable = false;
    CodeReader reader(file);

    auto emit = [&](int index) {
        if (out.Done()) return;
        std::uint32_t value = 0;
        if (index == transparent) {
            value = 0;
        } else if (index < table.count) {
            value = table.entries[index];
        } else {
            beyondTable = true;
        }
        out.Put(value);
    };

    int code = 0;
    while (!out.Done() && reader.Next(width, code)) {
        if (code > next || code == end) break;
        if (code == clear) {
            width = minCodeSize + 1;
            mask = (1 << width) - 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // Right after a clear (and at the start) only single-pixel codes mean something:
            // a longer code has no table entry yet, and its stale one would give made-up
            // pixels, so the data is taken to end here.
            if (code >= clear) break;
            emit(code);
            previous = code;
            first = code;
            continue;
        }
        if (next >= kMaxCodes) break;
        int depth = 0;
        int current = code;
        if (code == next) {
            tables->stack[depth++] = static_cast<std::uint16_t>(first);
            current = previous;
        }
        while (current >= clear) {
            tables->stack[depth++] = tables->suffix[current];
            current = tables->prefix[current];
        }
        first = current;
        tables->stack[depth++] = static_cast<std::uint16_t>(first);
        tables->prefix[next] = static_cast<std::uint16_t>(previous);
        tables->suffix[next] = static_cast<std::uint16_t>(first);
        ++next;
        if ((next & mask) == 0 && next < kMaxCodes) {
            ++width;
            mask += next;
        }
        previous = code;
        while (depth > 0)
            emit(tables->stack[--depth]);
    }
    return beyondTable;
}

} // namespace

std::unique_ptr<Image> ReadGIF(const std::string& path) {
    std::unique_ptr<ImageFile> file = OpenImageFile(path);
    if (!file) return nullptr;
    std::uint8_t signature[6];
    if (file->Read(signature, 1, 6) != 6 ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)) {
        LogImageError(path, "not a GIF file");
        return nullptr;
    }

    std::uint8_t screen[7];
    if (file->Read(screen, 1, 7) != 7) {
        LogImageError(path, "GIF screen descriptor is truncated");
        return nullptr;
    }
    ColorTable global;
    if ((screen[4] & 0x80) != 0 && !ReadColorTable(*file, screen[4], global)) {
        LogImageError(path, "GIF colour table is truncated");
        return nullptr;
    }

    int transparent = -1;
    for (;;) {
        std::uint8_t introducer = 0;
        if (file->Read(&introducer, 1, 1) != 1 || introducer == ';') {
            LogImageError(path, "GIF file holds no image");
            return nullptr;
        }
        if (introducer == ',') break;
        if (introducer != '!') continue;
        std::uint8_t label = 0;
        if (file->Read(&label, 1, 1) != 1) {
            LogImageError(path, "GIF extension is truncated");
            return nullptr;
        }
        std::uint8_t last[255];
        int lastLength = 0;
        if (!ReadSubBlocks(*file, label == 0xF9 ? last : nullptr, &lastLength)) {
            LogImageError(path, "GIF extension is truncated");
            return nullptr;
        }
        if (label == 0xF9 && lastLength >= 4 && (last[0] & 1) != 0) transparent = last[3];
    }

    std::uint8_t descriptor[9];
    if (file->Read(descriptor, 1, 9) != 9) {
        LogImageError(path, "GIF image descriptor is truncated");
        return nullptr;
    }
    const int width = descriptor[4] | (descriptor[5] << 8);
    const int height = descriptor[6] | (descriptor[7] << 8);
    if (width == 0 || height == 0) {
        LogImageError(path, "GIF image has a width or height of 0");
        return nullptr;
    }
    const std::uint8_t packed = descriptor[8];
    ColorTable local;
    const ColorTable* table = &global;
    if ((packed & 0x80) != 0) {
        if (!ReadColorTable(*file, packed, local)) {
            LogImageError(path, "GIF colour table is truncated");
            return nullptr;
        }
        table = &local;
    }
    if (table->count == 0) {
        LogImageError(path, "GIF image has no colour table");
        return nullptr;
    }
    std::uint8_t minCodeSize = 0;
    if (file->Read(&minCodeSize, 1, 1) != 1) minCodeSize = 0;
    if (minCodeSize > kMaxMinCodeSize) {
        LogImageError(path, "GIF code size is above 11");
        return nullptr;
    }
    // Every pixel of the canvas is written one by one, and a few kilobytes of codes can fill
    // millions: GIF canvases are held below the other formats' bound (the game's GIFs are
    // small), so no file makes the decoder run for seconds.
    if (!IsAllowedImageSize(width, height) ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxGifPixels) {
        LogImageError(path, "GIF image is too large");
        return nullptr;
    }
    PixelWriter writer(width, height, (packed & 0x40) != 0);
    const bool beyondTable = DecodeLzw(*file, minCodeSize, *table, transparent, writer);
    std::unique_ptr<Image> image = writer.TakeImage();
    if (!image) {
        LogImageError(path, "GIF image holds no pixel data");
        return nullptr;
    }
    std::string problems;
    if (!writer.Done())
        problems = "GIF image data stops before the last pixel; the missing pixels read as transparent";
    if (beyondTable) {
        if (!problems.empty()) problems += "; ";
        problems += "GIF pixel indices lie beyond the colour table; they read as transparent";
    }
    if (!problems.empty()) LogImageError(path, problems.c_str());
    return image;
}

} // namespace ImageLib
