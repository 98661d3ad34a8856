#pragma once

// Mouse cursor shapes: system cursors by id, cursors made from one-bit AND/XOR masks, and
// cursors read from ".cur" files. The window system turns a shape into a cursor handle.

#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Cursor handles are never reused during a run; None shows no cursor. System cursors are
// named by their id (IDC_ARROW ...), so LoadSystemCursor(IDC_ARROW) is always the same handle.
enum class CursorHandle : std::uint32_t { None = 0 };

// A cursor picture: width × height ARGB pixels (0xAARRGGBB, rows from the top) and the hot
// spot. A cursor made from masks also keeps its masks, since they can say "invert the
// screen", which ARGB cannot; the picture shows those pixels black.
struct CursorShape {
    int width = 0;
    int height = 0;
    Point hotSpot{};
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> andMask; // empty unless made from masks
    std::vector<std::uint8_t> xorMask;
};

// Bytes per row of a one-bit mask given to MakeMaskCursorShape: rows are padded to 16 bits.
[[nodiscard]] constexpr std::size_t MaskRowBytes(int width) {
    return static_cast<std::size_t>((width + 15) / 16) * 2;
}

// Builds a shape from AND and XOR masks (rows from the top, MaskRowBytes each). Per pixel:
// AND 1 XOR 0 transparent, AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 1 inverted.
// Returns false (shape unchanged) when the size is not 1..256 or a mask is too short.
[[nodiscard]] bool MakeMaskCursorShape(int width, int height, Point hotSpot,
                                       std::span<const std::uint8_t> andMask,
                                       std::span<const std::uint8_t> xorMask, CursorShape& out);

// Decodes a ".cur" file (uncompressed 1, 4, 8, 24 or 32-bit images; the 32×32 image when the
// file holds several, else the first). Returns false, leaving out unchanged, on anything it
// cannot read; the caller then shows the arrow.
[[nodiscard]] bool DecodeCursorFile(std::span<const std::uint8_t> bytes, CursorShape& out);

// The system cursor id that stands in for an id: the up-arrow and unknown ids show the arrow.
[[nodiscard]] int CanonicalSystemCursor(int id);

} // namespace platform
