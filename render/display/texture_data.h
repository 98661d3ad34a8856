#pragma once

// The texture pieces of an image: its pixels cut into a grid of device textures no larger
// than the device accepts. The 3D drawing interface makes them (d3d_interface_textures.cpp);
// the image holds them in its mTextureData.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class Surface3D;
}

namespace Kit {

// Texel formats of the pieces (bits of the supported-format set).
enum TextureFormat : std::int32_t {
    kTextureFormatNone = 0, // not made, or making them failed
    kTextureFormatArgb8888 = 1,
    kTextureFormatArgb4444 = 2,
    kTextureFormatRgb565 = 4,
    kTextureFormatPalette8 = 8,
};

// Bits of an image's mTextureFlags.
inline constexpr std::uint32_t kTextureFlagPrefer4444 = 4;
inline constexpr std::uint32_t kTextureFlagForce8888 = 8;

struct TexturePiece {
    platform::Surface3D* mTexture = nullptr; // one use held; null when creation failed
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};

class TextureData {
public:
    TextureData() = default;
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    // Releases every piece.
    ~TextureData();

    void ReleasePieces();
    [[nodiscard]] const TexturePiece& Piece(std::int32_t column, std::int32_t row) const {
        return mPieces[static_cast<std::size_t>(row) * static_cast<std::size_t>(mPiecesAcross) +
                       static_cast<std::size_t>(column)];
    }

    std::vector<TexturePiece> mPieces; // row by row
    std::int32_t mWidth = 0;           // the image's size when the pieces were made
    std::int32_t mHeight = 0;
    std::int32_t mPiecesAcross = 0;
    std::int32_t mPiecesDown = 0;
    std::int32_t mPieceWidth = 64; // nominal; the last column and row may be smaller
    std::int32_t mPieceHeight = 64;
    std::int32_t mChangeCount = 0;
    std::size_t mTextureMemory = 0; // bytes
    float mMaxU = 0;                // image width / piece width
    float mMaxV = 0;
    std::int32_t mFormat = kTextureFormatNone;
    std::uint32_t mTextureFlags = 0;
};

// The device's texture limits, process-wide. Before the 3D interface initialises, every limit
// is 64 and the aspect limit 1.
struct TextureLimits {
    std::int32_t mMinWidth = 64;
    std::int32_t mMinHeight = 64;
    std::int32_t mMaxWidth = 64;
    std::int32_t mMaxHeight = 64;
    std::int32_t mMaxAspect = 1;
    bool mPowerOfTwo = false;
    std::int32_t mFormats = kTextureFormatArgb8888; // set of TextureFormat bits
};
[[nodiscard]] TextureLimits& GetTextureLimits();

// The smallest power of two at or above n (1 for n <= 1).
[[nodiscard]] std::int32_t NextPowerOfTwo(std::int32_t n);

// Texel conversions of the 16-bit formats from 0xAARRGGBB.
[[nodiscard]] constexpr std::uint16_t ToArgb4444(std::uint32_t c) {
    return static_cast<std::uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) |
                                      ((c >> 4) & 0x000F));
}
[[nodiscard]] constexpr std::uint16_t ToRgb565(std::uint32_t c) {
    return static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// Where an image's pixels come from when they are copied into a piece: the ARGB pixels, or a
// colour table with one index per pixel (used when there are no pixels).
struct PieceSource {
    const std::uint32_t* mBits = nullptr;
    const std::uint32_t* mPalette = nullptr;
    const std::uint8_t* mIndices = nullptr;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};

// Copies the image region at (x, y) into a locked piece of pieceWidth × pieceHeight texels
// (pitch in bytes) in the given format: min(image - offset, piece) texels of each row and
// rows; one more texel repeats a row's last texel and one more row the last copied row when
// the piece reaches past the image.
void CopyImageToPiece(const PieceSource& source, std::int32_t x, std::int32_t y, std::int32_t pieceWidth,
                      std::int32_t pieceHeight, std::int32_t format, void* texels, std::int32_t pitch);

} // namespace Kit
