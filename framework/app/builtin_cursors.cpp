/*
 * Turns two character drawings into the AND and XOR bit masks of 32×32 monochrome cursors. Both
 * public functions pass a drawing and its hot spot to one template, which starts from a fully
 * transparent cursor and changes the bits of drawn pixels. Nothing is kept between calls: the
 * masks are built afresh and returned by value.
 */
#include "framework/app/builtin_cursors.h"

#include <cstddef>

namespace Kit {

namespace {

// 'X' black, 'o' white, anything else transparent. Rows shorter than 32 are transparent to
// the right.
constexpr const char* kPointingHand[] = {
    "",
    "",
    "",
    "          XX",
    "         XooX",
    "         XooX",
    "         XooX",
    "         XooX",
    "         XooXXX",
    "         XooXooXXX",
    "         XooXooXooXX",
    "      XX XooXooXooXoX",
    "     XooXXoooooooooXoX",
    "     XoooXoooooooooooX",
    "      XooXoooooooooooX",
    "       XoXoooooooooooX",
    "       XooooooooooooX",
    "        XoooooooooooX",
    "        XooooooooooX",
    "         XoooooooooX",
    "         XoooooooooX",
    "          XooooooooX",
    "          XXXXXXXXXX",
};

constexpr const char* kGrabbingHand[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "           XX XX XX",
    "          XooXooXooXX",
    "          XooXooXooXoX",
    "        XXXoooooooooXoX",
    "       XoooXooooooooooX",
    "       XooooooooooooooX",
    "        XoooooooooooooX",
    "        XooooooooooooX",
    "         XoooooooooooX",
    "         XooooooooooX",
    "          XoooooooooX",
    "          XoooooooooX",
    "          XXXXXXXXXXX",
};

template <std::size_t Rows>
BuiltinCursorMasks MakeMasks(const char* const (&art)[Rows], platform::Point hotSpot) {
    BuiltinCursorMasks masks;
    masks.andMask.fill(0xFF); // transparent everywhere to begin with
    masks.hotSpot = hotSpot;
    for (std::size_t y = 0; y < Rows && y < 32; ++y) {
        // The terminator ends a short row before anything beyond it is read; the pixels to its
        // right keep the transparent fill.
        for (std::size_t x = 0; x < 32 && art[y][x] != '\0'; ++x) {
            const char c = art[y][x];
            if (c != 'X' && c != 'o') continue;
            // Pixel (11, 4) lies in byte 4 * 4 + 11 / 8 = 17, under bit 0x80 >> 3 = 0x10.
            const std::size_t byte = y * 4 + x / 8;
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            // A cleared AND bit makes the pixel opaque, and the XOR bit then picks black (0) or
            // white (1). AND 1 with XOR 0 leaves the screen showing through.
            masks.andMask[byte] = static_cast<std::uint8_t>(masks.andMask[byte] & ~bit);
            if (c == 'o') masks.xorMask[byte] = static_cast<std::uint8_t>(masks.xorMask[byte] | bit);
        }
    }
    return masks;
}

} // namespace

BuiltinCursorMasks PointingHandMasks() {
    return MakeMasks(kPointingHand, {11, 4});
}

BuiltinCursorMasks GrabbingHandMasks() {
    return MakeMasks(kGrabbingHand, {15, 10});
}

} // namespace Kit
