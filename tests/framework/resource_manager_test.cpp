// The resource manager on a headless application: the fixture list
// (tests/data/framework/resources) read through the opener and loaded group by group, lookups
// and their exceptions, releasing, duplicates, defaults, animations, alpha images and grids,
// and the error texts of reading and loading.

#include "framework/resources/resource_manager.h"

#include "framework/app/kit_app_base.h"
#include "framework/resources/xml_parser.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/sound_instance.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "render/fonts/font_data.h"
#include "render/fonts/image_font.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Kit::ResourceManager;
using kit_test::DisplayApp;

// Records what was loaded, in order.
class RecordingManager : public ResourceManager {
public:
    using ResourceManager::ResourceManager;
    // Keeps the ids alone, so a test can compare load order with a plain list. Tests clear mLoaded
    // between groups to see the loads of one group.
    void OnResourceLoaded(BaseRes* res) override { mLoaded.push_back(res->mId); }
    std::vector<std::string> mLoaded;
};

// The pixels are 0xAARRGGBB, row by row, width * height of them. The function must return void
// because ASSERT_TRUE returns from it; a failed write marks the test as failed but leaves just
// this helper.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& bits) {
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = bits;
    ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
}

// The pixels of an 8 x 2 strip of four 2 x 2 cels: grey levels by position, opaque.
std::uint32_t StripPixel(int index) {
    // Multiplying by 0x010101 copies the index into the three colour bytes, so index 5 gives
    // 0xFF050505. That holds up to index 255; the strip uses 0 to 15.
    return 0xFF000000u | static_cast<std::uint32_t>(index) * 0x010101u;
}

// Builds a small tree of lists, fonts and images before each test, through relative paths. The
// pixel values written here are the ones the tests below compute their expectations from, so a
// change to one side needs the other.
class ResourceManagerTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        // The base class goes first, because the relative targets below resolve against the
        // working directory in force after it has run.
        HeadlessAppTest::SetUp();
        namespace fs = std::filesystem;
        // No overwrite option is given, so the copy throws if one of the files is already there.
        fs::copy(std::string(TEST_DATA_DIR) + "/framework/resources", ".", fs::copy_options::recursive);
        // Copying a file does not create its parent directory, so the directory has to exist
        // before the loop.
        fs::create_directories("fonts");
        for (const char* name : {"Windsor8.txt", "Windsor8.png"})
            fs::copy_file(std::string(PROJECT_DATA_DIR) + "/fonts/" + name, std::string("fonts/") + name);
        fs::create_directories("images");
        // The third pixel starts with alpha 0x80 while its mask byte below is 0xFF. The masked
        // image is later expected to have 0xFF there, which shows that a mask replaces the alpha
        // instead of scaling it.
        WritePng("images/plain.png", 2, 2, {0xFF102030u, 0xFF405060u, 0x80708090u, 0xFFA0B0C0u});
        // Alpha comes from the lowest colour byte of the mask.
        WritePng("images/plain_mask.png", 2, 2, {0xFF123456u, 0xFFFFFF00u, 0xFF0000FFu, 0xFF00007Fu});
        // Sixteen pixels, row by row: the pixel at x, y has index x + 8 * y, which the grid test
        // uses to work out the original colour.
        std::vector<std::uint32_t> strip;
        for (int i = 0; i < 16; ++i)
            strip.push_back(StripPixel(i));
        WritePng("images/strip.png", 8, 2, strip);
        // Exactly one cel in size, with a different alpha for each position, so a mask applied
        // with the wrong offset shows up.
        WritePng("images/cel_mask.png", 2, 2, {0xFF000010u, 0xFF000020u, 0xFF000030u, 0xFF000040u});
        // Two cels wide, so it fits no single cel of the strip; LoadingErrors uses it for the size
        // mismatch.
        WritePng("images/wide_mask.png", 4, 2, std::vector<std::uint32_t>(8, 0xFFFFFFFFu));
    }

    // Writes a list file of one group "G" holding body, and reads it.
    static bool ParseGroup(ResourceManager& manager, const std::string& body) {
        writeFile("list.xml", "<ResourceManifest>\n<Resources id=\"G\">\n" + body +
                                  "\n</Resources>\n</ResourceManifest>\n");
        return manager.ParseResourceFile("list.xml");
    }

    // Runs the lookup and turns the outcome into text, so one comparison checks both that it threw
    // and what it said. Other exception types pass through and fail the test.
    template <class Lookup> static std::string ThrownText(Lookup lookup) {
        try {
            lookup();
        } catch (const Kit::ResourceManagerException& e) {
            return e.what();
        }
        return "nothing thrown";
    }
};

TEST_F(ResourceManagerTest, TheApplicationMakesOne) {
    // No Init here: the manager must exist and point back to its application as soon as the
    // constructor is done.
    DisplayApp app(false);
    ASSERT_NE(app.GetResourceManager(), nullptr);
    EXPECT_EQ(app.GetResourceManager()->mApp, &app);
}

TEST_F(ResourceManagerTest, ResourceListLoadsGroupByGroup) {
    DisplayApp app(false);
    app.Init();
    // A second manager beside the application's own. It is declared after app and so destroyed
    // before it, while the pointer it was given is still valid.
    RecordingManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    // Reading the list creates the records and their groups but loads no resource, which the
    // lookup below confirms.
    EXPECT_EQ(manager.mResGroupMap.size(), 3u);
    EXPECT_EQ(manager.mImageMap.size(), 7u);

    // Nothing is loaded yet.
    EXPECT_EQ(ThrownText([&] { (void)manager.GetImageOrThrow("IMAGE_PLAIN"); }),
              "Image resource not found: IMAGE_PLAIN");

    ASSERT_TRUE(manager.LoadGroup("Images")) << manager.GetErrorText();
    // The failed lookup above is an error too, so this also shows that LoadGroup does not carry an
    // earlier error over.
    EXPECT_EQ(manager.GetErrorText(), "");
    // Group names ignore case but resource ids do not: SOUND_CLICK and SOUND_click are two
    // records, and image_plain is not found below.
    EXPECT_TRUE(manager.IsGroupLoaded("images"));
    EXPECT_FALSE(manager.IsGroupLoaded("Sounds"));
    // One record per call, in list order; the program's own image is skipped.
    EXPECT_EQ(manager.mLoaded, (std::vector<std::string>{"IMAGE_PLAIN", "IMAGE_strip", "IMAGE_LOOP",
                                                         "IMAGE_MAPPED", "IMAGE_MASKED", "IMAGE_GRID"}));
    Kit::Image* plain = manager.GetImageOrThrow("IMAGE_PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetWidth(), 2);
    EXPECT_EQ(plain->mFilePath, "images/plain.png");

    // Sounds and fonts wait for their groups; unknown ids throw with the id.
    EXPECT_EQ(ThrownText([&] { (void)manager.GetSoundOrThrow("SOUND_CLICK"); }),
              "Sound resource not found: SOUND_CLICK");
    EXPECT_EQ(ThrownText([&] { (void)manager.GetFontOrThrow("SMALL"); }), "Font resource not found: SMALL");
    EXPECT_EQ(ThrownText([&] { (void)manager.GetImageOrThrow("image_plain"); }),
              "Image resource not found: image_plain");
    // The manager keeps the first of those errors.
    EXPECT_TRUE(manager.HasFailed());
    // Three lookups have failed since LoadGroup, and the text is that of the first. Later errors
    // do not overwrite it until another load or read starts afresh.
    EXPECT_EQ(manager.GetErrorText(), "Sound resource not found: SOUND_CLICK");

    manager.mLoaded.clear();
    ASSERT_TRUE(manager.LoadGroup("Sounds")) << manager.GetErrorText();
    EXPECT_FALSE(manager.HasFailed());
    EXPECT_EQ(manager.mLoaded, (std::vector<std::string>{"SOUND_CLICK", "SOUND_click"}));
    // Sound ids start at 0, so 0 is a valid result; -1 is the value for no sound.
    EXPECT_GE(manager.GetSoundOrThrow("SOUND_CLICK"), 0);

    manager.mLoaded.clear();
    ASSERT_TRUE(manager.LoadGroup("Fonts")) << manager.GetErrorText();
    EXPECT_EQ(manager.mLoaded, (std::vector<std::string>{"SMALL", "SYSTEM", "COPY", "PICTURE"}));
    EXPECT_NE(manager.GetFontOrThrow("SMALL"), nullptr);
    // FindFont is the lookup that does not throw: it gives the same font as GetFontOrThrow, and
    // null for an unknown id.
    EXPECT_EQ(manager.FindFont("SMALL"), manager.GetFontOrThrow("SMALL"));
    EXPECT_EQ(manager.FindFont("NONE"), nullptr);

    // Loading a group again loads nothing new; an unknown group is empty and loads.
    manager.mLoaded.clear();
    // For a group that is already loaded the call succeeds without a callback, so it can be
    // repeated without loading things twice.
    EXPECT_TRUE(manager.LoadGroup("Images"));
    EXPECT_TRUE(manager.mLoaded.empty());
    EXPECT_TRUE(manager.LoadGroup("Nothing"));
    EXPECT_TRUE(manager.IsGroupLoaded("Nothing"));
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
}

TEST_F(ResourceManagerTest, RecordsTakeDefaultsAndFlags) {
    DisplayApp app(false);
    app.Init();
    ResourceManager manager(&app);
    // The list is read but no group is loaded in this test, so the checks see the records exactly
    // as reading left them.
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    // The maps hold the common record type, so the fields of one kind need a downcast. The map
    // decides the kind: image records are in mImageMap, sounds in mSoundMap, fonts in mFontMap.
    const auto& plain = static_cast<ResourceManager::ImageRes&>(*manager.mImageMap.at("IMAGE_PLAIN"));
    EXPECT_EQ(plain.mPath, "images/plain.png");
    EXPECT_EQ(plain.mResGroup, "Images");
    EXPECT_FALSE(plain.mPalletize);
    // The attribute keeps the id as written, PLAIN, while the map key carries the prefix,
    // IMAGE_PLAIN. Lookups need the prefixed form.
    EXPECT_EQ(plain.mXMLAttributes.at("id"), "PLAIN");
    const auto& masked = static_cast<ResourceManager::ImageRes&>(*manager.mImageMap.at("IMAGE_MASKED"));
    EXPECT_EQ(masked.mAlphaImage, "images/plain_mask.png");
    EXPECT_TRUE(masked.mPalletize);
    EXPECT_EQ(masked.mVariant, "masked");
    EXPECT_TRUE(manager.mImageMap.at("IMAGE_PROGRAM")->mFromProgram);
    EXPECT_EQ(manager.mImageMap.at("IMAGE_PROGRAM")->mPath, "!program");
    const auto& click = static_cast<ResourceManager::SoundRes&>(*manager.mSoundMap.at("SOUND_CLICK"));
    EXPECT_EQ(click.mPath, "sounds/click");
    EXPECT_DOUBLE_EQ(click.mVolume, 0.5);
    EXPECT_EQ(click.mPanning, -300);
    // A record volume of -1 means not set, not a level: the sound test finds this same sound with
    // a base volume of 1.0.
    EXPECT_DOUBLE_EQ(static_cast<ResourceManager::SoundRes&>(*manager.mSoundMap.at("SOUND_click")).mVolume,
                     -1.0);
    // An empty path resets the prefix instead of rooting every path.
    const auto& small = static_cast<ResourceManager::FontRes&>(*manager.mFontMap.at("SMALL"));
    EXPECT_EQ(small.mPath, "fonts/Windsor8.txt");
    EXPECT_EQ(small.mTags, "bold, shadow");
    const auto& system = static_cast<ResourceManager::FontRes&>(*manager.mFontMap.at("SYSTEM"));
    EXPECT_TRUE(system.mSysFont);
    EXPECT_EQ(system.mPath, "Arial");
    EXPECT_EQ(system.mSize, 12);
    EXPECT_TRUE(system.mBold && system.mShadow);
    EXPECT_FALSE(system.mItalic || system.mUnderline);

    // Trailing separators of the defaults are dropped; purging follows the drawing mode (2D
    // here); the alpha colour is hexadecimal.
    ResourceManager other(&app);
    // The default path a/b/ and x.png join to a/b/x.png with a single separator, and the backslash
    // after P is dropped from the prefix. The first image has no id, so its file name without the
    // extension supplies one, giving the key Px.
    ASSERT_TRUE(ParseGroup(other,
                           "<SetDefaults path=\"a/b/\" idprefix=\"P\\\"/>\n"
                           "<Image path=\"x.png\" nobits2d alphacolor=\"ff8000\" a4r4g4b4 ddsurface/>\n"
                           "<Image id=\"Y\" path=\"y.png\" nobits3d noalpha a8r8g8b8 minsubdivide/>\n"
                           "<Image id=\"Z\" path=\"z.png\" nobits/>"))
        << other.GetErrorText();
    const auto& x = static_cast<ResourceManager::ImageRes&>(*other.mImageMap.at("Px"));
    EXPECT_EQ(x.mPath, "a/b/x.png");
    // In 2D mode nobits2d purges, nobits3d on PY does not, and plain nobits on PZ purges as well.
    EXPECT_TRUE(x.mPurgeBits);
    EXPECT_EQ(x.mAlphaColor, 0xFF8000u);
    EXPECT_TRUE(x.mA4R4G4B4 && x.mDDSurface && x.mAutoFindAlpha);
    const auto& y = static_cast<ResourceManager::ImageRes&>(*other.mImageMap.at("PY"));
    EXPECT_FALSE(y.mPurgeBits);
    // White is the alpha colour when the list gives none. Automatic alpha search is likewise on by
    // default, as Px shows, and noalpha turns it off for PY.
    EXPECT_EQ(y.mAlphaColor, 0xFFFFFFu);
    EXPECT_TRUE(y.mA8R8G8B8 && y.mMinimizeSubdivisions && !y.mAutoFindAlpha);
    EXPECT_TRUE(static_cast<ResourceManager::ImageRes&>(*other.mImageMap.at("PZ")).mPurgeBits);
}

TEST_F(ResourceManagerTest, ImagesCarryAnimationsAndAlpha) {
    DisplayApp app(false);
    app.Init();
    ResourceManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("Images")) << manager.GetErrorText();

    // The expected animation of one image. The vectors stay empty where the image has no delays or
    // no frame map of its own.
    struct AnimCase {
        const char* id;
        // One of the AnimInfo::AnimType values.
        std::int32_t type;
        // Counts the steps of the animation, not the cels in the picture: the ping-pong case has 6
        // steps over 4 cels.
        std::int32_t cels;
        std::vector<std::int32_t> delays;
        std::vector<std::int32_t> frameMap;
        std::int32_t total;
    };
    // The ping-pong runs through 4 cels and back without repeating either end, so 2 * 4 - 2 = 6
    // steps. Its total is 10 + 4 * 3 + 20 = 42, with the first and last delays set apart from the
    // rest. The loop adds up to 1 + 2 + 3 + 4 = 10. The mapped one has no delays and counts 1 for
    // each of its 3 steps.
    const AnimCase anims[] = {
        {"IMAGE_strip", Kit::AnimInfo::AnimType_PingPong, 6, {10, 3, 3, 3, 3, 20}, {0, 1, 2, 3, 2, 1}, 42},
        {"IMAGE_LOOP", Kit::AnimInfo::AnimType_Loop, 4, {1, 2, 3, 4}, {}, 10},
        {"IMAGE_MAPPED", Kit::AnimInfo::AnimType_Once, 3, {}, {3, 2, 1}, 3},
    };
    for (const AnimCase& c : anims) {
        SCOPED_TRACE(c.id);
        Kit::Image* image = manager.GetImageOrThrow(c.id);
        ASSERT_NE(image, nullptr);
        // The three images show the same 8 x 2 strip, cut into four columns and one row.
        EXPECT_EQ(image->mNumCols, 4);
        EXPECT_EQ(image->mNumRows, 1);
        ASSERT_NE(image->mAnimInfo, nullptr);
        EXPECT_EQ(image->mAnimInfo->mAnimType, c.type);
        EXPECT_EQ(image->mAnimInfo->mNumCels, c.cels);
        EXPECT_EQ(image->mAnimInfo->mPerFrameDelay, c.delays);
        EXPECT_EQ(image->mAnimInfo->mFrameMap, c.frameMap);
        EXPECT_EQ(image->mAnimInfo->mTotalAnimTime, c.total);
    }
    EXPECT_EQ(manager.GetImageOrThrow("IMAGE_PLAIN").GetImage()->mAnimInfo, nullptr);

    // The mask's lowest colour byte is the alpha of every pixel; the colours stay.
    auto* masked = dynamic_cast<Kit::MemoryImage*>(manager.GetImageOrThrow("IMAGE_MASKED").GetImage());
    // The cast gives null for another image class, and the pixel checks below need a memory image,
    // so the test must stop here in that case.
    ASSERT_NE(masked, nullptr);
    const std::uint32_t* bits = masked->GetBits();
    // Pixel 0xFF102030 with mask 0xFF123456: the lowest mask byte 0x56 becomes the alpha, giving
    // 0x56102030.
    EXPECT_EQ(bits[0], 0x56102030u);
    // The mask byte is 0 here. For this fully transparent pixel just the alpha is compared, which
    // leaves its colour open.
    EXPECT_EQ(bits[1] & 0xFF000000u, 0u);
    EXPECT_EQ(bits[2], 0xFF708090u);
    EXPECT_EQ(bits[3], 0x7FA0B0C0u);
    // The plain image is a shared image of its own: its alpha is untouched.
    auto* plain = dynamic_cast<Kit::MemoryImage*>(manager.GetImageOrThrow("IMAGE_PLAIN").GetImage());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBits()[0], 0xFF102030u);

    // The grid mask is applied to each of the four cels.
    auto* grid = dynamic_cast<Kit::MemoryImage*>(manager.GetImageOrThrow("IMAGE_GRID").GetImage());
    ASSERT_NE(grid, nullptr);
    const std::uint32_t* gridBits = grid->GetBits();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(x + 8 * y);
            // x % 2 and y give the position inside a cel, so the same four alphas repeat across
            // the strip. For x = 3, y = 1 the factor is 1 + 1 + 2 = 4, so the alpha is 0x40; the
            // strip index is 11 and the expected pixel 0x400B0B0B.
            const std::uint32_t alpha = 0x10u * static_cast<std::uint32_t>(1 + (x % 2) + 2 * y);
            EXPECT_EQ(gridBits[x + 8 * y], (StripPixel(x + 8 * y) & 0x00FFFFFFu) | (alpha << 24));
        }
    }
}

TEST_F(ResourceManagerTest, SoundsTakeFreeIdsWithVolumeAndPan) {
    DisplayApp app(false);
    app.Init();
    // The sound manager is used directly below, so the test stops here if Init did not provide
    // one.
    ASSERT_NE(app.mSoundManager, nullptr);
    ResourceManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("Sounds")) << manager.GetErrorText();
    const int click = manager.GetSoundOrThrow("SOUND_CLICK");
    const int plain = manager.GetSoundOrThrow("SOUND_click");
    // The two ids differ by case alone, yet each record gets a sound id of its own.
    EXPECT_NE(click, plain);
    EXPECT_EQ(app.mSoundManager->GetNumSounds(), 2);
    EXPECT_EQ(app.mSoundManager->GetSoundFileName(click), "sounds/click");
    auto* instance = static_cast<Kit::DSoundInstance*>(app.mSoundManager->GetSoundInstance(click));
    ASSERT_NE(instance, nullptr);
    // The volume and pan of the record end up as the base values of a new instance. The second
    // sound, which sets neither, gets 1.0 and 0.
    EXPECT_DOUBLE_EQ(instance->GetBaseVolume(), 0.5);
    EXPECT_EQ(instance->GetBasePan(), -300);
    instance = static_cast<Kit::DSoundInstance*>(app.mSoundManager->GetSoundInstance(plain));
    ASSERT_NE(instance, nullptr);
    EXPECT_DOUBLE_EQ(instance->GetBaseVolume(), 1.0);
    EXPECT_EQ(instance->GetBasePan(), 0);

    // Releasing gives the ids back (group names ignore case).
    manager.ReleaseGroup("sounds");
    EXPECT_EQ(app.mSoundManager->GetNumSounds(), 0);
    // The record itself stays in the map after the release; -1 marks that it holds no sound id.
    EXPECT_EQ(static_cast<ResourceManager::SoundRes&>(*manager.mSoundMap.at("SOUND_CLICK")).mSoundId, -1);
    EXPECT_FALSE(manager.IsGroupLoaded("Sounds"));

    // With every id taken there is none for the list.
    for (int id = 0; id < Kit::SoundManager::kMaxSounds; ++id)
        ASSERT_TRUE(app.mSoundManager->LoadSoundFile(id, "sounds/click"));
    // The loop above took ids 0 to kMaxSounds - 1 directly from the sound manager, so the group
    // finds none left. A failed load must not mark the group as loaded.
    EXPECT_FALSE(manager.LoadGroup("Sounds"));
    EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
    EXPECT_FALSE(manager.IsGroupLoaded("Sounds"));
}

TEST_F(ResourceManagerTest, FontsFromDescriptorsSystemReferencesAndImages) {
    DisplayApp app(false);
    app.Init();
    ResourceManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("Fonts")) << manager.GetErrorText();

    auto* small = dynamic_cast<Kit::ImageFont*>(manager.GetFontOrThrow("SMALL"));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->mFontData->mInitialized);
    // The list has "bold, shadow": the tags are split at the comma, stripped of the space and
    // turned to upper case.
    EXPECT_EQ(small->mTagVector, (std::vector<std::string>{"BOLD", "SHADOW"}));
    EXPECT_GT(small->StringWidth(L"Hello"), 0);

    // The system font is the sample font whatever face and size the list asks for.
    auto* system = dynamic_cast<Kit::SysFont*>(manager.GetFontOrThrow("SYSTEM"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->mFontData->mSourceFile, "fonts/Windsor8.txt");

    // A reference is a copy of the earlier font, sharing its descriptor, with tags of its own.
    auto* copy = dynamic_cast<Kit::ImageFont*>(manager.GetFontOrThrow("COPY"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, small);
    // Comparing the pointers, not the contents, is what proves that the descriptor is shared.
    EXPECT_EQ(copy->mFontData, small->mFontData);
    // Both fonts were already loaded when the tags of small were checked above, and ITALIC was not
    // among them, so adding a tag to the copy leaves the original alone.
    EXPECT_EQ(copy->mTagVector, (std::vector<std::string>{"BOLD", "SHADOW", "ITALIC"}));

    // A font from a bare image: one layer showing that image, and no characters.
    auto* picture = dynamic_cast<Kit::ImageFont*>(manager.GetFontOrThrow("PICTURE"));
    ASSERT_NE(picture, nullptr);
    const auto& pictureRes = static_cast<ResourceManager::FontRes&>(*manager.mFontMap.at("PICTURE"));
    // For a font made from an image, the record holds the picture as well, and the next checks
    // compare it with the one in the font's layer.
    ASSERT_NE(pictureRes.mImage, nullptr);
    EXPECT_EQ(pictureRes.mImage->GetWidth(), 2);
    ASSERT_EQ(picture->mFontData->mFontLayerList.size(), 1u);
    EXPECT_EQ(picture->mFontData->mFontLayerList.front().mImage.GetImage(), pictureRes.mImage);
    // With no characters defined, text has no width, though the layer has a picture.
    EXPECT_EQ(picture->StringWidth(L"abc"), 0);

    // A copy of the picture font made by a caller outlives the release of the record.
    boost::intrusive_ptr<Kit::Font> kept(picture->Duplicate());
    // kept holds a reference of its own, so the release drops what the record held and leaves the
    // copy standing.
    manager.ReleaseGroup("Fonts");
    EXPECT_EQ(manager.FindFont("SMALL"), nullptr);
    // pictureRes may still be read here because a release empties the record but does not remove
    // it from the map.
    EXPECT_EQ(pictureRes.mImage, nullptr);
    // Reaches the picture through the copy alone. The record has let go of it by now, so the font
    // layer must be what keeps it alive.
    EXPECT_EQ(
        static_cast<Kit::ImageFont&>(*kept).mFontData->mFontLayerList.front().mImage.GetImage()->GetWidth(),
        2);
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
}

TEST_F(ResourceManagerTest, ReleaseGroupKeepsTheRecords) {
    DisplayApp app(false);
    app.Init();
    ResourceManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("Images"));
    ASSERT_TRUE(manager.LoadGroup("Fonts"));
    // Taken while both groups are loaded, as the figure to compare with after the clean-up.
    const std::size_t shared = app.GetSharedImages().Size();

    manager.ReleaseGroup("Images");
    // Groups are released one at a time: the fonts stay loaded and can still be looked up below.
    EXPECT_FALSE(manager.IsGroupLoaded("Images"));
    EXPECT_TRUE(manager.IsGroupLoaded("Fonts"));
    EXPECT_EQ(ThrownText([&] { (void)manager.GetImageOrThrow("IMAGE_PLAIN"); }),
              "Image resource not found: IMAGE_PLAIN");
    EXPECT_NE(manager.GetFontOrThrow("SMALL"), nullptr);
    EXPECT_EQ(manager.mImageMap.size(), 7u);
    // The shared images nobody holds any more go at the next clean-up.
    app.ReleaseUnusedSharedImages();
    // The test asks for a smaller number, not an exact one, because the fonts are still loaded and
    // may hold shared images.
    EXPECT_LT(app.GetSharedImages().Size(), shared);

    // Loaded again from the same records; an empty name releases every group.
    ASSERT_TRUE(manager.LoadGroup("Images")) << manager.GetErrorText();
    // No second read of the list is needed: the records kept their paths and attributes, and
    // loading fills them again.
    EXPECT_NE(manager.GetImageOrThrow("IMAGE_PLAIN").GetImage(), nullptr);
    manager.ReleaseGroup("");
    EXPECT_FALSE(manager.IsGroupLoaded("Images"));
    EXPECT_FALSE(manager.IsGroupLoaded("Fonts"));
    EXPECT_EQ(manager.FindFont("SMALL"), nullptr);
    EXPECT_EQ(ThrownText([&] { (void)manager.GetImageOrThrow("IMAGE_GRID"); }),
              "Image resource not found: IMAGE_GRID");
}

TEST_F(ResourceManagerTest, ProgramResourcesMayBeMissingWhenAllowed) {
    DisplayApp app(false);
    app.Init();
    ResourceManager manager(&app);
    ASSERT_TRUE(manager.ParseResourceFile("resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("Sounds"));
    EXPECT_EQ(ThrownText([&] { (void)manager.GetSoundOrThrow("SOUND_GENERATED"); }),
              "Sound resource not found: SOUND_GENERATED");
    // Set after reading and loading, yet it takes effect at once, so the lookup itself consults
    // the flag.
    manager.mAllowMissingProgramResources = true;
    // With the flag set, a missing program sound gives -1 and a missing program image gives null
    // instead of an exception, so a caller that sets it has to expect both.
    EXPECT_EQ(manager.GetSoundOrThrow("SOUND_GENERATED"), -1);
    EXPECT_EQ(manager.GetImageOrThrow("IMAGE_PROGRAM").GetImage(), nullptr);
    // Only program records: a file that did not load still throws.
    EXPECT_EQ(ThrownText([&] { (void)manager.GetImageOrThrow("IMAGE_PLAIN"); }),
              "Image resource not found: IMAGE_PLAIN");
}

TEST_F(ResourceManagerTest, DuplicateIds) {
    DisplayApp app(false);
    const std::string body = "<Image id=\"A\" path=\"images/plain.png\" rows=\"2\"/>\n"
                             "<Image id=\"A\" path=\"images/strip.png\" cols=\"4\" nopal/>\n"
                             "<Sound id=\"A\" path=\"sounds/click\"/>";
    ResourceManager strict(&app);
    EXPECT_FALSE(ParseGroup(strict, body));
    EXPECT_EQ(strict.GetErrorText(), "Resource already defined. on Line 4 in File 'list.xml'");
    // A flag apart from the text, so a caller can tell this error from other read failures.
    EXPECT_TRUE(strict.mHadAlreadyDefinedError);

    // Allowed: the later definition's path and attributes go into the first record, which
    // stays where it was; ids of different kinds never clash.
    ResourceManager lenient(&app);
    lenient.mAllowAlreadyDefinedResources = true;
    ASSERT_TRUE(ParseGroup(lenient, body)) << lenient.GetErrorText();
    EXPECT_FALSE(lenient.HasFailed());
    ASSERT_EQ(lenient.mImageMap.size(), 1u);
    const auto& a = static_cast<ResourceManager::ImageRes&>(*lenient.mImageMap.at("A"));
    EXPECT_EQ(a.mPath, "images/strip.png");
    EXPECT_EQ(a.mXMLAttributes.count("nopal"), 1u);
    // The first definition had rows="2" and the later one has no rows, so the value goes back to
    // the default 1. The attributes are replaced as a set, not merged.
    EXPECT_EQ(a.mRows, 1);
    EXPECT_EQ(a.mCols, 4);
    EXPECT_FALSE(a.mPalletize);
    // One image and one sound: the repeated image adds no second entry to the group.
    EXPECT_EQ(lenient.mResGroupMap.at("G").size(), 2u);
    EXPECT_EQ(lenient.mSoundMap.size(), 1u);
}

TEST_F(ResourceManagerTest, ReadingErrorsNameTheLineAndFile) {
    DisplayApp app(false);
    const struct {
        const char* name;
        const char* body;
        const char* error;
    } cases[] = {
        {"no path", "<Image id=\"A\"/>", "No path specified. on Line 3 in File 'list.xml'"},
        {"bad animation", "<Image path=\"a.png\" anim=\"backwards\"/>",
         "Invalid animation type. on Line 3 in File 'list.xml'"},
        {"too many frames", "<Image path=\"a.png\" cols=\"100000\" anim=\"loop\"/>",
         "Too many animation frames. on Line 3 in File 'list.xml'"},
        {"system font without size", "<Font path=\"!sys:Arial\"/>",
         "SysFont needs point size on Line 3 in File 'list.xml'"},
        {"system font of size 0", "<Font path=\"!sys:Arial\" size=\"0\"/>",
         "SysFont needs point size on Line 3 in File 'list.xml'"},
        {"system font of negative size", "\n<Font path=\"!sys:Arial\" size=\"-3\"/>",
         "SysFont needs point size on Line 4 in File 'list.xml'"},
        {"unknown element", "<Music path=\"a.ogg\"/>",
         "Invalid Section 'Music' on Line 3 in File 'list.xml'"},
        {"text", "hello", "Element Not Expected 'hello ' on Line 4 in File 'list.xml'"},
        {"nested element", "<Image path=\"a.png\"><Sound path=\"b.wav\"/></Image>",
         "Unexpected element found. on Line 3 in File 'list.xml'"},
        {"reader error", "<Image path=\"a.png\">\n</Resources>",
         "End 'Resources' Doesn't Match Start 'ResourceManifest/Resources/Image' on Line 4 in File "
         "'list.xml'"},
        {"illegal character", "<Image path=\"a.png\"/>\x01",
         "Illegal Character on Line 3 in File 'list.xml'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that neither records nor an error from the case before
        // can affect the result.
        ResourceManager manager(&app);
        EXPECT_FALSE(ParseGroup(manager, c.body));
        EXPECT_EQ(manager.GetErrorText(), c.error);
        // The parser exists just while a list is being read, and must be gone after a failed read
        // too.
        EXPECT_EQ(manager.mXMLParser, nullptr);
    }

    // These texts are whole files, written without the wrapper, because the faults lie in the
    // outer elements. Line numbers therefore count from the start of the text itself.
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } files[] = {
        {"not a manifest", "<Other/>", "Expecting ResourceManifest tag on Line 1 in File 'list.xml'"},
        {"empty", "", "Expecting ResourceManifest tag on Line 1 in File 'list.xml'"},
        {"group without id", "<ResourceManifest>\n<Resources>",
         "No id specified. on Line 2 in File 'list.xml'"},
        {"other section", "<ResourceManifest><Group id=\"x\"/>",
         "Invalid Section 'Group' on Line 1 in File 'list.xml'"},
        {"cut short", "<ResourceManifest>\n<Resources id=\"x\">\n<Image path=\"a.png\"/>",
         "Unexpected End of File on Line 3 in File 'list.xml'"},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        writeFile("list.xml", c.text);
        ResourceManager manager(&app);
        EXPECT_FALSE(manager.ParseResourceFile("list.xml"));
        EXPECT_EQ(manager.GetErrorText(), c.error);
    }
    ResourceManager manager(&app);
    EXPECT_FALSE(manager.ParseResourceFile("missing.xml"));
    // The file was never opened, so the message names it without a line number.
    EXPECT_EQ(manager.GetErrorText(), "Unable to open file in File 'missing.xml'");
    // A later list starts afresh; instructions and comments are skipped.
    writeFile("list.xml",
              "<?xml version=\"1.0\"?>\n<!-- c -->\n<ResourceManifest><!-- c --><Resources id=\"x\">"
              "<?pi?><!-- c --><Image path=\"a.png\"/></Resources></ResourceManifest>");
    // The same manager has just failed on another file. Success with an empty error text shows
    // that a new read clears the earlier failure.
    EXPECT_TRUE(manager.ParseResourceFile("list.xml")) << manager.GetErrorText();
    EXPECT_EQ(manager.GetErrorText(), "");
}

TEST_F(ResourceManagerTest, LoadingErrors) {
    DisplayApp app(false);
    app.Init();
    // These bodies read without error and fail when loaded. The strip is 8 x 2, so it cannot be
    // the alpha image of a 2 x 2 picture, and with 4 columns its cel is 2 x 2, which a 4 x 2 grid
    // mask does not fit. With 0 columns there is no cel at all, and that is reported as a mismatch
    // too. Fonts load in list order, so a reference can name just an earlier one.
    const struct {
        const char* name;
        const char* body;
        const char* error;
    } cases[] = {
        {"missing image", "<Image path=\"images/none.png\"/>", "Failed to load image: images/none.png"},
        {"alpha image of another size", "<Image path=\"images/plain.png\" alphaimage=\"images/strip.png\"/>",
         "AlphaImage size mismatch between images/plain.png and images/strip.png"},
        {"grid of more than one cel",
         "<Image path=\"images/strip.png\" cols=\"4\" alphagrid=\"images/wide_mask.png\"/>",
         "GridAlphaImage size mismatch between images/strip.png and images/wide_mask.png"},
        {"grid without cels",
         "<Image path=\"images/strip.png\" cols=\"0\" alphagrid=\"images/cel_mask.png\"/>",
         "GridAlphaImage size mismatch between images/strip.png and images/cel_mask.png"},
        {"missing sound", "<Sound path=\"sounds/none\"/>", "Failed to load sound: sounds/none"},
        {"missing font image", "<Font path=\"x\" image=\"images/none.png\"/>",
         "Failed to load image: images/none.png"},
        {"unknown reference", "<Font path=\"!ref:NONE\"/>", "Ref font not found: NONE"},
        {"reference to a later font",
         "<Font id=\"B\" path=\"!ref:C\"/><Font id=\"C\" path=\"fonts/Windsor8.txt\"/>",
         "Ref font not found: C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its images afresh, as after the next logic update.
        app.ReleaseUnusedSharedImages();
        ResourceManager manager(&app);
        // Reading has to succeed first; otherwise the error text compared below would not come
        // from loading.
        ASSERT_TRUE(ParseGroup(manager, c.body)) << manager.GetErrorText();
        EXPECT_FALSE(manager.LoadGroup("G"));
        EXPECT_EQ(manager.GetErrorText(), c.error);
        EXPECT_FALSE(manager.IsGroupLoaded("G"));
    }

    // A descriptor that cannot be read fails the group (without the font error box, which is
    // for faults inside a descriptor).
    ResourceManager manager(&app);
    // The order matters: the broken font comes before an image that could be loaded, so the image
    // shows whether loading went on. It has no id, so its record is found under its file name,
    // plain.
    ASSERT_TRUE(ParseGroup(manager, "<Font path=\"fonts/none.txt\"/><Image path=\"images/plain.png\"/>"));
    EXPECT_FALSE(manager.LoadGroup("G"));
    EXPECT_EQ(manager.GetErrorText(), "Failed to load font: fonts/none.txt");
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
    // The load stopped at the first error.
    EXPECT_EQ(static_cast<ResourceManager::ImageRes&>(*manager.mImageMap.at("plain")).mImage.GetImage(),
              nullptr);
}

} // namespace
