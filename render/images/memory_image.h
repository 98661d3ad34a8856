#pragma once

// Kit::MemoryImage: the software image, width × height 0xAARRGGBB pixels in main memory, on
// which every software drawing operation works. Beside the pixels it keeps derived forms
// that make blitting cheap and can stand in for the pixels: a 256-colour form (colour table
// and one index byte per pixel), a premultiplied copy in the display's pixel format (native
// data), two run-length tables, and the texture data of the 3D layer. The pixels can be
// dropped (purged) and rebuilt from any of these on demand.
//
// Code that writes pixels directly calls GetBits first (it may build the array), writes,
// then calls BitsChanged.

#include "render/graphics/image.h"

#include <cstdint>
#include <memory>

namespace Kit {

class ImageHost;
class NativeDisplay;
class TextureData;

class MemoryImage : public Image {
public:
    // Value after the last pixel of every pixel array.
    static constexpr std::uint32_t kGuardWord = 0x4BEEFADE;

    // An empty 0 × 0 image bound to the application's host (or the given one), registered
    // with it.
    MemoryImage();
    explicit MemoryImage(ImageHost* app);
    // A deep copy of pixels, colour table, native data and run-length tables; no texture
    // data. Registers the copy.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    // Unregisters (which releases the texture data) and frees every array.
    ~MemoryImage() override;

    // Drawing into the pixels (slots 2, 4-6, 8-14); see the drawing files.
    void FillRect(const Rect& rect, const Color& color, std::int32_t drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  std::int32_t drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    std::int32_t drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                   std::int32_t drawMode, const std::uint8_t* coverage, std::int32_t coverX,
                                   std::int32_t coverY, std::int32_t coverWidth,
                                   std::int32_t coverHeight) override;
    void Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
             std::int32_t drawMode) override;
    void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              std::int32_t drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, std::int32_t drawMode, double angle, float centerX,
                    float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, std::int32_t drawMode, bool fastStretch) override;
    void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                   const Color& color, std::int32_t drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                         const Rect& clipRect, const Color& color, std::int32_t drawMode, float tx, float ty,
                         bool blend) override;

    // Slots 17 to 34.
    // Premultiplied copy in the display's format: 256 values in 256-colour form, else one
    // per pixel. Cached until the pixels change.
    virtual std::uint32_t* GetNativeAlphaData(const NativeDisplay* display);
    // Run lengths of the alpha classes 0, 255 and other, one byte per pixel (cached).
    virtual std::uint8_t* GetRLAlphaData();
    // Run lengths of black and non-black native values, one byte per pixel (cached).
    virtual std::uint8_t* GetRLAdditiveData(const NativeDisplay* display);
    // Drops the pixels whenever another form can stand in for them (now and after ReInit).
    virtual void PurgeBits();
    virtual void DeleteSWBuffers();
    virtual void Delete3DBuffers();
    virtual void DeleteExtraBuffers();
    // Palletize again when that was wanted, purge again when that was wanted.
    virtual void ReInit();
    // Counts the change and drops the native data and both run-length tables.
    virtual void BitsChanged();
    // Brings mHasTrans and mHasAlpha up to date after a change, unless the caller forced them.
    virtual void CommitBits();
    virtual void DeleteNativeData();
    virtual void Clear();
    virtual void SetBits(const std::uint32_t* bits, std::int32_t width, std::int32_t height, bool commit);
    // SetBits with a pixel array the image takes over instead of copying: width × height
    // pixels in storage of one element more (ImageLib::PixelArray::Release), which receives
    // the guard word.
    void AdoptBits(std::unique_ptr<std::uint32_t[]> bits, std::int32_t width, std::int32_t height,
                   bool commit);
    // New size; the pixels are built, zero-filled, by the next GetBits. A size no image may
    // have (ImageLib::IsAllowedImageSize) makes the image empty (0 × 0) with one log line,
    // rather than ask for gigabytes.
    virtual void Create(std::int32_t width, std::int32_t height);
    // The pixel array, rebuilt from the colour table, the native data or the texture when it
    // was dropped (zero-filled when nothing can supply it).
    virtual std::uint32_t* GetBits();
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    // Builds the exact 256-colour form; false (image unchanged) with more than 256 values.
    virtual bool Palletize();

    // Which host (application) the image belongs to.
    [[nodiscard]] ImageHost* GetApp() const { return mApp; }

    std::unique_ptr<std::uint32_t[]> mBits; // width × height + 1 (guard word)
    std::int32_t mChangeCount = 0;
    TextureData* mTextureData = nullptr; // owned by the 3D layer
    std::uint32_t mTextureFlags = 0;
    std::unique_ptr<std::uint32_t[]> mPalette;       // 256 entries
    std::unique_ptr<std::uint8_t[]> mPaletteIndices; // width × height
    bool mForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mVolatile = false;
    bool mPurgeWanted = false;
    bool mPaletteWanted = false;
    std::unique_ptr<std::uint32_t[]> mNativeAlpha; // 256 entries or one per pixel
    std::unique_ptr<std::uint8_t[]> mRLAlpha;      // width × height
    std::unique_ptr<std::uint8_t[]> mRLAdditive;   // width × height
    bool mBitsDirty = false;
    ImageHost* mApp = nullptr;

protected:
    [[nodiscard]] std::size_t PixelCount() const;
    // True, with the log line, for a positive size no image may have.
    [[nodiscard]] static bool RefusedSize(std::int32_t width, std::int32_t height);
    // A new pixel array with the guard word after the last pixel; zero-filled.
    [[nodiscard]] std::unique_ptr<std::uint32_t[]> NewBits() const;
    // True while the pixel array was never made and nothing holds pixels to make it from (no
    // colour table, native form, texture or surface): GetBits would make it all zeros.
    [[nodiscard]] virtual bool PixelsUnmade() const;
};

// Reads a source's pixels by index without building its pixel array: from the colour table
// through the indices when the source is in 256-colour form, else from its pixels.
struct SourcePixels {
    const std::uint32_t* bits = nullptr;
    const std::uint32_t* palette = nullptr;
    const std::uint8_t* indices = nullptr;

    explicit SourcePixels(MemoryImage& image);
    [[nodiscard]] std::uint32_t At(std::size_t index) const {
        return bits != nullptr ? bits[index] : palette[indices[index]];
    }
};

// Builds the exact-colour table of at most 256 distinct 32-bit values, in order of first
// appearance; false when there are more. Entries past the last distinct value are copies of
// entry 0.
bool BuildExactPalette(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices,
                       std::uint32_t* table);

} // namespace Kit
