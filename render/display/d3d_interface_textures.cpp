// The texture layer of Kit::D3DInterface: images cut into pieces the device accepts, filled
// with one texel of edge repetition, rebuilt when the image changes, read back when the image
// has dropped its pixels.

#include "render/display/d3d_interface.h"

#include "render/display/dd_interface.h"
#include "render/display/display_host.h"
#include "render/display/texture_data.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace Kit {

// Cuts images into grids of device textures and finds the piece that a drawing call needs.
// CreateImageTexture is the way in: it makes the image's TextureData on first use, and
// CheckCreateTextures compares that record with the image to decide whether CreateTextures must
// run. CreateTextures picks a texel format, lays out a new grid when size, format or flags differ,
// and fills the pieces through CopyImageToTexture. GetTexture and RecoverBits read the finished
// grid; RecoverBits refuses a stale one, while GetTexture trusts its caller to have brought it up
// to date. RemoveImageData ends the cycle.
void D3DInterface::GetBestTextureDimensions(std::int32_t& width, std::int32_t& height, bool powerOfTwo) {
    const TextureLimits& limits = GetTextureLimits();
    if (powerOfTwo) {
        // A side at or above the limit becomes the limit itself, unrounded, so the result is a
        // power of two there only if the limit is one.
        width = width < limits.mMaxWidth ? NextPowerOfTwo(width) : limits.mMaxWidth;
        height = height < limits.mMaxHeight ? NextPowerOfTwo(height) : limits.mMaxHeight;
    } else {
        width = std::min(width, limits.mMaxWidth);
        height = std::min(height, limits.mMaxHeight);
    }
    // The result may be larger than the region asked for, here and in the aspect step, so callers
    // must not take a piece's size for the amount of image in it.
    width = std::max(width, limits.mMinWidth);
    height = std::max(height, limits.mMinHeight);
    // Keep the aspect within the limit by doubling the short side (compared in 64 bits).
    const std::int64_t aspect = limits.mMaxAspect;
    // With an aspect limit of 8, a 1024 by 8 piece grows to 1024 by 128: the height doubles until
    // 1024 is no longer more than 8 times it.
    if (height < width) {
        while (width > aspect * height)
            height *= 2;
    } else if (width < height) {
        while (height > aspect * width)
            width *= 2;
    }
}

// Only the last column and last row may differ in size from the regular piece. With a maximum of
// 512, an aspect limit of 8 and no power-of-two rule, a 1030 by 300 image gets three pieces
// across: two of 512 by 300, and a last one whose 6 remaining columns are widened to 48 to satisfy
// the aspect.
void D3DInterface::CreateTextureDimensions(TextureData& data, std::int32_t imageWidth,
                                           std::int32_t imageHeight, bool powerOfTwo) {
    std::int32_t pw = imageWidth, ph = imageHeight;
    GetBestTextureDimensions(pw, ph, powerOfTwo);
    std::int32_t rightW = pw, rightH = ph;
    if (imageWidth % pw > 0) {
        rightW = imageWidth % pw;
        GetBestTextureDimensions(rightW, rightH, powerOfTwo);
    }
    std::int32_t bottomW = pw, bottomH = ph;
    if (imageHeight % ph > 0) {
        bottomH = imageHeight % ph;
        GetBestTextureDimensions(bottomW, bottomH, powerOfTwo);
    }
    // The corner piece takes the last column's width and the last row's height, which together may
    // break the aspect limit again, hence another pass.
    std::int32_t cornerW = rightW, cornerH = bottomH;
    GetBestTextureDimensions(cornerW, cornerH, powerOfTwo);

    data.mPieceWidth = pw;
    data.mPieceHeight = ph;
    // Rounded up, so a partial column or row still gets a piece.
    data.mPiecesAcross = (imageWidth + pw - 1) / pw;
    data.mPiecesDown = (imageHeight + ph - 1) / ph;
    // Every entry starts blank, so the old textures must have been released before this call, as
    // CreateTextures does.
    data.mPieces.assign(static_cast<std::size_t>(data.mPiecesAcross) *
                            static_cast<std::size_t>(data.mPiecesDown),
                        TexturePiece{});
    for (std::int32_t row = 0; row < data.mPiecesDown; ++row) {
        for (std::int32_t column = 0; column < data.mPiecesAcross; ++column) {
            const bool lastColumn = column == data.mPiecesAcross - 1;
            const bool lastRow = row == data.mPiecesDown - 1;
            TexturePiece& piece = data.mPieces[static_cast<std::size_t>(row * data.mPiecesAcross + column)];
            piece.mWidth = lastColumn ? (lastRow ? cornerW : rightW) : (lastRow ? bottomW : pw);
            piece.mHeight = lastColumn ? (lastRow ? cornerH : rightH) : (lastRow ? bottomH : ph);
        }
    }
    // Measured in regular pieces, not clamped to 1: an image 1000 wide in pieces of 512 gives
    // about 1.95.
    data.mMaxU = static_cast<float>(imageWidth) / static_cast<float>(pw);
    data.mMaxV = static_cast<float>(imageHeight) / static_cast<float>(ph);
}

// Callers walk a large area by calling again from where the returned segment ends. In a 512-wide
// piece, x = 500 with a width of 100 comes back as width 12, and the next call starts at 512. The
// cut is at the piece's edge, so in a padded last piece the segment can run past the image.
platform::Surface3D* D3DInterface::GetTexture(const TextureData* data, std::int32_t x, std::int32_t y,
                                              std::int32_t& width, std::int32_t& height, float& leftU,
                                              float& topV, float& rightU, float& bottomV) {
    leftU = topV = rightU = bottomV = 0;
    if (!data || x < 0 || y < 0 || x >= data->mWidth || y >= data->mHeight || data->mPieces.empty()) {
        width = height = 0;
        return nullptr;
    }
    const TexturePiece& piece = data->Piece(x / data->mPieceWidth, y / data->mPieceHeight);
    const std::int32_t localX = x % data->mPieceWidth;
    const std::int32_t localY = y % data->mPieceHeight;
    width = std::min(width, piece.mWidth - localX);
    height = std::min(height, piece.mHeight - localY);
    // The piece's own size is the divisor, because border pieces can differ from the regular size.
    const auto pw = static_cast<float>(piece.mWidth), ph = static_cast<float>(piece.mHeight);
    leftU = static_cast<float>(localX) / pw;
    topV = static_cast<float>(localY) / ph;
    rightU = static_cast<float>(localX + width) / pw;
    bottomV = static_cast<float>(localY + height) / ph;
    return piece.mTexture;
}

// A failed creation leaves the record in the image's slot with format none, so the next call tries
// again. The log line and the purge belong to the first call only.
bool D3DInterface::CreateImageTexture(MemoryImage* image) {
    if (!image || !Ready()) return false;
    const bool isNew = image->mTextureData == nullptr;
    if (isNew) {
        image->mTextureData = new TextureData(); // owned by this layer through the image's slot
        std::lock_guard<CriticalSection> lock(mDisplay->GetLock());
        mImages.insert(image);
    }
    TextureData* data = image->mTextureData;
    CheckCreateTextures(image, data);
    if (isNew) {
        if (mCopyFailed) {
            char line[600];
            std::snprintf(line, sizeof line, "Error copy image data to texture (%s)",
                          image->mFilePath.c_str());
            mDisplay->GetHost().LogToFile(line);
        }
        // Must come after CheckCreateTextures, since the upload reads the image's bits, palette
        // and indices.
        if (image->mPurgeWanted) image->PurgeBits();
    }
    return data->mFormat != kTextureFormatNone;
}

// The result says that a rebuild was attempted, not that it worked; success shows in
// data->mFormat.
bool D3DInterface::CheckCreateTextures(MemoryImage* image, TextureData* data) {
    if (data->mFormat == kTextureFormatNone || data->mWidth != image->mWidth ||
        data->mHeight != image->mHeight || data->mChangeCount != image->mChangeCount ||
        data->mTextureFlags != image->mTextureFlags) {
        CreateTextures(image, data);
        return true;
    }
    return false;
}

void D3DInterface::CreateTextures(MemoryImage* image, TextureData* data) {
    image->DeleteSWBuffers();
    image->CommitBits();

    const TextureLimits& limits = GetTextureLimits();
    std::int32_t format = kTextureFormatRgb565;
    // An opaque image gets 565 if the device has it, even when 4444 is preferred. Otherwise 8888
    // is used, unless the device lacks it or the image prefers 4444 and the device has that. A
    // 4444 preference on a device with only 8888 still gives 8888.
    if (image->mHasAlpha || image->mHasTrans || !(limits.mFormats & kTextureFormatRgb565) ||
        (image->mTextureFlags & kTextureFlagForce8888)) {
        format = kTextureFormatArgb8888;
        const bool has4444 = (limits.mFormats & kTextureFormatArgb4444) != 0;
        const bool has8888 = (limits.mFormats & kTextureFormatArgb8888) != 0;
        if ((image->mTextureFlags & kTextureFlagPrefer4444) ? (has4444 || !has8888) : !has8888)
            format = kTextureFormatArgb4444;
    }

    bool newTextures = false;
    // A new change count alone does not enter here: the existing pieces are kept and only refilled
    // below.
    if (data->mWidth != image->mWidth || data->mHeight != image->mHeight || data->mFormat != format ||
        data->mTextureFlags != image->mTextureFlags) {
        data->ReleasePieces();
        data->mFormat = format;
        data->mTextureFlags = image->mTextureFlags;
        CreateTextureDimensions(*data, image->mWidth, image->mHeight,
                                limits.mPowerOfTwo || format == kTextureFormatPalette8);
        newTextures = true;
    }
    // Triangles still queued with these pieces were drawn before the image changed: they land
    // first, with the pieces' old texels.
    Flush();
    const std::int32_t texelBytes =
        format == kTextureFormatPalette8 ? 1 : (format == kTextureFormatArgb8888 ? 4 : 2);
    for (std::int32_t row = 0; row < data->mPiecesDown; ++row) {
        for (std::int32_t column = 0; column < data->mPiecesAcross; ++column) {
            TexturePiece& piece = data->mPieces[static_cast<std::size_t>(row * data->mPiecesAcross + column)];
            if (newTextures) {
                piece.mTexture = CreateTexturePiece(piece.mWidth, piece.mHeight, format);
                if (!piece.mTexture) {
                    // Marks the whole set unusable. The mismatch with any real format makes the
                    // next attempt release the pieces already made and start over.
                    data->mFormat = kTextureFormatNone;
                    return;
                }
                // Counted only for newly made pieces, so a refill does not add to it again; a 512
                // by 300 piece at 4 bytes adds 614400.
                data->mTextureMemory += static_cast<std::size_t>(piece.mWidth) *
                                        static_cast<std::size_t>(piece.mHeight) *
                                        static_cast<std::size_t>(texelBytes);
            }
            // The origin uses the regular piece size even for border pieces, since every piece
            // before them is regular.
            CopyImageToTexture(piece.mTexture, image, column * data->mPieceWidth, row * data->mPieceHeight,
                               piece.mWidth, piece.mHeight, format);
        }
    }
    // Recorded only once the loop has finished, so an early return cannot pass for an up-to-date
    // set.
    data->mWidth = image->mWidth;
    data->mHeight = image->mHeight;
    data->mChangeCount = image->mChangeCount;
}

// Uses mDevice unchecked; the Ready() test in CreateImageTexture covers it.
platform::Surface3D* D3DInterface::CreateTexturePiece(std::int32_t width, std::int32_t height,
                                                      std::int32_t format) {
    SetTexture(nullptr);
    platform::Surface3D* texture = nullptr;
    if (mDevice->CreateSurface({platform::SurfaceKind::Texture, width, height}, texture) < 0) return nullptr;
    return texture;
}

void D3DInterface::CopyImageToTexture(platform::Surface3D* texture, MemoryImage* image, std::int32_t x,
                                      std::int32_t y, std::int32_t width, std::int32_t height,
                                      std::int32_t format) {
    mCopyFailed = false;
    platform::SurfaceDesc desc;
    // A failed lock holds nothing, so there is nothing to unlock. A lock that succeeds without
    // giving bits still reaches the unlock below.
    if (RecordRuntimeError(texture->Lock(desc), "Lock Texture")) return;
    if (!desc.bits) {
        mCopyFailed = true;
    } else {
        // Only borrows the image's buffers, so they must stay alive until the copy returns.
        PieceSource source;
        source.mBits = image->mBits.get();
        source.mPalette = image->mPalette.get();
        source.mIndices = image->mPaletteIndices.get();
        source.mWidth = image->mWidth;
        source.mHeight = image->mHeight;
        CopyImageToPiece(source, x, y, width, height, format, desc.bits, desc.pitch);
    }
    RecordRuntimeError(texture->Unlock(), "Texture Unlock");
}

// The buffer must hold the image's full width times height. On false it may already contain some
// pieces, so the caller must discard or overwrite it, as DetachFromDisplay does with zeros.
bool D3DInterface::RecoverBits(MemoryImage* image, std::uint32_t* bits) {
    const TextureData* data = image ? image->mTextureData : nullptr;
    if (!data || !bits || data->mChangeCount != image->mChangeCount) return false;
    // Only 32-bit pieces can be read back; the software device makes no other kind.
    if (data->mFormat != kTextureFormatArgb8888 || data->mWidth != image->mWidth ||
        data->mHeight != image->mHeight)
        return false;
    for (std::int32_t row = 0; row < data->mPiecesDown; ++row) {
        for (std::int32_t column = 0; column < data->mPiecesAcross; ++column) {
            const TexturePiece& piece = data->Piece(column, row);
            if (!piece.mTexture) return false;
            platform::SurfaceDesc desc;
            if (RecordRuntimeError(piece.mTexture->Lock(desc), "Lock Texture")) return false;
            const std::int32_t x0 = column * data->mPieceWidth, y0 = row * data->mPieceHeight;
            // Leaves out the padding of border pieces: with 1030 columns, the third piece starts
            // at 1024 and gives 6 columns though it is 48 wide.
            const std::int32_t w = std::min(piece.mWidth, image->mWidth - x0);
            const std::int32_t h = std::min(piece.mHeight, image->mHeight - y0);
            const auto* texels = static_cast<const std::uint8_t*>(desc.bits);
            // The pitch is in bytes, so rows are stepped on a byte pointer before the cast to
            // texels.
            for (std::int32_t r = 0; texels && r < h; ++r) {
                const auto* in = reinterpret_cast<const std::uint32_t*>(
                    texels + static_cast<std::ptrdiff_t>(r) * desc.pitch);
                std::copy(in, in + w,
                          bits + static_cast<std::size_t>(y0 + r) * static_cast<std::size_t>(image->mWidth) +
                              x0);
            }
            RecordRuntimeError(piece.mTexture->Unlock(), "Texture Unlock");
            // Checked after the unlock, so that a lock without bits is still given back.
            if (!texels) return false;
        }
    }
    return true;
}

// A second call does nothing, because the slot is cleared.
void D3DInterface::RemoveImageData(MemoryImage* image) {
    if (!image || !image->mTextureData) return;
    // A bound piece of this image must not stay remembered once it is released.
    for (const TexturePiece& piece : image->mTextureData->mPieces)
        if (piece.mTexture && piece.mTexture == mRememberedTexture) SetTexture(nullptr);
    delete image->mTextureData;
    image->mTextureData = nullptr;
    if (mDisplay) {
        std::lock_guard<CriticalSection> lock(mDisplay->GetLock());
        mImages.erase(image);
    } else {
        mImages.erase(image);
    }
}

} // namespace Kit
