#pragma once

// Kit::FontData: the parsed font descriptor that image fonts share. It executes the font
// commands of the descriptor language (see desc_parser.h): named layers, each one image with
// per-character rectangles, advances, offsets, drawing orders and kerning, colours, tags
// that select it and the point sizes it serves.

#include "base/color.h"
#include "base/geometry.h"
#include "render/fonts/desc_parser.h"
#include "render/fonts/paged_char_table.h"
#include "render/images/shared_image.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Kit {

class FontData;
class FontHost;

struct FontCharData {
    Rect mImageRect; // in the layer's image
    std::int32_t mOffsetX = 0;
    std::int32_t mOffsetY = 0;
    std::int32_t mWidth = 0; // advance
    std::int32_t mOrder = 0;
};

struct FontLayer {
    explicit FontLayer(FontData* owner) : mFontData(owner) {}

    FontData* mFontData;
    std::vector<std::string> mRequiredTags; // upper case
    std::vector<std::string> mExcludedTags;
    PagedCharTable<FontCharData> mCharData;
    std::map<std::wstring, std::int32_t> mKerningOffsets; // (left, right) → pixels
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    SharedImageRef mImage;
    std::int32_t mDrawMode = -1; // -1: the context's
    std::int32_t mOffsetX = 0;
    std::int32_t mOffsetY = 0;
    std::int32_t mSpacing = 0;
    std::int32_t mMinPointSize = -1;
    std::int32_t mMaxPointSize = -1; // -1: no maximum
    std::int32_t mPointSize = 0;     // 0: not set
    std::int32_t mAscent = 0;
    std::int32_t mAscentPadding = 0;
    std::int32_t mHeight = 0; // 0: the default height
    std::int32_t mDefaultHeight = 0;
    std::int32_t mLineSpacingOffset = 0;
    std::int32_t mBaseOrder = 0;

    // The kerning of c after previous, 0 when none.
    [[nodiscard]] std::int32_t Kerning(wchar_t previous, wchar_t c) const;
};

class FontData : public DescParser {
public:
    FontData() = default;
    ~FontData() override;

    // Shared by the fonts copied from one another; the last Release deletes the data.
    void AddRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Reads the descriptor once: false when already loaded, else true (also when reading
    // failed; mInitialized tells). Errors go to the application's error box, without one
    // nowhere.
    bool Load(FontHost* app, const std::string& path);

    bool ReportError(const std::string& text) override;
    bool HandleCommand(const ListDataElement& command) override;
    // The layer of that name (letter case ignored); "Undefined Layer" when there is none,
    // silently false for a list.
    bool FindLayer(const DataElement& element, FontLayer*& out);
    // (r g b a) in 0..1, or one packed 0xAARRGGBB int (a top byte of 0 is opaque).
    bool ReadColor(const DataElement& element, Color& out);

    bool mInitialized = false;
    std::atomic<std::int32_t> mRefCount{0};
    FontHost* mApp = nullptr;
    std::int32_t mDefaultPointSize = 0;
    std::list<FontLayer> mFontLayerList;              // in creation order
    std::map<std::wstring, FontLayer*> mFontLayerMap; // upper-case names
    std::string mSourceFile;
    std::string mFontErrorHeader;

private:
    struct Command;
    static const Command kCommands[];

    // Parameter readers that set the invalid-parameter mark on failure.
    FontLayer* Layer(const DataElement& element);
    bool Int(const DataElement& element, std::int32_t& out);
    const std::wstring* Name(const DataElement& element);
    bool TextList(const DataElement& element, std::vector<std::wstring>& out);
    bool IntList(const DataElement& element, std::vector<std::int32_t>& out, std::size_t wantedSize = 0);
    // The character's data for setting, or null (and the mark) for an entry that is not one
    // character the table can hold.
    FontCharData* CharEntry(FontLayer& layer, const std::wstring& entry);
    // Two lists that must be of one length.
    bool SameLength(std::size_t a, std::size_t b);

    bool DoDefine(const std::vector<const DataElement*>& p);
    bool DoCreateHorzSpanRectList(const std::vector<const DataElement*>& p);
    bool DoSetDefaultPointSize(const std::vector<const DataElement*>& p);
    bool DoSetCharMap(const std::vector<const DataElement*>& p);
    bool DoCreateLayer(const std::vector<const DataElement*>& p);
    bool DoCreateLayerFrom(const std::vector<const DataElement*>& p);
    bool DoLayerRequireTags(const std::vector<const DataElement*>& p);
    bool DoLayerExcludeTags(const std::vector<const DataElement*>& p);
    bool DoLayerPointRange(const std::vector<const DataElement*>& p);
    bool DoLayerSetImage(const std::vector<const DataElement*>& p);
    bool DoLayerSetDrawMode(const std::vector<const DataElement*>& p);
    bool DoLayerSetColor(const std::vector<const DataElement*>& p, bool multiply);
    bool DoLayerSetOffset(const std::vector<const DataElement*>& p);
    bool DoLayerSetImageMap(const std::vector<const DataElement*>& p);
    bool DoLayerSetCharOffsets(const std::vector<const DataElement*>& p);
    bool DoLayerSetKerningPairs(const std::vector<const DataElement*>& p);
    bool AddLayer(const std::wstring& name, FontLayer layer);
    bool LayerTags(const std::vector<const DataElement*>& p, bool required);
    bool LayerInt(const std::vector<const DataElement*>& p, std::int32_t FontLayer::*field);
    // Characters and one int each (widths, orders).
    bool LayerCharInts(const std::vector<const DataElement*>& p, std::int32_t FontCharData::*field);

    bool mInvalidParameter = false;
    bool mSizeMismatch = false;
};

} // namespace Kit
