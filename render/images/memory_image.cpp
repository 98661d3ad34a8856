/*
 * Keeps one picture in several interchangeable forms: ARGB pixels, a colour table with byte
 * indices, premultiplied pixels in the display's format, and a texture read back through the host.
 * GetBits is the hub, rebuilding the ARGB array from whichever form is left. After a write,
 * BitsChanged drops the derived native and run-length tables and marks the transparency flags
 * stale for CommitBits to settle. Palletize and PurgeBits give up the ARGB array to save memory,
 * and ReInit repeats them where wanted. Images register with their host on construction and leave
 * it on destruction.
 */
#include "render/images/memory_image.h"

#include "render/graphics/native_display.h"
#include "render/images/image_host.h"
#include "render/images/image_lib.h"

#include "base/data_number.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace Kit {

namespace {

// One byte per pixel: how many pixels from here, itself included, share its class, capped
// at 255; runs never cross rows.
template <class ClassOf> void EncodeRuns(std::uint8_t* out, int width, int height, ClassOf classOf) {
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        int run = 0;
        // No class is negative, so the rightmost pixel of a row starts a run of 1.
        int nextClass = -1;
        // Going right to left lets each pixel extend the count of its right neighbour: classes 0 0
        // 1 are stored as 2 1 1.
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(row + static_cast<std::size_t>(x));
            run = (c == nextClass) ? run + 1 : 1;
            nextClass = c;
            // Only the stored byte is capped, not the running count: in a run of 300 the first 46
            // pixels hold 255, the next 254, and so on down to 1.
            out[row + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::min(run, 255));
        }
    }
}

// Class 0 is fully transparent, 1 fully opaque and 2 anything between.
int AlphaClass(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    return a == 0 ? 0 : a == 255 ? 1 : 2;
}

// Channel c of 8 bits premultiplied by alpha a and narrowed to the display's channel.
std::uint32_t NativeChannel(std::uint32_t c, std::uint32_t a, std::int32_t bits, std::int32_t shift,
                            std::int32_t mask) {
    // Using a + 1 with a shift by 8 keeps full alpha exact (a = 255 returns c) and turns alpha 0
    // into 0. For c = 200 and a = 127 the result is 200 * 128 / 256 = 100.
    const std::uint32_t pre = (c * (a + 1)) >> 8;
    // For a channel of 5 bits, 100 >> 3 = 12 is what gets stored. The shift needs bits to be at
    // most 8.
    return ((pre >> (8 - bits)) << shift) & static_cast<std::uint32_t>(mask);
}

std::uint32_t ToNative(std::uint32_t argb, const NativeDisplay& d) {
    // Alpha stays unchanged in the top byte, so AlphaClass gives the same answer for native words
    // as for ARGB ones.
    const std::uint32_t a = argb >> 24;
    return NativeChannel((argb >> 16) & 0xFF, a, d.mRedBits, d.mRedShift, d.mRedMask) |
           NativeChannel((argb >> 8) & 0xFF, a, d.mGreenBits, d.mGreenShift, d.mGreenMask) |
           NativeChannel(argb & 0xFF, a, d.mBlueBits, d.mBlueShift, d.mBlueMask) | (argb & 0xFF000000u);
}

// The channel's masked value × 256 ÷ (alpha + 1), masked again, back at its 8-bit place (a
// narrower channel comes back in the top bits of its byte).
std::uint32_t FromNativeChannel(std::uint32_t v, std::uint32_t a, std::int32_t bits, std::int32_t shift,
                                std::int32_t mask, int place) {
    const std::uint32_t m = static_cast<std::uint32_t>(mask);
    // Undoes the premultiplication only approximately. With 8 bits at shift 0 and a = 127, both
    // 200 and 201 were stored as 100 and come back as 200; at alpha 0 the colour is gone. The
    // second mask removes fraction bits that fell below the channel.
    const std::uint32_t unpremultiplied = ((v & m) * 256u / (a + 1)) & m;
    return ((unpremultiplied >> shift) << (8 - bits)) << place;
}

std::uint32_t FromNative(std::uint32_t v, const NativeDisplay& d) {
    const std::uint32_t a = v >> 24;
    return (a << 24) | FromNativeChannel(v, a, d.mRedBits, d.mRedShift, d.mRedMask, 16) |
           FromNativeChannel(v, a, d.mGreenBits, d.mGreenShift, d.mGreenMask, 8) |
           FromNativeChannel(v, a, d.mBlueBits, d.mBlueShift, d.mBlueMask, 0);
}

// A form the source lacks stays absent in the copy. count has to be no more than the source
// array's length.
template <class T> std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& from, std::size_t count) {
    if (!from) return nullptr;
    auto to = std::make_unique<T[]>(count);
    std::memcpy(to.get(), from.get(), count * sizeof(T));
    return to;
}

} // namespace

SourcePixels::SourcePixels(MemoryImage& image) {
    // A picture held as a colour table is read in place, because GetBits would expand it and
    // discard the table.
    if (image.mPalette && image.mPaletteIndices && !image.mBits) {
        palette = image.mPalette.get();
        indices = image.mPaletteIndices.get();
    } else {
        bits = image.GetBits();
    }
}

// Lossless: succeeds only with at most 256 distinct values. known stays sorted for binary search,
// while table keeps the order of first appearance: pixels 9, 5, 9 give table 9, 5 and indices 0,
// 1, 0.
bool BuildExactPalette(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices,
                       std::uint32_t* table) {
    // Sorted distinct values, each with its table index.
    std::pair<std::uint32_t, std::uint8_t> known[256];
    int knownCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = pixels[i];
        auto* end = known + knownCount;
        auto* at =
            std::lower_bound(known, end, value, [](const auto& e, std::uint32_t v) { return e.first < v; });
        if (at != end && at->first == value) {
            indices[i] = at->second;
            continue;
        }
        // The 257th distinct value ends the attempt; indices and table are then partly filled and
        // must be discarded.
        if (knownCount == 256) return false;
        // Opens a gap at the insertion point. knownCount is below 256 here, so end + 1 stays
        // inside the array.
        std::move_backward(at, end, end + 1);
        at->first = value;
        at->second = static_cast<std::uint8_t>(knownCount);
        table[knownCount] = value;
        indices[i] = static_cast<std::uint8_t>(knownCount);
        ++knownCount;
    }
    // CommitBits examines all 256 entries: the unused ones repeat entry 0 so that they add
    // nothing to the transparency flags.
    for (int i = std::max(knownCount, 1); i < 256; ++i)
        table[i] = table[0];
    return true;
}

MemoryImage::MemoryImage() : MemoryImage(nullptr) {}

MemoryImage::MemoryImage(ImageHost* app) : mApp(app != nullptr ? app : GetImageHost()) {
    mApp->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mTextureFlags(other.mTextureFlags),
      mForced(other.mForced), mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile), mPurgeWanted(other.mPurgeWanted), mPaletteWanted(other.mPaletteWanted),
      mBitsDirty(other.mBitsDirty), mApp(other.mApp) {
    // Copying may have to build the source's pixels, which changes it, hence the cast. Pixels
    // built only for the copy are released again below, so the source does not keep the extra
    // memory.
    auto& source = const_cast<MemoryImage&>(other);
    const bool builtForCopy = !source.mBits && !source.mPalette;
    if (builtForCopy) (void)source.GetBits();
    const std::size_t count = PixelCount();
    // The extra element is the guard word behind the last pixel.
    if (source.mBits) mBits = CopyArray(source.mBits, count + 1);
    if (builtForCopy) source.mBits.reset();
    mPalette = CopyArray(source.mPalette, 256);
    mPaletteIndices = CopyArray(source.mPaletteIndices, count);
    // Native data runs parallel to the colour table when there is one, 256 words, and otherwise to
    // the pixels.
    mNativeAlpha = CopyArray(source.mNativeAlpha, source.mPalette ? 256 : count);
    mRLAlpha = CopyArray(source.mRLAlpha, count);
    mRLAdditive = CopyArray(source.mRLAdditive, count);
    mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage() {
    // A picture whose drawing was put off (the screen's memo) is drawn before it goes.
    ContentTouched();
    mApp->RemoveMemoryImage(this);
}

std::size_t MemoryImage::PixelCount() const {
    if (mWidth <= 0 || mHeight <= 0) return 0;
    // Each factor is widened before multiplying: 70000 x 70000 is 4900000000, more than 32 bits
    // hold.
    return static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
}

// The array is zero-filled and has one word more than there are pixels, so even an empty image
// gets a real array with its guard word.
std::unique_ptr<std::uint32_t[]> MemoryImage::NewBits() const {
    const std::size_t count = PixelCount();
    auto bits = std::make_unique<std::uint32_t[]>(count + 1);
    bits[count] = kGuardWord;
    return bits;
}

// The returned array may be written to, but the caller must then call BitsChanged, or the native
// and run-length tables keep describing the old pixels.
std::uint32_t* MemoryImage::GetBits() {
    ContentTouched();
    if (mBits) return mBits.get();
    auto bits = NewBits();
    const std::size_t count = PixelCount();
    if (mPalette && mPaletteIndices) {
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = mPalette[mPaletteIndices[i]];
        // The caller may change the pixels, and the table would no longer match them. The native
        // data goes too: it has one word per table entry here and would later be read as one per
        // pixel.
        mPaletteIndices.reset();
        mPalette.reset();
        mNativeAlpha.reset();
    } else if (mNativeAlpha) {
        // Pixels rebuilt from native data carry the losses of premultiplying and narrowing.
        const NativeDisplay& display = *mApp->GetNativeDisplay();
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = FromNative(mNativeAlpha[i], display);
    } else if (mTextureData != nullptr) {
        // A failed read-back may leave the array partly written, so it is cleared as a whole. The
        // guard word is then set again in case the read-back wrote over it.
        if (!mApp->ReadBackTexture(this, bits.get())) std::fill_n(bits.get(), count, 0u);
        bits[count] = kGuardWord;
    }
    // With no form to rebuild from, the zero-filled array becomes the picture; Clear relies on
    // this.
    mBits = std::move(bits);
    return mBits.get();
}

void MemoryImage::BitsChanged() {
    ContentChanged();
    ++mChangeCount;
    mBitsDirty = true;
    mNativeAlpha.reset();
    mRLAlpha.reset();
    mRLAdditive.reset();
}

void MemoryImage::CommitBits() {
    // Flags set through SetImageMode are left alone.
    if (!mBitsDirty || mForced) return;
    // Raw pixels are not scanned; both flags are set, which makes no promise that the picture is
    // opaque.
    if (mBits) {
        mHasTrans = true;
        mHasAlpha = true;
    } else if (mPalette) {
        mHasTrans = false;
        mHasAlpha = false;
        // Scanning 256 entries stands in for scanning the pixels: entries with alpha 255, 0 and
        // 128 set both flags.
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t a = mPalette[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else {
        mHasAlpha = false;
        mHasTrans = true;
    }
    mBitsDirty = false;
}

// The result has 256 words while a colour table exists and one per pixel otherwise. Cached data is
// returned whatever display is passed, so a change of display format needs DeleteNativeData first.
std::uint32_t* MemoryImage::GetNativeAlphaData(const NativeDisplay* display) {
    if (mNativeAlpha) return mNativeAlpha.get();
    CommitBits();
    const NativeDisplay& d = display != nullptr ? *display : *mApp->GetNativeDisplay();
    if (mPalette) {
        auto native = std::make_unique<std::uint32_t[]>(256);
        for (int i = 0; i < 256; ++i)
            native[i] = ToNative(mPalette[i], d);
        mNativeAlpha = std::move(native);
    } else {
        const std::uint32_t* bits = GetBits();
        const std::size_t count = PixelCount();
        auto native = std::make_unique<std::uint32_t[]>(std::max<std::size_t>(count, 1));
        for (std::size_t i = 0; i < count; ++i)
            native[i] = ToNative(bits[i], d);
        mNativeAlpha = std::move(native);
    }
    return mNativeAlpha.get();
}

// Reads the classes from whichever form is at hand, so neither a colour table nor native data has
// to be expanded into ARGB pixels.
std::uint8_t* MemoryImage::GetRLAlphaData() {
    CommitBits();
    if (mRLAlpha) return mRLAlpha.get();
    const std::size_t count = PixelCount();
    auto table = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(count, 1));
    if (mPalette && mPaletteIndices) {
        EncodeRuns(table.get(), mWidth, mHeight,
                   [&](std::size_t i) { return AlphaClass(mPalette[mPaletteIndices[i]]); });
    } else if (mNativeAlpha && !mBits) {
        EncodeRuns(table.get(), mWidth, mHeight, [&](std::size_t i) { return AlphaClass(mNativeAlpha[i]); });
    } else {
        const std::uint32_t* bits = GetBits();
        EncodeRuns(table.get(), mWidth, mHeight, [&](std::size_t i) { return AlphaClass(bits[i]); });
    }
    mRLAlpha = std::move(table);
    return mRLAlpha.get();
}

// Splits pixels into those whose native colour is zero, which add nothing when drawn additively,
// and the rest. Alpha is masked out of the test, since a fully transparent pixel is already zero
// after premultiplying.
std::uint8_t* MemoryImage::GetRLAdditiveData(const NativeDisplay* display) {
    if (mRLAdditive) return mRLAdditive.get();
    const std::uint32_t* native = GetNativeAlphaData(display);
    const std::size_t count = PixelCount();
    auto table = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(count, 1));
    if (mPalette && mPaletteIndices) {
        EncodeRuns(table.get(), mWidth, mHeight,
                   [&](std::size_t i) { return (native[mPaletteIndices[i]] & 0xFFFFFFu) == 0 ? 0 : 1; });
    } else {
        EncodeRuns(table.get(), mWidth, mHeight,
                   [&](std::size_t i) { return (native[i] & 0xFFFFFFu) == 0 ? 0 : 1; });
    }
    mRLAdditive = std::move(table);
    return mRLAdditive.get();
}

void MemoryImage::SetBits(const std::uint32_t* bits, std::int32_t width, std::int32_t height, bool commit) {
    // Passing the image's own array changes nothing and does not count as a change; code that
    // wrote in place has to call BitsChanged itself.
    if (bits != nullptr && bits == mBits.get()) return;
    ContentTouched();
    mPaletteIndices.reset();
    mPalette.reset();
    if (width != mWidth || height != mHeight || !mBits) {
        // An image whose pixels were purged needs a new array even at the same size.
        mBits.reset();
        mWidth = width;
        mHeight = height;
        // Pixels about to be copied in need no zeros first.
        mBits =
            bits != nullptr ? std::make_unique_for_overwrite<std::uint32_t[]>(PixelCount() + 1) : NewBits();
    }
    const std::size_t count = PixelCount();
    // bits must hold width x height words. With null, a new array is zero-filled, but an existing
    // one of the same size keeps its pixels.
    if (bits != nullptr && count > 0) std::memcpy(mBits.get(), bits, count * sizeof(std::uint32_t));
    // Needed after make_unique_for_overwrite, which leaves this word uninitialized.
    mBits[count] = kGuardWord;
    BitsChanged();
    if (commit) CommitBits();
}

// Takes ownership instead of copying. The array must have width x height + 1 elements, because the
// guard word is written behind the last pixel. Null falls back to SetBits.
void MemoryImage::AdoptBits(std::unique_ptr<std::uint32_t[]> bits, std::int32_t width, std::int32_t height,
                            bool commit) {
    if (!bits) {
        SetBits(nullptr, width, height, commit);
        return;
    }
    ContentTouched();
    mPaletteIndices.reset();
    mPalette.reset();
    mWidth = width;
    mHeight = height;
    mBits = std::move(bits);
    mBits[PixelCount()] = kGuardWord;
    BitsChanged();
    if (commit) CommitBits();
}

bool MemoryImage::RefusedSize(std::int32_t width, std::int32_t height) {
    // Zero or negative sizes are not refused here; PixelCount treats them as an empty picture.
    if (width <= 0 || height <= 0 || ImageLib::IsAllowedImageSize(width, height)) return false;
    // The last line of defence: a size from data that every reader should have bounded.
    LogDataProblem("image of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels refused: larger than an image may be; made empty");
    return true;
}

// Allocates no pixels; the array is made by the first GetBits. A refused size leaves a 0 x 0 image
// rather than the previous picture.
void MemoryImage::Create(std::int32_t width, std::int32_t height) {
    ContentTouched();
    if (RefusedSize(width, height)) width = height = 0;
    mBits.reset();
    // A colour table of the old size must not rebuild the new pixels.
    mPaletteIndices.reset();
    mPalette.reset();
    mHasTrans = true;
    mHasAlpha = true;
    mWidth = width;
    mHeight = height;
    // Also drops native data of the old size, which GetBits would otherwise convert with the new
    // pixel count.
    BitsChanged();
}

void MemoryImage::Clear() {
    // Pixels never made, with nothing to make them from, come zero-filled when first asked for:
    // a surface cleared right after its creation (a dim's tile, a text's or a hint's canvas) then
    // costs neither a pass over its memory nor the memory itself until something draws into it.
    if (PixelsUnmade()) return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr) return;
    std::fill_n(bits, PixelCount(), 0u);
    BitsChanged();
}

// Mirrors the sources GetBits can rebuild from. A new one has to be added in both places, or Clear
// would return early and leave old content standing.
bool MemoryImage::PixelsUnmade() const {
    return !mBits && !(mPalette && mPaletteIndices) && !mNativeAlpha && mTextureData == nullptr;
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha) {
    ContentChanged();
    // From now on CommitBits returns early, so these flags hold whatever the pixels contain.
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile) {
    mVolatile = isVolatile;
}

bool MemoryImage::Palletize() {
    ContentTouched();
    CommitBits();
    if (mPalette) return true;
    const std::uint32_t* bits = GetBits();
    const std::size_t count = PixelCount();
    if (bits == nullptr || count == 0) return false;
    auto indices = std::make_unique<std::uint8_t[]>(count);
    auto table = std::make_unique<std::uint32_t[]>(256);
    if (!BuildExactPalette(bits, count, indices.get(), table.get())) {
        // Stops ReInit from trying again; the ARGB pixels stay as they were.
        mPaletteWanted = false;
        return false;
    }
    mPaletteIndices = std::move(indices);
    mPalette = std::move(table);
    mBits.reset();
    // Native data had one word per pixel and now has to match the table. The run-length tables
    // stay valid, being per pixel with the colours unchanged.
    mNativeAlpha.reset();
    mPaletteWanted = true;
    return true;
}

void MemoryImage::PurgeBits() {
    // Recorded before the early returns, so a purge that cannot happen yet is tried again by
    // ReInit.
    mPurgeWanted = true;
    if (mApp->Is3DAccelerated()) {
        // Without a texture the pixels in memory may be the only copy, so they are kept.
        if (mTextureData == nullptr) return;
    } else {
        // In software drawing the native data is built before the pixels go, because GetBits may
        // later have nothing else to rebuild from.
        if (!mBits && !mPaletteIndices) return;
        (void)GetNativeAlphaData(mApp->GetNativeDisplay());
    }
    mBits.reset();
    if (mTextureData != nullptr) {
        mPaletteIndices.reset();
        mPalette.reset();
        // Native data parallel to the dropped colour table cannot stand for the pixels.
        mNativeAlpha.reset();
    }
}

void MemoryImage::DeleteSWBuffers() {
    // The native data may be the only form left after a purge, so the pixels are rebuilt from it
    // before it is dropped.
    if (!mBits && !mPaletteIndices) (void)GetBits();
    mNativeAlpha.reset();
    mRLAdditive.reset();
    mRLAlpha.reset();
}

void MemoryImage::Delete3DBuffers() {
    mApp->ReleaseImageTexture(this);
}

void MemoryImage::DeleteExtraBuffers() {
    // The order matters: DeleteSWBuffers may need to read the pixels back from the texture, which
    // the second call releases.
    DeleteSWBuffers();
    Delete3DBuffers();
}

void MemoryImage::ReInit() {
    // Palletizing comes first, as it needs the ARGB pixels; after a purge it would have to rebuild
    // them.
    if (mPaletteWanted) (void)Palletize();
    if (mPurgeWanted) PurgeBits();
}

void MemoryImage::DeleteNativeData() {
    if (!mBits && !mPaletteIndices) (void)GetBits();
    mNativeAlpha.reset();
    // mRLAlpha is kept because it depends on alpha alone, while the additive table was computed
    // from colours in the display's format.
    mRLAdditive.reset();
}

} // namespace Kit
