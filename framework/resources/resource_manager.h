#pragma once

// Kit::ResourceManager: named images, sounds and fonts in groups described by an XML
// resource list. A group is loaded on request and its objects are then handed out by id.
//
// Resource list files (ParseResourceFile) look like this:
//
//   <ResourceManifest>
//     <Resources id="Menu">
//       <SetDefaults path="images/menu" idprefix="IMAGE_"/>
//       <Image id="BUTTON" path="button.png" rows="2" anim="loop" framedelay="5"/>
//       <Sound id="CLICK" path="!program"/>
//       <Font id="SMALL" path="fonts/Windsor8.txt" tags="bold"/>
//     </Resources>
//   </ResourceManifest>
//
// Each "Resources" element is one group, named by its "id"; inside it, ParseResourceGroup
// reads "Image", "Sound", "Font" and "SetDefaults" elements, each closed at once. Paths
// beginning with '!' name something other than a file: "!program" is a resource the program
// makes itself, "!sys:Face" a system font, "!ref:ID" a copy of an earlier font.
//
// Failures are kept as an error text (only the first counts, with the reader's line and file
// when a list is being read) and make the operation return false; only the lookups throw.
// The manager belongs to the main thread.

#include "render/fonts/font.h"
#include "render/graphics/anim_info.h"
#include "render/images/shared_image.h"

#include "base/basic_counted.h"
#include "base/string_utils.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Kit {

class Image;
class KitAppBase;
class XMLElement;
class XMLParser;

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string what) : mWhat(std::move(what)) {}
    ~ResourceManagerException() override = default;
    [[nodiscard]] const char* what() const noexcept override { return mWhat.c_str(); }

    std::string mWhat;
};

class ResourceManager {
public:
    enum ResType : std::int32_t { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    class BaseRes {
    public:
        BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        // Drops what the record loaded (nothing in the base).
        virtual void DeleteResource() {}

        std::int32_t mType = ResType_Image;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        std::map<std::string, std::string> mXMLAttributes;
        bool mFromProgram = false;
    };

    class ImageRes : public BaseRes {
    public:
        ImageRes() { mType = ResType_Image; }
        void DeleteResource() override;

        SharedImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mAutoFindAlpha = true;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        // Kept from the list; the texture layer here has no setting it would change.
        bool mMinimizeSubdivisions = false;
        std::int32_t mRows = 1;
        std::int32_t mCols = 1;
        std::uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;
    };

    class SoundRes : public BaseRes {
    public:
        SoundRes() { mType = ResType_Sound; }

        std::int32_t mSoundId = -1; // -1 while not loaded
        double mVolume = -1.0;      // below 0: not given
        std::int32_t mPanning = 0;
    };

    class FontRes : public BaseRes {
    public:
        FontRes() { mType = ResType_Font; }
        void DeleteResource() override;

        boost::intrusive_ptr<Font> mFont; // null while not loaded
        // The image a font with an image path was built from. The font's descriptor data owns
        // it, so that copies of the font ("!ref:") keep it as long as they live.
        Image* mImage = nullptr;
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        std::int32_t mSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList, StringLessNoCaseCompare>;

    // A cel is at least one pixel, so an animation has at most as many frames as the longest
    // image side; lists asking for more fail before anything is allocated for them.
    static constexpr std::int32_t kMaxAnimFrames = 16384;

    // The application loads the images and fonts and owns the sound manager; without one
    // (tools that only read lists) nothing loads.
    explicit ResourceManager(KitAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual bool ParseCommonAttributes(const XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map);
    virtual bool ParseSoundResource(const XMLElement& element);
    virtual bool ParseImageResource(const XMLElement& element);
    virtual bool ParseFontResource(const XMLElement& element);
    virtual bool ParseDefaults(const XMLElement& element);
    // Reads the elements of one group up to the group's end tag. The reader must stand inside
    // the group's element and the current group must be set.
    virtual bool ParseResourceGroup();
    // Releases what the group's records loaded (every group for an empty name).
    virtual void ReleaseGroup(const std::string& group);
    virtual void ReleaseGroupInMap(ResMap& map, const std::string& group);
    virtual bool LoadImageRes(ImageRes* res);
    virtual bool LoadFontRes(FontRes* res);
    virtual bool LoadSoundRes(SoundRes* res);
    virtual ~ResourceManager();
    // Loads the next record of the current group that is not loaded yet; false at the end of
    // the group or on an error.
    virtual bool LoadNextInGroup();
    virtual void OnResourceLoaded(BaseRes* res) {}
    virtual void BeginGroupLoad(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    // The loaded object of the id; throws ResourceManagerException ("Image resource not
    // found: ID" and the like, also kept as the error unless one is kept already) when there
    // is none, except for a program-made record while missing ones are allowed,
    // which gives an empty result.
    virtual SharedImageRef GetImageOrThrow(const std::string& id);
    virtual std::int32_t GetSoundOrThrow(const std::string& id);
    virtual Font* GetFontOrThrow(const std::string& id);

    // Keeps the first error; returns false.
    bool SetError(const std::string& message);
    [[nodiscard]] std::string GetErrorText() const { return mError; }
    [[nodiscard]] bool HasFailed() const { return mHasFailed; }
    // The loaded font of the id, or null.
    [[nodiscard]] Font* FindFont(const std::string& id);

    // Reads a resource list file (through the pak layer) and defines every group in it; see
    // the top of this file. Clears the error first. False, with the error text, when the file
    // cannot be read or is not a resource list; groups read before the error stay defined.
    bool ParseResourceFile(const std::string& fileName);
    [[nodiscard]] bool IsGroupLoaded(const std::string& group) const {
        return mLoadedGroups.count(group) != 0;
    }

    std::set<std::string, StringLessNoCaseCompare> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mXMLParser = nullptr;
    std::string mError;
    bool mHasFailed = false;
    KitAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    ResGroupMap mResGroupMap;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;

private:
    // The top level of a resource list: the manifest and its groups.
    bool ParseManifest();
    // A duplicate id while duplicates are allowed: forget the error and give the existing
    // record the new one's path and attributes. Returns the record to read the rest into.
    BaseRes* TakeOverDuplicate(BaseRes& parsed, ResMap& map);
    // A new record of the element's common attributes entered into its map, or the existing
    // one of its id when duplicates are allowed; null when the element fails.
    template <class Res> Res* ParseRecord(const XMLElement& element, ResMap& map);
    // Clears the error state (loading and reading a list start afresh).
    void ClearError();
    // Drops what a record loaded (a sound goes back to the sound manager); the record stays.
    void ReleaseLoaded(BaseRes& res);
    [[noreturn]] void ThrowNotFound(const std::string& message);
};

} // namespace Kit
