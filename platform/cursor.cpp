/*
 * Turns cursor data into ARGB shapes. DecodeCursorFile checks the directory of the file, picks one
 * entry and passes its bytes to DecodeImage, which unpacks palette or direct colours and then
 * settles the transparency. MakeMaskCursorShape builds the same kind of shape from two one-bit
 * masks. Input is measured against its span before it is read, and out is assigned as the last
 * step, so a failed call leaves the caller's shape as it was.
 */
#include "platform/cursor.h"

#include "platform/window_messages.h"

#include <utility>

namespace platform {
namespace {

constexpr int kMaxCursorSide = 256;

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 of the row and shifts it
// by 5. The caller makes sure that the mask covers the row.
bool MaskBit(std::span<const std::uint8_t> mask, std::size_t rowBytes, int x, int y) {
    const std::uint8_t byte = mask[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8];
    return (byte >> (7 - x % 8)) & 1;
}

// Little-endian reads from a span whose bounds the caller has checked.
std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Sizes in bytes of the directory header, of one directory entry and of the shortest image header
// accepted. A longer image header works too, since the palette is located by the size the header
// itself gives.
constexpr std::size_t kDirHeader = 6;
constexpr std::size_t kDirEntry = 16;
constexpr std::size_t kInfoHeader = 40;

// One image of the file: a BITMAPINFOHEADER, the colour table for up to 8 bits, the colour
// bitmap and the one-bit AND mask, both stored bottom-up with rows padded to 32 bits.
bool DecodeImage(std::span<const std::uint8_t> img, Point hotSpot, CursorShape& out) {
    // The length is tested first because Read32 does not check its bounds. With 40 bytes present,
    // the header fields read below lie inside img.
    if (img.size() < kInfoHeader || Read32(img, 0) < kInfoHeader) return false;
    const std::uint32_t headerSize = Read32(img, 0);
    const auto width = static_cast<std::int32_t>(Read32(img, 4));
    // The height field counts the colour bitmap and the mask together: a 32-row cursor stores 64,
    // and an odd value is refused.
    const auto doubleHeight = static_cast<std::int32_t>(Read32(img, 8));
    const int bits = Read16(img, 14);
    const std::uint32_t compression = Read32(img, 16);
    const std::uint32_t colorsUsed = Read32(img, 32);
    if (width < 1 || width > kMaxCursorSide || doubleHeight < 2 || doubleHeight > 2 * kMaxCursorSide ||
        doubleHeight % 2 != 0 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const int height = doubleHeight / 2;

    std::size_t paletteEntries = 0;
    if (bits <= 8) {
        // Zero colours used means a full table, 16 entries at 4 bits. A table may be shorter than
        // that, but not longer than the pixel bits can address.
        paletteEntries = colorsUsed == 0 ? (std::size_t{1} << bits) : colorsUsed;
        if (paletteEntries > (std::size_t{1} << bits)) return false;
    }
    // Every size below is at most a few hundred kilobytes (sides ≤ 256), so size_t holds it.
    const std::size_t colorRow = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // 33 pixels take two 32-bit words, so 8 bytes a row. MaskRowBytes pads to 16 bits instead and
    // must not be used for masks from a file.
    const std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t paletteAt = headerSize;
    if (paletteAt > img.size()) return false;
    const std::size_t colorAt = paletteAt + paletteEntries * 4;
    const std::size_t maskAt = colorAt + colorRow * static_cast<std::size_t>(height);
    const std::size_t end = maskAt + maskRow * static_cast<std::size_t>(height);
    // Colour table, colour bitmap and mask follow one another, so this one test bounds the reads
    // below. The mask has to be there even if the alpha channel makes it unused.
    if (end > img.size()) return false;

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = colorAt + colorRow * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb = 0;
            if (bits == 32) {
                const std::size_t p = row + static_cast<std::size_t>(x) * 4;
                argb = static_cast<std::uint32_t>(img[p]) | (static_cast<std::uint32_t>(img[p + 1]) << 8) |
                       (static_cast<std::uint32_t>(img[p + 2]) << 16) |
                       (static_cast<std::uint32_t>(img[p + 3]) << 24);
                // A single pixel with a non-zero top byte makes the whole image use its own alpha;
                // the mask is then ignored.
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bits == 24) {
                const std::size_t p = row + static_cast<std::size_t>(x) * 3;
                argb = static_cast<std::uint32_t>(img[p]) | (static_cast<std::uint32_t>(img[p + 1]) << 8) |
                       (static_cast<std::uint32_t>(img[p + 2]) << 16);
            } else {
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                // Pixels are packed from the high bits down. At 4 bits, x = 3 gives bitPos 12:
                // byte 1 with shift 0, the low half of that byte.
                const int shift = 8 - bits - static_cast<int>(bitPos % 8);
                const std::size_t index = (img[row + bitPos / 8] >> shift) & ((1u << bits) - 1);
                // With a table of 10 colours at 4 bits, the indices 10 to 15 have no entry; one of
                // them fails the whole image.
                if (index >= paletteEntries) return false;
                argb = Read32(img, paletteAt + index * 4) & 0x00FFFFFF;
            }
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = argb;
        }
    }
    // Without an alpha channel the AND mask decides: 1 is transparent (or, over a non-black
    // colour, inverted, which shows black here), 0 is opaque.
    if (!anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const std::size_t row = maskAt + maskRow * static_cast<std::size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                std::uint32_t& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(x)];
                const bool transparent = (img[row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
                if (!transparent)
                    p |= 0xFF000000u;
                else
                    p = (p & 0x00FFFFFF) != 0 ? 0xFF000000u : 0;
            }
        }
    }
    // A hot spot outside in one direction goes to the corner in both, while MakeMaskCursorShape
    // corrects each coordinate alone.
    if (hotSpot.x >= width || hotSpot.y >= height) hotSpot = {};
    out = CursorShape{width, height, hotSpot, std::move(pixels), {}, {}};
    return true;
}

} // namespace

bool MakeMaskCursorShape(int width, int height, Point hotSpot, std::span<const std::uint8_t> andMask,
                         std::span<const std::uint8_t> xorMask, CursorShape& out) {
    if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide) return false;
    const std::size_t rowBytes = MaskRowBytes(width);
    const std::size_t need = rowBytes * static_cast<std::size_t>(height);
    if (andMask.size() < need || xorMask.size() < need) return false;
    CursorShape shape;
    shape.width = width;
    shape.height = height;
    // In a 32 × 32 shape the hot spot (40, 5) becomes (0, 5).
    shape.hotSpot = {hotSpot.x < 0 || hotSpot.x >= width ? 0 : hotSpot.x,
                     hotSpot.y < 0 || hotSpot.y >= height ? 0 : hotSpot.y};
    shape.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool a = MaskBit(andMask, rowBytes, x, y);
            const bool b = MaskBit(xorMask, rowBytes, x, y);
            std::uint32_t argb = 0;
            if (!a)
                argb = b ? 0xFFFFFFFFu : 0xFF000000u;
            else if (b)
                argb = 0xFF000000u; // inverted
            shape.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] = argb;
        }
    }
    // The spans may be longer than needed; the shape keeps the used part, 128 bytes for 32 × 32.
    shape.andMask.assign(andMask.begin(), andMask.begin() + static_cast<std::ptrdiff_t>(need));
    shape.xorMask.assign(xorMask.begin(), xorMask.begin() + static_cast<std::ptrdiff_t>(need));
    out = std::move(shape);
    return true;
}

bool DecodeCursorFile(std::span<const std::uint8_t> bytes, CursorShape& out) {
    if (bytes.size() < kDirHeader) return false;
    const std::uint16_t reserved = Read16(bytes, 0);
    const std::uint16_t type = Read16(bytes, 2);
    const std::size_t count = Read16(bytes, 4);
    // Type 2 is a cursor; an icon (type 1) is accepted too, with its hot spot at the corner.
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
    if (kDirHeader + count * kDirEntry > bytes.size()) return false;

    std::size_t chosen = 0;
    // The first 32 × 32 entry wins; without one, chosen stays at the first entry.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = kDirHeader + i * kDirEntry;
        if (bytes[e] == 32 && bytes[e + 1] == 32) {
            chosen = i;
            break;
        }
    }
    const std::size_t e = kDirHeader + chosen * kDirEntry;
    // These two words are a hot spot in a cursor entry only; an icon entry uses them for something
    // else.
    const Point hotSpot = type == 2 ? Point{Read16(bytes, e + 4), Read16(bytes, e + 6)} : Point{};
    const std::size_t size = Read32(bytes, e + 8);
    const std::size_t offset = Read32(bytes, e + 12);
    // Comparing size with what is left after offset avoids a sum that could wrap, and the first
    // test keeps the subtraction from going below zero.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    return DecodeImage(bytes.subspan(offset, size), hotSpot, out);
}

int CanonicalSystemCursor(int id) {
    switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
        return id;
    default:
        return IDC_ARROW;
    }
}

} // namespace platform
