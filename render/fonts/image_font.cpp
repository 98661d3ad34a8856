/*
 * Measures and draws text with the image layers of a shared font descriptor. The layers that suit
 * the font's point size and tags are gathered into an active list, with their images scaled where
 * needed. Changing the size, scale or tags only marks that list stale, and Prepare rebuilds it
 * before the next measuring or drawing. Drawing first lays the string out as queued commands
 * sorted by drawing order, then paints them; the queue is shared by all fonts and guarded by one
 * lock. Copies of a font share the descriptor through its reference count.
 */
#include "render/fonts/image_font.h"

#include "base/critical_section.h"
#include "base/string_utils.h"
#include "render/fonts/font_data.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace Kit {

namespace {

// (int) of a scaled value; values past the int range saturate instead of being undefined.
std::int32_t Truncate(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it. Other
    // values lose their fraction towards zero, so 2.7 gives 2 and -1.5 gives -1.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

// Positions and widths are summed in 64 bits and brought back to int here, so an overlong string
// ends at the limit and does not wrap to the other sign.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// One glyph of one layer, waiting to be painted. mNext links it to the next command of the same
// drawing order, and the commands live in a fixed pool, so queueing allocates nothing.
struct RenderCommand {
    Image* mImage;
    std::int32_t mX;
    std::int32_t mY;
    Rect mSrc;
    std::int32_t mDrawMode;
    Color mColor;
    RenderCommand* mNext;
};

// The one layout of strings at a time: the command pool and the order chains are shared.
CriticalSection gFontLock;
RenderCommand gRenderCommandPool[ImageFont::kMaxRenderCommands];
// Each index is one drawing order. The tail lets a command be appended without walking the chain,
// which keeps commands of equal order in the sequence they were laid out.
RenderCommand* gOrderHeads[256];
RenderCommand* gOrderTails[256];

} // namespace

// ---------------------------------------------------------------------------------------------
// ActiveFontLayer

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage),
      mScaledCharImageRects(other.mScaledCharImageRects) {
    // The pointer copied above still refers to the other layer's own image and would dangle once
    // that layer is gone, so it is turned to the new copy. A layer that uses the descriptor's
    // shared image has no image of its own and keeps the pointer.
    if (other.mOwnedImage) {
        mOwnedImage = std::make_unique<MemoryImage>(*other.mOwnedImage);
        mScaledImage = mOwnedImage.get();
    }
}

ActiveFontLayer::~ActiveFontLayer() = default;

// ---------------------------------------------------------------------------------------------
// ImageFont

ImageFont::ImageFont(FontHost* app, const std::string& path) : mFontData(new FontData) {
    // The count starts at 0, so the creator has to take its own reference, which the destructor
    // gives back.
    mFontData->AddRef();
    mFontData->Load(app, path);
    // The default point size comes from the descriptor, so it is read after Load, and before the
    // layers are chosen by it.
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont() : mFontData(new FontData) {
    mFontData->AddRef();
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale),
      mForceScaledImagesWhite(other.mForceScaledImagesWhite) {
    // Both fonts now hold the same descriptor, which keeps the layer pointers in the copied active
    // list good. A stale list is not copied, since Prepare would rebuild it anyway.
    mFontData->AddRef();
    if (mActiveListValid)
        for (const ActiveFontLayer& active : other.mActiveLayerList)
            mActiveLayerList.push_back(active);
}

ImageFont::~ImageFont() {
    // The active layers point into the descriptor's layer list, and Release may delete it, so they
    // go first.
    mActiveLayerList.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate() {
    return new ImageFont(*this);
}

// A layer size of 0 means none was set, and only the font's scale counts. Otherwise a layer made
// for 12 points, used at 24 with a scale of 1, gives 2.
double ImageFont::Ratio(const FontLayer& layer) const {
    return layer.mPointSize != 0 ? mPointSize * mScale / layer.mPointSize : mScale;
}

// Both size limits are inclusive: a layer for 10 to 20 points serves 10 and 20 but not 21. The
// font must carry all the required tags and none of the excluded ones; a layer without tags passes
// on size alone.
bool ImageFont::LayerApplies(const FontLayer& layer) const {
    if (layer.mMinPointSize > mPointSize || (mPointSize > layer.mMaxPointSize && layer.mMaxPointSize != -1))
        return false;
    for (const std::string& tag : layer.mRequiredTags)
        if (std::find(mTagVector.begin(), mTagVector.end(), tag) == mTagVector.end()) return false;
    for (const std::string& tag : mTagVector)
        if (std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), tag) !=
            layer.mExcludedTags.end())
            return false;
    return true;
}

// Packs the scaled glyphs row by row into a new image and records where each one lands. False
// means the layer is to be left out, and the caller then drops the half-filled active entry.
bool ImageFont::BuildScaledLayer(ActiveFontLayer& active, const FontLayer& layer, double ratio) {
    // The row width is taken from the layer's image: a layer without one has nothing to scale
    // and is left out.
    Image* source = layer.mImage.GetImage();
    if (!source) return false;
    // This is the row width at which packing wraps: an image 100 wide at scale 1 allows 110.
    const std::int64_t limit = Truncate(source->GetWidth() * mScale * static_cast<double>(1.1f));

    active.mScaledCharImageRects.CopyLayoutFrom(layer.mCharData,
                                                [](const FontCharData& d) { return d.mImageRect; });
    std::vector<Rect>& rects = active.mScaledCharImageRects.Values();
    std::int64_t x = 0, y = 0, tallest = 0, widest = 0;
    for (Rect& r : rects) {
        // A negative size becomes 0, so such a glyph takes no room and is not drawn. A width of 7
        // at ratio 1.5 becomes 10.
        const std::int64_t w = std::max(0, Truncate(r.mWidth * ratio));
        const std::int64_t h = std::max(0, Truncate(r.mHeight * ratio));
        if (w > ImageLib::kMaxImageSide || h > ImageLib::kMaxImageSide) return false;
        // With a limit of 110, two glyphs 60 wide end up on two rows. A single glyph wider than
        // the limit still gets placed, at the start of a row, and widest then grows to hold it.
        if (x + w > limit) {
            y += tallest;
            x = 0;
            tallest = 0;
        }
        r = Rect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(std::min<std::int64_t>(y, INT_MAX)),
                 static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
        x += w;
        tallest = std::max(tallest, h);
        widest = std::max(widest, x);
    }
    // The last row has not been added to y yet, so its tallest glyph is added here.
    const std::int64_t height = y + tallest;
    // Sizes beyond what an image may hold (a tiny layer size against a huge point size) leave
    // the layer out rather than allocate without bound.
    if (widest > ImageLib::kMaxImageSide || height > ImageLib::kMaxImageSide ||
        static_cast<std::size_t>(widest * height) > ImageLib::kMaxImagePixels)
        return false;

    auto image = std::make_unique<MemoryImage>();
    image->Create(static_cast<std::int32_t>(widest), static_cast<std::int32_t>(height));
    {
        // The inner block ends the drawing context before the pixels are changed directly below.
        Graphics g(image.get());
        const std::vector<FontCharData>& glyphs = layer.mCharData.Values();
        // Rectangle i and glyph i must be the same character, which holds because the table of
        // scaled rectangles took its layout from the layer's own table.
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].mWidth > 0 && rects[i].mHeight > 0)
                g.DrawImage(source, rects[i], glyphs[i].mImageRect);
    }
    if (mForceScaledImagesWhite) {
        std::uint32_t* bits = image->GetBits();
        // Sets the lower three bytes and keeps the top one, so 0x80402010 becomes 0x80FFFFFF. It
        // comes before Palletize, so that the conversion sees the whitened pixels.
        for (std::int64_t i = 0; i < widest * height; ++i)
            bits[i] |= 0x00FFFFFF;
    }
    (void)image->Palletize();
    // The raw pointer is taken before the unique_ptr is moved; the move hands over ownership and
    // leaves the image at the same address.
    active.mScaledImage = image.get();
    active.mOwnsImage = true;
    active.mOwnedImage = std::move(image);
    return true;
}

// Without a loaded descriptor nothing is touched. Otherwise the list and the font's line measures
// are rebuilt together, so the measures cover just the layers that end up active.
void ImageFont::GenerateActiveFontLayers() {
    if (!mFontData->mInitialized) return;
    mActiveLayerList.clear();
    mAscent = mAscentPadding = mHeight = mLineSpacingOffset = 0;
    bool first = true;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        if (!LayerApplies(layer)) continue;
        ActiveFontLayer active;
        active.mBaseFontLayer = &layer;
        const double r = Ratio(layer);
        // At their native size the glyphs come straight from the shared image, with no copy. A
        // layer without an image passes here too: it counts for the measures and widths, and
        // drawing skips its null image.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mScaledImage = layer.mImage.GetImage();
            active.mScaledCharImageRects.CopyLayoutFrom(layer.mCharData,
                                                        [](const FontCharData& d) { return d.mImageRect; });
        } else if (!BuildScaledLayer(active, layer, r)) {
            continue;
        }
        mActiveLayerList.push_back(std::move(active));

        const std::int32_t height = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        mAscent = std::max(mAscent, Truncate(layer.mAscent * r));
        mHeight = std::max(mHeight, Truncate(height * r));
        const std::int32_t padding = Truncate(layer.mAscentPadding * r);
        // The smallest padding and the largest line spacing win. The first layer sets both
        // outright, as the starting 0 would otherwise beat paddings of 3 and 5, or a spacing of
        // -2.
        if (first || padding < mAscentPadding) mAscentPadding = padding;
        const std::int32_t spacing = Truncate(layer.mLineSpacingOffset * r);
        if (first || spacing > mLineSpacingOffset) mLineSpacingOffset = spacing;
        first = false;
    }
}

void ImageFont::Prepare() {
    if (!mActiveListValid) {
        GenerateActiveFontLayers();
        mActiveListValid = true;
    }
}

// Each character is measured with its kerning against the one before it. A previous of 0 stands
// for the start of the string and adds neither kerning nor layer spacing.
std::int32_t ImageFont::StringWidth(const std::wstring& text) {
    std::int64_t width = 0;
    wchar_t previous = 0;
    for (wchar_t c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return Saturate(width);
}

std::int32_t ImageFont::CharWidth(wchar_t c) {
    return CharWidthKern(c, 0);
}

// The widest layer decides. The flag lets the first layer set the result even when its sum is
// negative, and with no active layers the width is 0.
std::int32_t ImageFont::CharWidthKern(wchar_t c, wchar_t previous) {
    Prepare();
    std::int64_t widest = 0;
    bool any = false;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer& layer = *active.mBaseFontLayer;
        const double r = Ratio(layer);
        // Width and kerning are truncated separately, as DrawStringEx does it: at ratio 1.5 a
        // width of 5 and a kerning of 1 give 7 + 1 = 8, while scaling their sum would give 9.
        const std::int64_t w = Truncate(layer.mCharData.Get(c).mWidth * r);
        const std::int64_t k =
            previous == 0 ? 0
                          : Truncate((static_cast<double>(layer.Kerning(previous, c)) + layer.mSpacing) * r);
        if (!any || w + k > widest) widest = w + k;
        any = true;
    }
    return Saturate(widest);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clip) {
    DrawStringEx(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                             const Rect& clip, std::list<Rect>* drawnAreas, int* width) {
    // Held until the last command is painted, because the second pass still reads the shared pool
    // and chains.
    std::lock_guard<CriticalSection> lock(gFontLock);
    // The pool is filled from its start again, so chains left from an earlier call would lead into
    // commands that are being overwritten.
    std::fill(std::begin(gOrderHeads), std::end(gOrderHeads), nullptr);
    std::fill(std::begin(gOrderTails), std::end(gOrderTails), nullptr);
    if (drawnAreas) drawnAreas->clear();
    if (!mFontData->mInitialized) {
        if (width) *width = 0;
        return;
    }
    Prepare();
    // The caller's setting is kept here and put back at the end, together with the colour.
    const bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);

    int used = 0;
    std::int64_t pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Kerning is looked up against the following character, so the last one gets neither
        // kerning nor layer spacing.
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        // Starting at the pen means that strong negative kerning cannot move it backwards. All
        // layers of a character start from the same pen, and the one reaching furthest sets the
        // next position.
        std::int64_t newX = pen;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            if (used == kMaxRenderCommands) break; // the rest of this glyph is neither drawn nor measured
            const FontLayer& layer = *active.mBaseFontLayer;
            const double r = Ratio(layer);
            // Read-only: drawing never adds entries to the shared tables.
            const FontCharData& d = layer.mCharData.Get(c);
            const std::int64_t offsetX = static_cast<std::int64_t>(layer.mOffsetX) + d.mOffsetX;
            const std::int64_t offsetY = static_cast<std::int64_t>(layer.mOffsetY) + d.mOffsetY;
            const std::int64_t kerning =
                next == 0 ? 0 : static_cast<std::int64_t>(layer.Kerning(c, next)) + layer.mSpacing;
            std::int64_t dx, dy, advance, k;
            if (r == 1.0) {
                dx = offsetX + pen;
                dy = y + offsetY - layer.mAscent;
                advance = d.mWidth;
                k = kerning;
            } else {
                // Only the offset is scaled, since the pen is already in target pixels.
                // Vertically, y 100 with ascent 10, offset 3 and ratio 1.5 gives 100 - 10 = 90,
                // the 10.5 being truncated first.
                dx = Truncate(r * static_cast<double>(offsetX)) + pen;
                dy =
                    y - static_cast<std::int64_t>(Truncate(r * static_cast<double>(layer.mAscent - offsetY)));
                advance = Truncate(r * d.mWidth);
                k = next == 0 ? 0 : Truncate(r * static_cast<double>(kerning));
            }
            // Per channel: min(255, add + multiply × colour / 255).
            const auto channel = [](std::int32_t add, std::int32_t mult, std::int32_t value) {
                // With add 10, multiply 128 and colour 200, the product gives 100 and the channel
                // becomes 110.
                return std::min<std::int32_t>(255,
                                              Saturate(add + static_cast<std::int64_t>(mult) * value / 255));
            };
            const Color c2(channel(layer.mColorAdd.mRed, layer.mColorMult.mRed, color.mRed),
                           channel(layer.mColorAdd.mGreen, layer.mColorMult.mGreen, color.mGreen),
                           channel(layer.mColorAdd.mBlue, layer.mColorMult.mBlue, color.mBlue),
                           channel(layer.mColorAdd.mAlpha, layer.mColorMult.mAlpha, color.mAlpha));
            // Adding 128 puts order 0 in the middle, so negative orders paint earlier. Orders
            // below -128 or above 127 share the first or last slot: -200 lands in slot 0.
            const int slot = static_cast<int>(std::clamp<std::int64_t>(
                static_cast<std::int64_t>(layer.mBaseOrder) + d.mOrder + 128, 0, 255));

            RenderCommand& cmd = gRenderCommandPool[used++];
            cmd = RenderCommand{
                active.mScaledImage, Saturate(dx), Saturate(dy), active.mScaledCharImageRects.Get(c),
                layer.mDrawMode,     c2,           nullptr};
            if (gOrderTails[slot])
                gOrderTails[slot]->mNext = &cmd;
            else
                gOrderHeads[slot] = &cmd;
            gOrderTails[slot] = &cmd;
            // The area uses the scaled rectangle's size, and is recorded for empty glyphs as well.
            if (drawnAreas) drawnAreas->push_back(Rect(cmd.mX, cmd.mY, cmd.mSrc.mWidth, cmd.mSrc.mHeight));
            newX = std::max(newX, pen + advance + k);
        }
        pen = newX;
    }
    if (width) *width = Saturate(pen - x);

    const Color saved = g->GetColor();
    // Slots are painted from low to high, so a higher order covers a lower one over the whole
    // string, not just within one character.
    for (RenderCommand* head : gOrderHeads) {
        for (RenderCommand* cmd = head; cmd; cmd = cmd->mNext) {
            // The mode is read and restored around each command, so a layer with -1 gets the
            // context's own mode and not the one set for the glyph before it.
            const std::int32_t mode = g->GetDrawMode();
            if (cmd->mDrawMode != -1) g->SetDrawMode(cmd->mDrawMode);
            g->SetColor(cmd->mColor);
            // A glyph mapped with a negative width or height has nothing to draw, also
            // through a scaled context.
            if (cmd->mImage && cmd->mSrc.mWidth > 0 && cmd->mSrc.mHeight > 0)
                g->DrawImage(cmd->mImage, cmd->mX, cmd->mY, cmd->mSrc);
            g->SetDrawMode(mode);
        }
    }
    g->SetColor(saved);
    g->SetColorizeImages(colorize);
}

// Only marks the layers as stale. Several changes in a row cost a single rebuild, at the next
// measuring or drawing.
void ImageFont::SetPointSize(int pointSize) {
    mPointSize = pointSize;
    mActiveListValid = false;
}

int ImageFont::GetPointSize() {
    return mPointSize;
}

void ImageFont::SetScale(double scale) {
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize() {
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag)) return false;
    mTagVector.push_back(StringToUpper(tag));
    mActiveListValid = false;
    return true;
}

// The tag is looked up in upper case, the form AddTag stores, so the caller's letter case does not
// matter. When it is not found, the active list stays valid.
bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(tag));
    if (it == mTagVector.end()) return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) {
    return std::find(mTagVector.begin(), mTagVector.end(), tag) != mTagVector.end();
}

// The value still belongs to the descriptor; the caller gets it formatted as text, or an empty
// string for a name without a definition.
std::wstring ImageFont::GetDefine(const std::wstring& name) {
    DataElement* value = mFontData->LookupDefine(name);
    return value ? DescParser::FormatElement(*value) : std::wstring();
}

// ---------------------------------------------------------------------------------------------
// SysFont

SysFont::SysFont(FontHost* app, const std::string& faceName) : ImageFont(app, "fonts/Windsor8.txt") {}

Font* SysFont::Duplicate() {
    return new ImageFont(*this);
}

} // namespace Kit
