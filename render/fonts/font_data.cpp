/*
 * Executes the commands of a font descriptor and keeps the layers and definitions they build. Load
 * prepares the error state and starts the base parser. HandleCommand then matches a command
 * against the table, checks its parameter count and runs its handler. Handlers read their
 * parameters through small readers that only raise marks, which HandleCommand turns into one
 * report once the handler is done. Layers live in a list, and a map of upper-case names points
 * into it, so a layer has to be created before commands can name it, and its image set before its
 * image map.
 */
#include "render/fonts/font_data.h"

#include "base/data_number.h"
#include "base/path_utils.h"
#include "base/string_utils.h"
#include "render/fonts/font_host.h"
#include "render/graphics/image.h"
#include "render/images/memory_image.h"

#include "platform/text.h"

#include <algorithm>

namespace Kit {

namespace {

using Params = std::vector<const DataElement*>;

// The cast is unchecked, so the element must not be a list. The readers below test mIsList before
// they call this.
const std::wstring& Text(const DataElement& element) {
    return static_cast<const SingleDataElement&>(element).mString;
}

} // namespace

// The key is the two characters in reading order, so a value stored for "AV" is not found for
// "VA". The early return spares layers without kerning the building of a key string for each
// character.
std::int32_t FontLayer::Kerning(wchar_t previous, wchar_t c) const {
    if (mKerningOffsets.empty()) return 0;
    auto it = mKerningOffsets.find(std::wstring{previous, c});
    return it == mKerningOffsets.end() ? 0 : it->second;
}

// One row of the command table. mParamCount leaves out the command name itself, and mRun returns
// false only when the handler has already reported its failure.
struct FontData::Command {
    const char* mName;
    std::size_t mParamCount;
    bool (*mRun)(FontData& data, const Params& p);
};

// Looked up in this order, letter case ignored.
const FontData::Command FontData::kCommands[] = {
    {"Define", 2, [](FontData& d, const Params& p) { return d.DoDefine(p); }},
    {"CreateHorzSpanRectList", 3, [](FontData& d, const Params& p) { return d.DoCreateHorzSpanRectList(p); }},
    {"SetDefaultPointSize", 1, [](FontData& d, const Params& p) { return d.DoSetDefaultPointSize(p); }},
    {"SetCharMap", 2, [](FontData& d, const Params& p) { return d.DoSetCharMap(p); }},
    {"CreateLayer", 1, [](FontData& d, const Params& p) { return d.DoCreateLayer(p); }},
    {"CreateLayerFrom", 2, [](FontData& d, const Params& p) { return d.DoCreateLayerFrom(p); }},
    {"LayerRequireTags", 2, [](FontData& d, const Params& p) { return d.LayerTags(p, true); }},
    {"LayerExcludeTags", 2, [](FontData& d, const Params& p) { return d.LayerTags(p, false); }},
    {"LayerPointRange", 3, [](FontData& d, const Params& p) { return d.DoLayerPointRange(p); }},
    {"LayerSetPointSize", 2,
     [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mPointSize); }},
    {"LayerSetHeight", 2, [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mHeight); }},
    {"LayerSetImage", 2, [](FontData& d, const Params& p) { return d.DoLayerSetImage(p); }},
    {"LayerSetDrawMode", 2, [](FontData& d, const Params& p) { return d.DoLayerSetDrawMode(p); }},
    {"LayerSetColorMult", 2, [](FontData& d, const Params& p) { return d.DoLayerSetColor(p, true); }},
    {"LayerSetColorAdd", 2, [](FontData& d, const Params& p) { return d.DoLayerSetColor(p, false); }},
    {"LayerSetAscent", 2, [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mAscent); }},
    {"LayerSetAscentPadding", 2,
     [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mAscentPadding); }},
    {"LayerSetLineSpacingOffset", 2,
     [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mLineSpacingOffset); }},
    {"LayerSetOffset", 2, [](FontData& d, const Params& p) { return d.DoLayerSetOffset(p); }},
    {"LayerSetCharWidths", 3,
     [](FontData& d, const Params& p) { return d.LayerCharInts(p, &FontCharData::mWidth); }},
    {"LayerSetSpacing", 2, [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mSpacing); }},
    {"LayerSetImageMap", 3, [](FontData& d, const Params& p) { return d.DoLayerSetImageMap(p); }},
    {"LayerSetCharOffsets", 3, [](FontData& d, const Params& p) { return d.DoLayerSetCharOffsets(p); }},
    {"LayerSetKerningPairs", 3, [](FontData& d, const Params& p) { return d.DoLayerSetKerningPairs(p); }},
    {"LayerSetBaseOrder", 2,
     [](FontData& d, const Params& p) { return d.LayerInt(p, &FontLayer::mBaseOrder); }},
    {"LayerSetCharOrders", 3,
     [](FontData& d, const Params& p) { return d.LayerCharInts(p, &FontCharData::mOrder); }},
};

FontData::~FontData() = default;

// fetch_sub returns the count before the subtraction, so 1 means the last reference has just gone.
// The acquire-release order makes the other holders' earlier writes visible before the delete. The
// object has to come from new.
void FontData::Release() {
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The application, the error header and the cleared line are set before LoadFile because
// ReportError uses them while the file is being read. A failed read leaves mInitialized false, and
// with it ImageFont builds no layers and draws nothing.
bool FontData::Load(FontHost* app, const std::string& path) {
    if (mInitialized) return false;
    mApp = app;
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = LoadFile(path);
    return true;
}

bool FontData::ReportError(const std::string& text) {
    DescParser::ReportError(text);
    if (!mApp) return false;
    std::string message = mFontErrorHeader + text;
    if (!mCurrentLine.empty())
        message += FormatString(" on Line %d:\r\n\r\n", mCurrentLineNum) + WideToUtf8(mCurrentLine);
    mApp->Popup(message);
    return false;
}

// The list must hold at least the command name, and that first element must be a single value. The
// elements after it are passed on as borrowed pointers, valid only while the command lives.
bool FontData::HandleCommand(const ListDataElement& command) {
    const std::string name = WideToUtf8(Text(*command.mElementVector[0]));
    Params params;
    for (std::size_t i = 1; i < command.mElementVector.size(); ++i)
        params.push_back(command.mElementVector[i].get());

    for (const Command& c : kCommands) {
        if (platform::CompareNoCase(name, c.mName) != 0) continue;
        // The count must match exactly, as there are no optional parameters: LayerSetImage takes
        // the layer and the file, so 2, without counting its own name.
        if (params.size() != c.mParamCount) return ReportError("Invalid Number of Parameters");
        // The marks are members and would otherwise still hold the faults of an earlier command.
        mInvalidParameter = false;
        mSizeMismatch = false;
        // False means the handler has reported the failure itself, so returning here avoids a
        // second message for the same fault.
        if (!c.mRun(*this, params)) return false;
        if (mInvalidParameter) return ReportError("Invalid Paramater Type");
        if (mSizeMismatch) return ReportError("List Size Mismatch");
        return true;
    }
    return ReportError("Unknown Command");
}

// On failure out is left as it was. On success the pointer stays good while more layers are added,
// because a std::list does not move its elements.
bool FontData::FindLayer(const DataElement& element, FontLayer*& out) {
    if (element.mIsList) return false;
    auto it = mFontLayerMap.find(WStringToUpper(Text(element)));
    if (it == mFontLayerMap.end()) return ReportError("Undefined Layer");
    out = it->second;
    return true;
}

// A list must have exactly four components; anything else that is not a list is read as one packed
// integer. Failure returns false without raising a mark, so a caller inside a command has to raise
// it.
bool FontData::ReadColor(const DataElement& element, Color& out) {
    if (element.mIsList) {
        std::vector<double> v;
        if (!ReadNumberList(element, v) || v.size() != 4) return false;
        // The components are held in the data range; so is each one scaled to 0..255.
        const auto component = [](double value) {
            // The cast drops the fraction: 0.5 becomes 127.5 and is stored as 127, while 1 gives
            // 255.
            return static_cast<std::int32_t>(std::clamp(value * 255, -kMaxDataReal, kMaxDataReal));
        };
        out = Color(component(v[0]), component(v[1]), component(v[2]), component(v[3]));
        return true;
    }
    std::int32_t packed = 0;
    if (!WStringToInt(Text(element), packed)) return false;
    out = Color(packed);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Parameter readers

FontLayer* FontData::Layer(const DataElement& element) {
    FontLayer* layer = nullptr;
    // FindLayer says nothing when it is given a list, so the mark is what gets that case reported.
    // The null result tells the handler to change nothing.
    if (!FindLayer(element, layer)) mInvalidParameter = true;
    return layer;
}

bool FontData::Int(const DataElement& element, std::int32_t& out) {
    if (!element.mIsList && ReadDataInt(Text(element), out)) return true;
    mInvalidParameter = true;
    return false;
}

// The result points into the element itself, so it must not be kept beyond the command.
const std::wstring* FontData::Name(const DataElement& element) {
    if (!element.mIsList) return &Text(element);
    mInvalidParameter = true;
    return nullptr;
}

bool FontData::TextList(const DataElement& element, std::vector<std::wstring>& out) {
    if (ReadTextList(element, out)) return true;
    mInvalidParameter = true;
    return false;
}

// A wantedSize of 0 accepts a list of any length. A wrong length raises the invalid-parameter mark
// and not the size mismatch: a rectangle given as three numbers is reported as a parameter of the
// wrong type.
bool FontData::IntList(const DataElement& element, std::vector<std::int32_t>& out, std::size_t wantedSize) {
    if (ReadIntList(element, out) && (wantedSize == 0 || out.size() == wantedSize)) return true;
    mInvalidParameter = true;
    return false;
}

// GetOrCreate adds the entry when the character has none yet, so widths, orders, offsets and
// rectangles may be set in any sequence. Where wchar_t has 16 bits, a character that needs a
// surrogate pair has size 2 and is refused.
FontCharData* FontData::CharEntry(FontLayer& layer, const std::wstring& entry) {
    FontCharData* data = entry.size() == 1 ? layer.mCharData.GetOrCreate(entry[0]) : nullptr;
    if (!data) mInvalidParameter = true;
    return data;
}

bool FontData::SameLength(std::size_t a, std::size_t b) {
    if (a != b) mSizeMismatch = true;
    return a == b;
}

// ---------------------------------------------------------------------------------------------
// Commands. Each returns false only for a failure it reported itself; parameter faults set
// the marks that HandleCommand reports.

bool FontData::DoDefine(const Params& p) {
    const std::wstring* name = Name(*p[0]);
    // A literal cannot serve as a name to define. Returning true with the mark raised leaves the
    // message to HandleCommand.
    if (!name || IsLiteral(*name)) {
        mInvalidParameter = true;
        return true;
    }
    const std::wstring key = WStringToUpper(*name);
    mDefineMap.erase(key); // a definition that fails leaves the name undefined
    // There are three cases: a list is resolved as a whole, a single value that names a definition
    // takes a copy of that definition, and other text is stored as it stands. After "Define A 5"
    // and "Define B A", B holds its own 5 and keeps it when A is defined anew.
    if (p[1]->mIsList) {
        auto resolved = std::make_unique<ListDataElement>();
        if (!ResolveList(static_cast<const ListDataElement&>(*p[1]), *resolved)) return false;
        mDefineMap[key] = std::move(resolved);
    } else if (DataElement* value = LookupDefine(Text(*p[1]))) {
        mDefineMap[key] = value->Duplicate();
    } else {
        mDefineMap[key] = p[1]->Duplicate();
    }
    return true;
}

// Cuts a horizontal strip into rectangles lying side by side. The strip (10 0 0 16) with the
// widths (5 7) gives (10 0 5 16) and (15 0 7 16); the third number of the strip is not used. The
// result has the shape LayerSetImageMap takes for its rectangles.
bool FontData::DoCreateHorzSpanRectList(const Params& p) {
    const std::wstring* name = Name(*p[0]);
    std::vector<std::int32_t> rect, widths;
    // Both lists are read before the test, so a fault in one does not keep the other from being
    // checked.
    const bool rectOk = IntList(*p[1], rect, 4);
    const bool widthsOk = IntList(*p[2], widths);
    if (!name || !rectOk || !widthsOk) return true;
    auto list = std::make_unique<ListDataElement>();
    // The running position is summed in 64 bits, where adding int widths does not overflow the way
    // a signed 32-bit sum could; it is narrowed only when written out.
    std::int64_t x = rect[0];
    for (std::int32_t width : widths) {
        auto entry = std::make_unique<ListDataElement>();
        // Wrapping, as the 32-bit sum the positions are.
        for (std::int64_t v :
             {static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(x))),
              static_cast<std::int64_t>(rect[1]), static_cast<std::int64_t>(width),
              static_cast<std::int64_t>(rect[3])})
            entry->mElementVector.push_back(std::make_unique<SingleDataElement>(std::to_wstring(v)));
        list->mElementVector.push_back(std::move(entry));
        x += width;
    }
    mDefineMap[WStringToUpper(*name)] = std::move(list);
    return true;
}

bool FontData::DoSetDefaultPointSize(const Params& p) {
    Int(*p[0], mDefaultPointSize);
    return true;
}

bool FontData::DoSetCharMap(const Params& p) {
    std::vector<std::wstring> from, to;
    const bool fromOk = TextList(*p[0], from);
    const bool toOk = TextList(*p[1], to);
    if (!fromOk || !toOk || !SameLength(from.size(), to.size())) return true;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i].size() != 1 || to[i].size() != 1) mInvalidParameter = true;
    return true;
}

// List elements stay in place, so the pointers held by the name map and by the active layers of
// fonts remain good as layers are added. With a name already taken, the map keeps the earlier
// layer; the new one stays in the list, where GenerateActiveFontLayers still considers it.
bool FontData::AddLayer(const std::wstring& name, FontLayer layer) {
    mFontLayerList.push_back(std::move(layer));
    const std::wstring key = WStringToUpper(name);
    if (mFontLayerMap.count(key))
        ReportError("Layer Already Exists"); // reported; the command still succeeds
    else
        mFontLayerMap[key] = &mFontLayerList.back();
    return true;
}

bool FontData::DoCreateLayer(const Params& p) {
    const std::wstring* name = Name(*p[0]);
    return name ? AddLayer(*name, FontLayer(this)) : true;
}

// AddLayer takes its layer by value, so the new layer starts from the settings the source has at
// this moment. A LayerSetHeight given to the source afterwards does not reach it.
bool FontData::DoCreateLayerFrom(const Params& p) {
    const std::wstring* name = Name(*p[0]);
    FontLayer* source = Layer(*p[1]);
    return name && source ? AddLayer(*name, *source) : true;
}

// Tags are appended, so repeated commands add up. They are stored in upper case because
// ImageFont::LayerApplies compares them with the font's tags by plain equality.
bool FontData::LayerTags(const Params& p, bool required) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::wstring> tags;
    if (TextList(*p[1], tags) && layer)
        for (const std::wstring& tag : tags)
            (required ? layer->mRequiredTags : layer->mExcludedTags)
                .push_back(StringToUpper(WideToUtf8(tag)));
    return true;
}

// The member pointer lets one handler serve the plain integer settings of a layer, such as ascent,
// spacing and height. The value is read even when the layer is unknown, so its type is still
// checked.
bool FontData::LayerInt(const Params& p, std::int32_t FontLayer::*field) {
    FontLayer* layer = Layer(*p[0]);
    std::int32_t value = 0;
    if (Int(*p[1], value) && layer) layer->*field = value;
    return true;
}

// Both limits are stored or neither. LayerApplies treats them as inclusive, and -1 as the upper
// one means no maximum.
bool FontData::DoLayerPointRange(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::int32_t low = 0, high = 0;
    const bool lowOk = Int(*p[1], low);
    const bool highOk = Int(*p[2], high);
    if (layer && lowOk && highOk) {
        layer->mMinPointSize = low;
        layer->mMaxPointSize = high;
    }
    return true;
}

bool FontData::DoLayerSetImage(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::wstring file;
    if (!ReadText(*p[1], file)) {
        mInvalidParameter = true;
        return true;
    }
    if (!layer) return true;
    // The file name is resolved against the directory of the descriptor, so mSourceFile must be
    // set before commands run; Load does that.
    const std::string path = ResolvePath(WideToUtf8(file), GetFileDirectory(mSourceFile));
    bool isNew = false;
    SharedImageRef image;
    // Without an application the reference stays empty, and the command fails just as it does for
    // a file that cannot be loaded.
    if (mApp) image = mApp->GetSharedImage(path, "", &isNew);
    if (!image.GetImage()) return ReportError("Failed to Load Image");
    // The image is shared, so only the call that created its entry converts it; later layers with
    // the same file use it as it is.
    if (isNew)
        if (auto* memory = dynamic_cast<MemoryImage*>(image.GetImage())) (void)memory->Palletize();
    layer->mImage = image;
    return true;
}

bool FontData::DoLayerSetDrawMode(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::int32_t mode = 0;
    if (!Int(*p[1], mode)) return true;
    // The default of -1, which leaves the mode to the context, is refused here, so a layer that
    // has been given a mode cannot be put back to it by this command.
    if (mode != 0 && mode != 1)
        mInvalidParameter = true;
    else if (layer)
        layer->mDrawMode = mode;
    return true;
}

bool FontData::DoLayerSetColor(const Params& p, bool multiply) {
    FontLayer* layer = Layer(*p[0]);
    Color color;
    // ReadColor raises no mark for a bad colour, so it is raised here. The layer keeps its old
    // colour in that case.
    if (!ReadColor(*p[1], color))
        mInvalidParameter = true;
    else if (layer)
        (multiply ? layer->mColorMult : layer->mColorAdd) = color;
    return true;
}

bool FontData::DoLayerSetOffset(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::int32_t> offset;
    if (IntList(*p[1], offset, 2) && layer) {
        layer->mOffsetX = offset[0];
        layer->mOffsetY = offset[1];
    }
    return true;
}

// The i-th value belongs to the i-th character: (a b) with (5 6) gives a 5 and b 6. Unequal
// lengths store nothing at all.
bool FontData::LayerCharInts(const Params& p, std::int32_t FontCharData::*field) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::wstring> chars;
    std::vector<std::int32_t> values;
    const bool charsOk = TextList(*p[1], chars);
    const bool valuesOk = IntList(*p[2], values);
    if (!layer || !charsOk || !valuesOk || !SameLength(chars.size(), values.size())) return true;
    // A bad entry raises the mark but does not stop the loop, so the good entries are stored even
    // though the command is reported as failed.
    for (std::size_t i = 0; i < chars.size(); ++i)
        if (FontCharData* data = CharEntry(*layer, chars[i])) data->*field = values[i];
    return true;
}

bool FontData::DoLayerSetImageMap(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::wstring> chars;
    ListDataElement rects;
    const bool charsOk = TextList(*p[1], chars);
    const bool rectsOk = ReadList(*p[2], rects);
    if (!rectsOk) mInvalidParameter = true;
    if (!layer || !charsOk || !rectsOk || !SameLength(chars.size(), rects.mElementVector.size())) return true;
    // The rectangles are checked against the size of the image, so LayerSetImage has to come
    // before this command.
    Image* image = layer->mImage.GetImage();
    if (!image) return ReportError("Layer image not set");
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // The right and bottom edges are summed in 64 bits, since two large ints could overflow.
        // For an image 100 wide, x 90 with width 10 fits and width 11 does not. A rectangle out of
        // bounds ends the command at once: the rectangles before it stay stored, but the default
        // height is not updated.
        std::vector<std::int32_t> r;
        if (chars[i].size() != 1 || !IntList(*rects.mElementVector[i], r, 4)) {
            mInvalidParameter = true;
            continue;
        }
        // A negative width or height is stored as given: such a glyph draws nothing (the
        // drawing context takes no source outside the image, and scaling clamps it to empty),
        // and one bad glyph must not end the file and leave the whole font without layers.
        if (r[0] < 0 || r[1] < 0 || static_cast<std::int64_t>(r[0]) + r[2] > image->GetWidth() ||
            static_cast<std::int64_t>(r[1]) + r[3] > image->GetHeight())
            return ReportError("Image rectangle out of bounds");
        if (FontCharData* data = CharEntry(*layer, chars[i])) data->mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The height is taken over the whole table, including characters mapped by earlier commands. A
    // glyph 12 high with offset 3 and one 14 high with offset 0 give 15. Offsets set after this
    // command are not counted until an image map is set again, so they belong before it.
    std::int32_t height = 0;
    for (const FontCharData& data : layer->mCharData.Values())
        height = std::max(height, data.mImageRect.mHeight + data.mOffsetY);
    layer->mDefaultHeight = height;
    return true;
}

bool FontData::DoLayerSetCharOffsets(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::wstring> chars;
    ListDataElement offsets;
    const bool charsOk = TextList(*p[1], chars);
    const bool offsetsOk = ReadList(*p[2], offsets);
    if (!offsetsOk) mInvalidParameter = true;
    if (!layer || !charsOk || !offsetsOk || !SameLength(chars.size(), offsets.mElementVector.size()))
        return true;
    // A faulty character or an offset that is not two integers is marked and skipped, and the
    // remaining pairs are still stored.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::vector<std::int32_t> offset;
        if (chars[i].size() != 1 || !IntList(*offsets.mElementVector[i], offset, 2)) {
            mInvalidParameter = true;
            continue;
        }
        if (FontCharData* data = CharEntry(*layer, chars[i])) {
            data->mOffsetX = offset[0];
            data->mOffsetY = offset[1];
        }
    }
    return true;
}

bool FontData::DoLayerSetKerningPairs(const Params& p) {
    FontLayer* layer = Layer(*p[0]);
    std::vector<std::wstring> pairs;
    std::vector<std::int32_t> values;
    const bool pairsOk = TextList(*p[1], pairs);
    const bool valuesOk = IntList(*p[2], values);
    if (!layer || !pairsOk || !valuesOk || !SameLength(pairs.size(), values.size())) return true;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // An entry must be exactly two characters, the left one first, which is the key Kerning
        // builds. A pair given again replaces its earlier value.
        if (pairs[i].size() == 2)
            layer->mKerningOffsets[pairs[i]] = values[i];
        else
            mInvalidParameter = true;
    }
    return true;
}

} // namespace Kit
