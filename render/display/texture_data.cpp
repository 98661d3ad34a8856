/*
 * Copies a rectangle of an image into the locked memory of a device texture, converting each texel
 * to the texture's format, and releases such textures when their holder goes. CopyImageToPiece
 * clips the rectangle to the image and picks the conversion; CopyRows then walks the rows and pads
 * the edges. The texture limits are a single object shared by the whole process, changed through
 * the reference handed out.
 */
#include "render/display/texture_data.h"

#include "platform/device3d.h"

#include <algorithm>
#include <cstring>

namespace Kit {

TextureData::~TextureData() {
    ReleasePieces();
}

void TextureData::ReleasePieces() {
    for (TexturePiece& piece : mPieces)
        if (piece.mTexture) piece.mTexture->Release();
    // Emptying the list keeps a later call, such as the destructor's, from releasing a texture
    // twice.
    mPieces.clear();
    mTextureMemory = 0;
}

TextureLimits& GetTextureLimits() {
    static TextureLimits limits;
    return limits;
}

std::int32_t NextPowerOfTwo(std::int32_t n) {
    std::int32_t p = 1;
    // The bound stops the doubling at 1 << 30, the largest power of two an int32 holds; 65 gives
    // 128.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

namespace {

template <class Texel, class Convert>
void CopyRows(const PieceSource& source, std::int32_t x, std::int32_t y, std::int32_t copyWidth,
              std::int32_t copyHeight, std::int32_t pieceWidth, std::int32_t pieceHeight,
              std::uint8_t* texels, std::int32_t pitch, Convert convert) {
    for (std::int32_t row = 0; row < copyHeight; ++row) {
        auto* out = reinterpret_cast<Texel*>(texels + static_cast<std::ptrdiff_t>(row) * pitch);
        // Source rows are packed without gaps: with width 100, x 64 and y 2, row 1 starts at pixel
        // 364.
        const std::size_t first =
            static_cast<std::size_t>(y + row) * static_cast<std::size_t>(source.mWidth) +
            static_cast<std::size_t>(x);
        for (std::int32_t i = 0; i < copyWidth; ++i)
            out[i] = convert(first + static_cast<std::size_t>(i));
        if (copyWidth < pieceWidth) out[copyWidth] = out[copyWidth - 1];
    }
    if (copyHeight < pieceHeight) {
        // Counts the padding texel too, so the corner is filled: 36 copied texels in a piece of 64
        // give 37.
        const std::size_t rowBytes =
            static_cast<std::size_t>(std::min(copyWidth + 1, pieceWidth)) * sizeof(Texel);
        std::memcpy(texels + static_cast<std::ptrdiff_t>(copyHeight) * pitch,
                    texels + static_cast<std::ptrdiff_t>(copyHeight - 1) * pitch, rowBytes);
    }
}

} // namespace

void CopyImageToPiece(const PieceSource& source, std::int32_t x, std::int32_t y, std::int32_t pieceWidth,
                      std::int32_t pieceHeight, std::int32_t format, void* texels, std::int32_t pitch) {
    // An image 100 wide leaves 36 texels at x 64; an offset at or past the edge leaves none, and
    // CopyRows needs at least one to repeat.
    const std::int32_t copyWidth = std::min(source.mWidth - x, pieceWidth);
    const std::int32_t copyHeight = std::min(source.mHeight - y, pieceHeight);
    if (copyWidth < 1 || copyHeight < 1 || !texels) return;
    if (!source.mBits && !(source.mPalette && source.mIndices)) return;
    auto* out = static_cast<std::uint8_t*>(texels);
    // The ARGB value of pixel i, from the pixels or through the colour table.
    auto argb = [&source](std::size_t i) {
        return source.mBits ? source.mBits[i] : source.mPalette[source.mIndices[i]];
    };
    switch (format) {
    case kTextureFormatArgb8888:
        CopyRows<std::uint32_t>(source, x, y, copyWidth, copyHeight, pieceWidth, pieceHeight, out, pitch,
                                argb);
        break;
    case kTextureFormatArgb4444:
        CopyRows<std::uint16_t>(source, x, y, copyWidth, copyHeight, pieceWidth, pieceHeight, out, pitch,
                                [&](std::size_t i) { return ToArgb4444(argb(i)); });
        break;
    case kTextureFormatRgb565:
        CopyRows<std::uint16_t>(source, x, y, copyWidth, copyHeight, pieceWidth, pieceHeight, out, pitch,
                                [&](std::size_t i) { return ToRgb565(argb(i)); });
        break;
    case kTextureFormatPalette8:
        // Indices are copied as they are, even when ARGB pixels exist; the colour table is not
        // written here.
        if (!source.mIndices) return;
        CopyRows<std::uint8_t>(source, x, y, copyWidth, copyHeight, pieceWidth, pieceHeight, out, pitch,
                               [&](std::size_t i) { return source.mIndices[i]; });
        break;
    default:
        break;
    }
}

} // namespace Kit
