/*
 * Reads XML resource lists into records for images, sounds and fonts, then loads, hands out and
 * releases the objects behind them. ParseResourceFile fills one map per kind, which owns the
 * records, and a list per group, which holds plain pointers to them. BeginGroupLoad picks a group
 * and LoadNextInGroup then loads one object per call; LoadGroup runs both to the end. The first
 * error sticks until ClearError and stops further group loading. Releasing drops the loaded
 * objects but keeps the records, so a group can be loaded again.
 */
#include "framework/resources/resource_manager.h"

#include "base/data_number.h"
#include "base/path_utils.h"
#include "base/string_utils.h"
#include "framework/app/kit_app_base.h"
#include "framework/resources/xml_parser.h"
#include "framework/sound/ds_sound_manager.h"
#include "render/display/dd_image.h"
#include "render/display/texture_data.h"
#include "render/fonts/font_data.h"
#include "render/fonts/image_font.h"
#include "render/images/image_lib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace Kit {

namespace {

// Numbers as the list's "%d", "%lf" and "%x" read them: leading blanks, then as much of a
// number as there is; nothing readable leaves the value as it was. Like every number from a
// data file the value is held inside the data range (base/data_number.h); "nan" leaves the
// value as it was.
bool ScanInt(const std::string& text, std::int32_t& value, std::string_view name) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // The scan stops at the first character that does not fit: "12px" gives 12, while "px" leaves
    // end at begin and the caller's value untouched. Parsing in 64 bits lets a number too large
    // for the result reach BoundDataInt instead of wrapping first.
    const long long parsed = std::strtoll(begin, &end, 10);
    if (end == begin) return false;
    value = Kit::BoundDataInt(parsed, text, {name, {}});
    return true;
}

bool ScanDouble(const std::string& text, double& value, std::string_view name) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin) return false;
    // The old value goes in as the last argument, so it is what remains when the text reads as
    // "nan".
    value = Kit::BoundDataReal(parsed, text, {name, {}}, value);
    return true;
}

bool ScanHex(const std::string& text, std::uint32_t& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(begin, &end, 16);
    if (end == begin) return false;
    // Hex values are not held to the data range; the cast keeps the low 32 bits, so "1FFFFFFFF"
    // becomes FFFFFFFF. Base 16 also accepts a leading "0x".
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Comma-separated integers; an entry without a number reads as 0.
std::vector<std::int32_t> ScanIntList(const std::string& text, std::string_view name) {
    std::vector<std::int32_t> values;
    std::size_t start = 0;
    // Runs once per comma plus once for the tail, so the list has at least one entry: "10,,30"
    // gives 10, 0, 30, "10," gives 10, 0 and an empty text gives a single 0.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Declared inside the loop so that an entry without a number cannot repeat the one before
        // it.
        std::int32_t value = 0;
        (void)ScanInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                      value, name);
        values.push_back(value);
        if (comma == std::string::npos) return values;
        start = comma + 1;
    }
}

// Null means the attribute is missing, which differs from one that is present but empty. The
// pointer leads into the element's own map, so it must not be used after the element is read
// again.
const std::string* FindAttribute(const XMLElement& element, const char* name) {
    const auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? nullptr : &it->second;
}

// Flags count by presence alone: nopal="false" sets the flag just as nopal="" does.
bool HasAttribute(const XMLElement& element, const char* name) {
    return element.mAttributes.count(name) != 0;
}

bool SameGroup(const std::string& a, const std::string& b) {
    // Two names match when neither sorts before the other.
    return !StringLessNoCase(a, b) && !StringLessNoCase(b, a);
}

// The lowest colour byte of each alpha pixel becomes the alpha of the image pixel at the
// same place in the cel that starts at (left, top); the alpha image is one cel in size.
void ApplyAlpha(std::uint32_t* bits, std::int32_t width, const std::uint32_t* alpha, std::int32_t alphaWidth,
                std::int32_t alphaHeight, std::int32_t left, std::int32_t top) {
    // Nothing is clipped here, so the caller must have checked that the cel lies inside the image.
    // With an image 100 wide, top 50, left 25 and y 2, the row starts at pixel 52 * 100 + 25 =
    // 5225.
    for (std::int32_t y = 0; y < alphaHeight; ++y) {
        std::uint32_t* row =
            bits + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) + left;
        const std::uint32_t* alphaRow =
            alpha + static_cast<std::size_t>(y) * static_cast<std::size_t>(alphaWidth);
        // Colour stays and the old alpha byte is replaced: pixel FF102030 with alpha pixel
        // FF000080 becomes 80102030.
        for (std::int32_t x = 0; x < alphaWidth; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | ((alphaRow[x] & 0xFFu) << 24);
    }
}

// A font of one layer whose image is the given one, with no character data: what a font
// built from a bare image is. The layer's descriptor data owns the image.
ImageFont* NewFontFromImage(Image* image) {
    auto* font = new ImageFont();
    FontData& data = *font->mFontData;
    FontLayer& layer = data.mFontLayerList.emplace_back(&data);
    layer.mImage.mUnshared = image;
    layer.mImage.mDeleteUnshared = true;
    // The map refers to the layer held in the list, so that layer must stay where it is for as
    // long as the map is used.
    data.mFontLayerMap[L"MAIN"] = &layer;
    // LoadFontRes rejects an image font whose data lacks this flag.
    data.mInitialized = true;
    return font;
}

} // namespace

void ResourceManager::ImageRes::DeleteResource() {
    // Gives up this record's reference; other holders of the same shared image keep theirs.
    mImage.Release();
}

void ResourceManager::FontRes::DeleteResource() {
    mFont.reset();
    // This plain pointer leads to an image owned by the font's layer, so it must not outlive the
    // record's hold on the font.
    mImage = nullptr;
}

// The application may be null: lists can still be parsed, but loading an image, sound or font then
// ends in an error.
ResourceManager::ResourceManager(KitAppBase* app) : mApp(app) {}

// While a sound is still loaded, the application must outlive this manager, because the sound id
// is given back through it.
ResourceManager::~ResourceManager() {
    // Loaded objects first (sounds go back to the application's sound manager), then the
    // records with the maps.
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap})
        for (auto& [id, res] : *map)
            ReleaseLoaded(*res);
}

// Sounds are handled here and not in DeleteResource because giving back an id takes the
// application's sound manager, which this class reaches through mApp.
void ResourceManager::ReleaseLoaded(BaseRes& res) {
    if (res.mType == ResType_Sound) {
        auto& sound = static_cast<SoundRes&>(res);
        if (sound.mSoundId != -1 && mApp != nullptr && mApp->mSoundManager)
            mApp->mSoundManager->ReleaseSound(sound.mSoundId);
        // An id of -1 marks a sound as not loaded, so a second release does nothing and
        // LoadNextInGroup will load it anew.
        sound.mSoundId = -1;
    } else {
        res.DeleteResource();
    }
}

// --- errors -----------------------------------------------------------------------------------

bool ResourceManager::SetError(const std::string& message) {
    // The first error is the one kept, since later ones are often its consequences. The result is
    // false in both cases, which lets callers fail with a plain "return SetError(...)".
    if (mHasFailed) return false;
    mHasFailed = true;
    mError = message;
    if (mXMLParser != nullptr) {
        if (mXMLParser->GetLineNumber() > 0)
            mError += " on Line " + std::to_string(mXMLParser->GetLineNumber());
        if (!mXMLParser->GetFileName().empty()) mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

void ResourceManager::ClearError() {
    mError.clear();
    mHasFailed = false;
    mHadAlreadyDefinedError = false;
}

// --- reading a resource list ------------------------------------------------------------------

bool ResourceManager::ParseResourceFile(const std::string& fileName) {
    ClearError();
    XMLParser parser;
    // Points to a local object, which SetError and the parse methods use for the length of this
    // call.
    mXMLParser = &parser;
    const bool ok = parser.OpenFile(fileName) && ParseManifest();
    // What the reader found wrong becomes the manager's error, with its line and file.
    if (!ok && !mHasFailed)
        SetError(parser.HasFailed() ? parser.GetErrorText() : std::string("Unexpected End of File"));
    // Must come after SetError above, which takes the line and file from the parser, and before
    // the parser goes out of scope.
    mXMLParser = nullptr;
    return ok && !mHasFailed;
}

bool ResourceManager::ParseManifest() {
    XMLElement element;
    // Skips what may stand before the root tag, such as comments, and leaves the loop once
    // ResourceManifest has been opened.
    for (;;) {
        // A failure of the reader is returned without a message, so that ParseResourceFile can
        // take over the reader's own text; a plain end of input gets its message here.
        if (!mXMLParser->ReadElement(&element))
            return mXMLParser->HasFailed() ? false : SetError("Expecting ResourceManifest tag");
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue != "ResourceManifest") return SetError("Expecting ResourceManifest tag");
            break;
        }
        if (element.mType == XMLElement::TYPE_TEXT)
            return SetError("Element Not Expected '" + element.mValue + "'");
    }
    for (;;) {
        if (!mXMLParser->ReadElement(&element)) return false;
        switch (element.mType) {
        case XMLElement::TYPE_START: {
            if (element.mValue != "Resources") return SetError("Invalid Section '" + element.mValue + "'");
            const std::string* id = FindAttribute(element, "id");
            if (id == nullptr) return SetError("No id specified.");
            mCurResGroup = *id;
            // A section whose id was seen before goes on filling the same list. LoadNextInGroup
            // walks through this same pointer, so BeginGroupLoad has to run again after parsing
            // before any loading goes on.
            mCurResGroupList = &mResGroupMap[mCurResGroup];
            if (!ParseResourceGroup()) return false;
            break;
        }
        case XMLElement::TYPE_END:
            // The manifest ends; nothing after it is read.
            return true;
        case XMLElement::TYPE_TEXT:
            return SetError("Element Not Expected '" + element.mValue + "'");
        default:
            break;
        }
    }
}

bool ResourceManager::ParseResourceGroup() {
    XMLElement element;
    for (;;) {
        if (!mXMLParser->ReadElement(&element)) return false;
        switch (element.mType) {
        case XMLElement::TYPE_START: {
            bool ok = false;
            if (element.mValue == "Image")
                ok = ParseImageResource(element);
            else if (element.mValue == "Sound")
                ok = ParseSoundResource(element);
            else if (element.mValue == "Font")
                ok = ParseFontResource(element);
            else if (element.mValue == "SetDefaults")
                ok = ParseDefaults(element);
            else
                return SetError("Invalid Section '" + element.mValue + "'");
            if (!ok) return false;
            // A resource element has attributes but no content: the next thing read must be its
            // end tag, and even a comment in between is refused. Consuming the end tag here also
            // keeps the loop from taking it for the end of the group.
            XMLElement end;
            if (!mXMLParser->ReadElement(&end)) return false;
            if (end.mType != XMLElement::TYPE_END) return SetError("Unexpected element found.");
            break;
        }
        case XMLElement::TYPE_END:
            return true;
        case XMLElement::TYPE_TEXT:
            return SetError("Element Not Expected '" + element.mValue + "'");
        default:
            break; // instructions and comments
        }
    }
}

bool ResourceManager::ParseCommonAttributes(const XMLElement& element, std::unique_ptr<BaseRes>& res,
                                            ResMap& map) {
    // Kept as a plain pointer because res is empty once the record has moved into the map. On
    // failure res keeps the record, which is what allows TakeOverDuplicate to read it.
    BaseRes* record = res.get();
    // Set again below when this very record turns out to be a duplicate.
    mHadAlreadyDefinedError = false;
    record->mResGroup = mCurResGroup;
    const std::string* path = FindAttribute(element, "path");
    if (path == nullptr) return SetError("No path specified.");
    // A leading '!' marks a special form such as "!sys:" or "!ref:", which must not get the
    // default path in front. Just the exact text "!program" makes the record one that loading
    // skips.
    if (path->starts_with('!')) {
        record->mPath = *path;
        record->mFromProgram = *path == "!program";
    } else {
        record->mPath = mDefaultPath + *path;
    }
    const std::string* id = FindAttribute(element, "id");
    // Without an id the file name serves: prefix "IMAGE_" and path "images/hero.png" give
    // "IMAGE_hero".
    record->mId = mDefaultIdPrefix + (id != nullptr ? *id : GetFileNameNoExt(record->mPath));
    record->mXMLAttributes = element.mAttributes;

    // A new id gets an empty slot, which is filled below; nothing that can return may come in
    // between, or the map would keep a null record. A known id leaves the existing record as it
    // is.
    const auto [it, isNew] = map.try_emplace(record->mId);
    if (!isNew) {
        // Tells ParseRecord that this failure is a duplicate, which it may forgive, and not a
        // missing path, which it may not.
        mHadAlreadyDefinedError = true;
        return SetError("Resource already defined.");
    }
    it->second = std::move(res);
    // Reached by new records alone, so a duplicate does not enter a group's list a second time.
    mResGroupMap[mCurResGroup].push_back(record);
    return true;
}

template <class Res> Res* ResourceManager::ParseRecord(const XMLElement& element, ResMap& map) {
    std::unique_ptr<BaseRes> parsed = std::make_unique<Res>();
    BaseRes* target = parsed.get();
    if (!ParseCommonAttributes(element, parsed, map)) {
        if (!mHadAlreadyDefinedError || !mAllowAlreadyDefinedResources) return nullptr;
        // The caller gets the record already in the map, so the attributes it reads next are
        // written over the old ones. The fresh record is destroyed when this method returns.
        target = TakeOverDuplicate(*parsed, map);
    }
    return static_cast<Res*>(target);
}

ResourceManager::BaseRes* ResourceManager::TakeOverDuplicate(BaseRes& parsed, ResMap& map) {
    // Drops the "already defined" error; otherwise ParseResourceFile would report failure for a
    // duplicate that is allowed.
    ClearError();
    // The existing record keeps its group and its place in that group's list, even if the
    // duplicate stands in another section. An object it has already loaded also stays, so a new
    // path takes effect after a release and another load.
    BaseRes* existing = map.at(parsed.mId).get();
    existing->mPath = parsed.mPath;
    existing->mFromProgram = parsed.mFromProgram;
    existing->mXMLAttributes = parsed.mXMLAttributes;
    return existing;
}

bool ResourceManager::ParseSoundResource(const XMLElement& element) {
    auto* res = ParseRecord<SoundRes>(element, mSoundMap);
    if (res == nullptr) return false;
    // Volume and pan are not reset first, so a duplicate that leaves one out keeps the value of
    // the earlier definition.
    if (const std::string* volume = FindAttribute(element, "volume"))
        (void)ScanDouble(*volume, res->mVolume, "volume");
    if (const std::string* pan = FindAttribute(element, "pan")) (void)ScanInt(*pan, res->mPanning, "pan");
    return true;
}

bool ResourceManager::ParseImageResource(const XMLElement& element) {
    auto* res = ParseRecord<ImageRes>(element, mImageMap);
    if (res == nullptr) return false;

    // Flags are set whether the attribute is there or not, so a duplicate inherits none of them
    // from the earlier definition.
    res->mPalletize = !HasAttribute(element, "nopal");
    res->mA4R4G4B4 = HasAttribute(element, "a4r4g4b4");
    res->mDDSurface = HasAttribute(element, "ddsurface");
    res->mA8R8G8B8 = HasAttribute(element, "a8r8g8b8");
    res->mMinimizeSubdivisions = HasAttribute(element, "minsubdivide");
    res->mAutoFindAlpha = !HasAttribute(element, "noalpha");
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    // The choice between 2D and 3D is made while parsing; switching acceleration later does not
    // change it for records already read.
    res->mPurgeBits = HasAttribute(element, "nobits") || (is3D && HasAttribute(element, "nobits3d")) ||
                      (!is3D && HasAttribute(element, "nobits2d"));

    const std::string* alphaImage = FindAttribute(element, "alphaimage");
    res->mAlphaImage = alphaImage != nullptr ? mDefaultPath + *alphaImage : std::string();
    const std::string* alphaGrid = FindAttribute(element, "alphagrid");
    res->mAlphaGridImage = alphaGrid != nullptr ? mDefaultPath + *alphaGrid : std::string();
    // Unlike the settings around it, the alpha colour is not reset, so a duplicate without this
    // attribute keeps the earlier colour.
    if (const std::string* alphaColor = FindAttribute(element, "alphacolor"))
        (void)ScanHex(*alphaColor, res->mAlphaColor);
    const std::string* variant = FindAttribute(element, "variant");
    res->mVariant = variant != nullptr ? *variant : std::string();
    // Set before scanning so that a missing or unreadable count means one row, also for a
    // duplicate that had more; columns work the same way.
    res->mRows = 1;
    if (const std::string* rows = FindAttribute(element, "rows")) (void)ScanInt(*rows, res->mRows, "rows");
    res->mCols = 1;
    if (const std::string* cols = FindAttribute(element, "cols")) (void)ScanInt(*cols, res->mCols, "cols");

    res->mAnimInfo = AnimInfo();
    std::int32_t animType = AnimInfo::AnimType_None;
    if (const std::string* anim = FindAttribute(element, "anim")) {
        const std::string word = StringToLower(*anim);
        if (word == "none")
            animType = AnimInfo::AnimType_None;
        else if (word == "once")
            animType = AnimInfo::AnimType_Once;
        else if (word == "loop")
            animType = AnimInfo::AnimType_Loop;
        else if (word == "pingpong")
            animType = AnimInfo::AnimType_PingPong;
        else
            return SetError("Invalid animation type.");
    }
    res->mAnimInfo.mAnimType = animType;
    if (animType != AnimInfo::AnimType_None) {
        // The longer side of the grid gives the number of frames: 1 row by 8 columns makes 8, and
        // 2 rows by 4 columns makes 4.
        const std::int32_t numCels = std::max(res->mRows, res->mCols);
        // Checked before the count reaches Compute.
        if (numCels > kMaxAnimFrames) return SetError("Too many animation frames.");
        std::int32_t beginDelay = 0;
        std::int32_t endDelay = 0;
        if (const std::string* value = FindAttribute(element, "framedelay"))
            (void)ScanInt(*value, res->mAnimInfo.mFrameDelay, "framedelay");
        if (const std::string* value = FindAttribute(element, "begindelay"))
            (void)ScanInt(*value, beginDelay, "begindelay");
        if (const std::string* value = FindAttribute(element, "enddelay"))
            (void)ScanInt(*value, endDelay, "enddelay");
        if (const std::string* value = FindAttribute(element, "perframedelay")) {
            const std::vector<std::int32_t> delays = ScanIntList(*value, "perframedelay");
            // The position in the list is the frame number: "5,10" sets frame 0 to 5 and frame 1
            // to 10.
            for (std::size_t frame = 0; frame < delays.size(); ++frame)
                res->mAnimInfo.SetPerFrameDelay(static_cast<std::int32_t>(frame), delays[frame]);
        }
        if (const std::string* value = FindAttribute(element, "framemap"))
            res->mAnimInfo.mFrameMap = ScanIntList(*value, "framemap");
        // Comes last, once the frame delay, the per-frame delays and the frame map are in place.
        res->mAnimInfo.Compute(numCels, beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ParseFontResource(const XMLElement& element) {
    auto* res = ParseRecord<FontRes>(element, mFontMap);
    if (res == nullptr) return false;

    const std::string* image = FindAttribute(element, "image");
    // Taken as written: the default path is not put in front, unlike for the alpha images of an
    // image resource.
    res->mImagePath = image != nullptr ? *image : std::string();
    const std::string* tags = FindAttribute(element, "tags");
    res->mTags = tags != nullptr ? *tags : std::string();

    // Has to be noted before the prefix is cut off: "!sys:Sans" becomes "Sans", and LoadFontRes
    // then tells a system font by this flag alone.
    res->mSysFont = res->mPath.starts_with("!sys:");
    if (res->mSysFont) {
        res->mPath.erase(0, 5);
        std::int32_t size = 0;
        const std::string* sizeText = FindAttribute(element, "size");
        // A size that is missing, unreadable, zero or negative fails the whole list. The record is
        // already in the map by then and stays there.
        if (sizeText == nullptr || !ScanInt(*sizeText, size, "size") || size <= 0)
            return SetError("SysFont needs point size");
        res->mSize = size;
        res->mBold = HasAttribute(element, "bold");
        res->mItalic = HasAttribute(element, "italic");
        res->mShadow = HasAttribute(element, "shadow");
        res->mUnderline = HasAttribute(element, "underline");
    }
    return true;
}

bool ResourceManager::ParseDefaults(const XMLElement& element) {
    // The defaults are members and apply to elements read after this one, in later groups and
    // later files too, until another SetDefaults changes them. An attribute left out keeps its
    // current default.
    if (const std::string* path = FindAttribute(element, "path")) {
        mDefaultPath = RemoveTrailingSlash(*path);
        // An empty prefix stays empty: "/" would turn every path into one from the root.
        if (!mDefaultPath.empty()) mDefaultPath += '/';
    }
    // No separator is added here, unlike for the path, so the prefix must bring its own, as in
    // "IMAGE_".
    if (const std::string* prefix = FindAttribute(element, "idprefix"))
        mDefaultIdPrefix = RemoveTrailingSlash(*prefix);
    return true;
}

// --- loading ----------------------------------------------------------------------------------

bool ResourceManager::LoadImageRes(ImageRes* res) {
    if (mApp == nullptr) return SetError(FormatString("Failed to load image: %s", res->mPath.c_str()));
    bool isNew = false;
    // The alpha colour serves images made of an alpha companion only, during this load.
    ImageLib::SetAlphaColor(res->mAlphaColor);
    SharedImageRef ref = mApp->GetSharedImage(res->mPath, res->mVariant, &isNew);
    // Set back before the null check, so that a failed load does not leave this image's colour in
    // force for the next one.
    ImageLib::SetAlphaColor(0xFFFFFF);
    Image* image = ref.GetImage();
    if (image == nullptr) return SetError(FormatString("Failed to load image: %s", res->mPath.c_str()));
    // Null for an image that is not held in memory; the pixel steps are then skipped, but rows,
    // columns and animation are still set.
    auto* memoryImage = dynamic_cast<MemoryImage*>(image);

    // An image that was already shared is not given its alpha again, since the load that created
    // it has been through this block.
    if (isNew && memoryImage != nullptr) {
        if (!res->mAlphaImage.empty()) {
            const std::unique_ptr<DDImage> alpha(mApp->GetImage(res->mAlphaImage, true));
            // An alpha file that cannot be loaded is no error: the image keeps the alpha it has.
            // Only a wrong size fails the load.
            if (alpha) {
                if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())
                    return SetError(FormatString("AlphaImage size mismatch between %s and %s",
                                                 res->mPath.c_str(), res->mAlphaImage.c_str()));
                ApplyAlpha(memoryImage->GetBits(), image->GetWidth(), alpha->GetBits(), alpha->GetWidth(),
                           alpha->GetHeight(), 0, 0);
                memoryImage->BitsChanged();
            }
        }
        if (!res->mAlphaGridImage.empty()) {
            const std::unique_ptr<DDImage> grid(mApp->GetImage(res->mAlphaGridImage, true));
            if (grid) {
                // One cel of the grid: a grid that is not exactly one cel (or a grid of no
                // cels) does not fit.
                const bool hasCels = res->mRows >= 1 && res->mCols >= 1;
                // An image of 100 by 60 with 4 columns and 2 rows has cels of 25 by 30, and the
                // grid must be exactly that. The division rounds down: at a width of 102 the cel
                // is still 25, and the last two pixel columns keep their alpha.
                const std::int32_t celWidth = hasCels ? image->GetWidth() / res->mCols : 0;
                const std::int32_t celHeight = hasCels ? image->GetHeight() / res->mRows : 0;
                if (!hasCels || grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
                    return SetError(FormatString("GridAlphaImage size mismatch between %s and %s",
                                                 res->mPath.c_str(), res->mAlphaGridImage.c_str()));
                std::uint32_t* bits = memoryImage->GetBits();
                const std::uint32_t* gridBits = grid->GetBits();
                // The one grid image is stamped onto every cel in turn.
                for (std::int32_t row = 0; row < res->mRows; ++row)
                    for (std::int32_t col = 0; col < res->mCols; ++col)
                        ApplyAlpha(bits, image->GetWidth(), gridBits, celWidth, celHeight, col * celWidth,
                                   row * celHeight);
                memoryImage->BitsChanged();
            }
        }
    }

    if (memoryImage != nullptr) {
        // The format flags go in before the bits are committed. PurgeBits stands last because the
        // steps before it may still need the pixels.
        if (res->mA4R4G4B4) memoryImage->mTextureFlags |= kTextureFlagPrefer4444;
        if (res->mA8R8G8B8) memoryImage->mTextureFlags |= kTextureFlagForce8888;
        memoryImage->CommitBits();
        if (res->mPalletize) (void)memoryImage->Palletize();
        if (res->mDDSurface) {
            if (auto* ddImage = dynamic_cast<DDImage*>(memoryImage)) (void)ddImage->GenerateDDSurface();
        }
        if (res->mPurgeBits) memoryImage->PurgeBits();
    }
    // These values live on the shared image, not on the record: if two records name the same path
    // and variant, the one loaded last decides.
    image->mNumRows = res->mRows;
    image->mNumCols = res->mCols;
    // The image gets its own copy of the animation, and without one any animation left by another
    // record is removed.
    if (res->mAnimInfo.mAnimType != AnimInfo::AnimType_None)
        image->mAnimInfo = std::make_unique<AnimInfo>(res->mAnimInfo);
    else
        image->mAnimInfo.reset();
    // Stored at the very end, so a load that failed above leaves the record unloaded and its local
    // reference is simply dropped.
    res->mImage = ref;
    return true;
}

bool ResourceManager::LoadSoundRes(SoundRes* res) {
    SoundManager* sounds = mApp != nullptr ? mApp->mSoundManager.get() : nullptr;
    // Without a sound manager there are no ids to be had.
    const std::int32_t soundId = sounds != nullptr ? sounds->FindFreeSoundId() : -1;
    if (soundId == -1) return SetError("Out of free sound ids");
    if (!sounds->LoadSoundFile(soundId, res->mPath))
        return SetError(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // A negative volume or a pan of 0 counts as not given and leaves the sound manager's setting
    // alone.
    if (res->mVolume >= 0) (void)sounds->SetBaseVolume(soundId, res->mVolume);
    if (res->mPanning != 0) (void)sounds->SetBasePan(soundId, res->mPanning);
    // Set after the file has loaded, so a failed sound keeps -1 and can be tried again.
    res->mSoundId = soundId;
    return true;
}

bool ResourceManager::LoadFontRes(FontRes* res) {
    if (mApp == nullptr) return SetError(FormatString("Failed to load font: %s", res->mPath.c_str()));
    boost::intrusive_ptr<Font> font;
    Image* fontImage = nullptr;
    // The sources are tried in a fixed order: system font, bare image, copy of another font, then
    // descriptor file. A font with an image attribute therefore ignores a "!ref:" path.
    if (res->mSysFont) {
        // The system font is always the same image font; face, size and bold (which only the
        // old consumer systems would get, IsWin9x) do not change it, and it has no shadow of
        // its own to switch.
        font = new SysFont(mApp, res->mPath);
    } else if (!res->mImagePath.empty()) {
        std::unique_ptr<DDImage> image(mApp->GetImage(res->mImagePath, true));
        if (!image) return SetError(FormatString("Failed to load image: %s", res->mImagePath.c_str()));
        fontImage = image.get();
        // The font takes ownership of the image here; fontImage was taken before release and
        // remains a plain pointer to it.
        font = NewFontFromImage(image.release());
    } else if (res->mPath.starts_with("!ref:")) {
        const std::string refId = res->mPath.substr(5);
        // FindFont answers null for a font that is known but not loaded, so the referenced font
        // must come earlier in this group or belong to a group loaded before.
        Font* reference = FindFont(refId);
        if (reference == nullptr) return SetError("Ref font not found: " + refId);
        // Works on a duplicate, so the tags below are added to it and not to the font it came
        // from.
        font = reference->Duplicate();
    } else {
        font = new ImageFont(mApp, res->mPath);
    }

    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        // A constructor has no result to return, so this flag is how a failed descriptor load
        // shows.
        if (!imageFont->mFontData->mInitialized)
            return SetError(FormatString("Failed to load font: %s", res->mPath.c_str()));
        std::size_t start = 0;
        const std::string& tags = res->mTags;
        // Splits at commas and blanks and skips empty pieces: "big, red" yields "big", nothing
        // between the comma and the space, then "red".
        while (start < tags.size()) {
            const std::size_t end = tags.find_first_of(", \r\n\t", start);
            const std::size_t length = (end == std::string::npos ? tags.size() : end) - start;
            if (length > 0) (void)imageFont->AddTag(tags.substr(start, length));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Called after the last tag has been added.
        imageFont->Prepare();
    }
    res->mFont = std::move(font);
    res->mImage = fontImage;
    return true;
}

bool ResourceManager::LoadNextInGroup() {
    // False means either that the group is done or that something failed, so callers must look at
    // mHasFailed to tell which.
    if (mHasFailed || mCurResGroupList == nullptr) return false;
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        // The iterator moves on before the load, so a record that fails is not met again unless
        // BeginGroupLoad starts the group over.
        BaseRes* res = *mCurResGroupListItr++;
        if (res->mFromProgram) continue;
        bool ok = false;
        switch (res->mType) {
        case ResType_Image: {
            auto* image = static_cast<ImageRes*>(res);
            // Something already loaded does not count as this call's step; the loop goes straight
            // on to the next record.
            if (image->mImage.GetImage() != nullptr) continue;
            ok = LoadImageRes(image);
            break;
        }
        case ResType_Sound: {
            auto* sound = static_cast<SoundRes*>(res);
            if (sound->mSoundId != -1) continue;
            ok = LoadSoundRes(sound);
            break;
        }
        case ResType_Font: {
            auto* font = static_cast<FontRes*>(res);
            if (font->mFont) continue;
            ok = LoadFontRes(font);
            break;
        }
        default:
            continue;
        }
        if (!ok) return false;
        OnResourceLoaded(res);
        return true;
    }
    return false;
}

// Does not clear an earlier error, which would still stop LoadNextInGroup. An unknown group gets
// an empty list here, so LoadGroup succeeds for it without loading anything.
void ResourceManager::BeginGroupLoad(const std::string& group) {
    mCurResGroup = group;
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupListItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadGroup(const std::string& group) {
    ClearError();
    BeginGroupLoad(group);
    while (LoadNextInGroup()) {
    }
    // Objects loaded before the failure stay loaded, and the group is not listed as loaded; a
    // further LoadGroup skips them and tries the rest.
    if (mHasFailed) return false;
    mLoadedGroups.insert(group);
    return true;
}

// --- releasing --------------------------------------------------------------------------------

void ResourceManager::ReleaseGroupInMap(ResMap& map, const std::string& group) {
    // Goes by the group stored in the records and not by the group lists, and an empty name
    // matches all of them. The records stay in the map.
    for (auto& [id, res] : map) {
        if (group.empty() || SameGroup(res->mResGroup, group)) ReleaseLoaded(*res);
    }
}

void ResourceManager::ReleaseGroup(const std::string& group) {
    ReleaseGroupInMap(mImageMap, group);
    ReleaseGroupInMap(mSoundMap, group);
    ReleaseGroupInMap(mFontMap, group);
    // Releasing every group leaves none loaded.
    if (group.empty())
        mLoadedGroups.clear();
    else
        mLoadedGroups.erase(group);
}

// --- lookups ----------------------------------------------------------------------------------

void ResourceManager::ThrowNotFound(const std::string& message) {
    // The failed lookup also counts as a manager error, so LoadNextInGroup stops until ClearError
    // has run.
    SetError(message);
    // The exception names the id that was asked for, even when an earlier error is the one
    // the manager keeps.
    throw ResourceManagerException(message);
}

SharedImageRef ResourceManager::GetImageOrThrow(const std::string& id) {
    const auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        auto& res = static_cast<ImageRes&>(*it->second);
        // A record that exists but is not loaded is treated like an unknown id and ends in the
        // exception.
        if (res.mImage.GetImage() != nullptr) return res.mImage;
        // A resource the program was to supply may be missing if the manager allows it; the caller
        // then gets an empty reference and must check for it.
        if (res.mFromProgram && mAllowMissingProgramResources) return SharedImageRef();
    }
    ThrowNotFound(FormatString("Image resource not found: %s", id.c_str()));
}

std::int32_t ResourceManager::GetSoundOrThrow(const std::string& id) {
    const auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        auto& res = static_cast<SoundRes&>(*it->second);
        if (res.mSoundId != -1) return res.mSoundId;
        // Here -1 stands for the permitted missing sound, so callers must not take the result for
        // a usable id unchecked.
        if (res.mFromProgram && mAllowMissingProgramResources) return -1;
    }
    ThrowNotFound(FormatString("Sound resource not found: %s", id.c_str()));
}

Font* ResourceManager::GetFontOrThrow(const std::string& id) {
    const auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        auto& res = static_cast<FontRes&>(*it->second);
        // The record keeps its own hold on the font; a caller that needs it beyond the group's
        // release must take a reference.
        if (res.mFont) return res.mFont.get();
        if (res.mFromProgram && mAllowMissingProgramResources) return nullptr;
    }
    ThrowNotFound(FormatString("Font resource not found: %s", id.c_str()));
}

Font* ResourceManager::FindFont(const std::string& id) {
    const auto it = mFontMap.find(id);
    // Neither throws nor sets an error, and gives null both for an unknown id and for a font not
    // loaded yet.
    return it == mFontMap.end() ? nullptr : static_cast<FontRes&>(*it->second).mFont.get();
}

} // namespace Kit
