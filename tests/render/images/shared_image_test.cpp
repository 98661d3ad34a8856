// Shared images: references that count their uses of a registry entry, unshared images of a
// reference's own, and the registry that finds entries by name, revives them before clean-up
// and deletes them once nobody uses them, also while other threads copy and drop references.
#include "render/images/shared_image.h"

#include "render/graphics/image.h"
#include "render/images/image_host.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kit::SharedImageRef;
using Kit::SharedImageRegistry;

// An image that counts its own deaths.
class CountedImage final : public Kit::Image {
public:
    explicit CountedImage(std::atomic<int>* deaths) : mDeaths(deaths) {}
    ~CountedImage() override { ++*mDeaths; }
    std::atomic<int>* mDeaths;
};

class SharedImageTest : public ::testing::Test {
protected:
    SharedImageRef Get(const std::string& name, const std::string& variant = "", bool* isNew = nullptr) {
        return mRegistry.Get(name, variant, isNew, mLock, [this](const std::string&) -> Kit::Image* {
            ++mLoads;
            return new CountedImage(&mDeaths);
        });
    }

    Kit::CriticalSection mLock;
    SharedImageRegistry mRegistry;
    // Loads run after the registry's lock, on the requesting thread.
    std::atomic<int> mLoads{0};
    std::atomic<int> mDeaths{0};
};

TEST_F(SharedImageTest, CopiesCountUsesAndTheLastReleaseRaisesTheCleanUpFlag) {
    auto first = std::make_unique<SharedImageRef>(Get("a.png"));
    Kit::SharedImage* entry = first->mEntry;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mRefCount, 1);
    auto second = std::make_unique<SharedImageRef>(*first);
    EXPECT_EQ(entry->mRefCount, 2);
    EXPECT_EQ(second->GetImage(), first->GetImage());

    first.reset();
    EXPECT_EQ(entry->mRefCount, 1);
    EXPECT_FALSE(mRegistry.NeedsCleanup());
    second.reset();
    EXPECT_EQ(entry->mRefCount, 0);
    EXPECT_TRUE(mRegistry.NeedsCleanup());
}

TEST_F(SharedImageTest, AssignmentKeepsCountsRightAlsoOnTheSameEntryAndOnItself) {
    SharedImageRef a = Get("a.png");
    SharedImageRef b = Get("b.png");
    Kit::SharedImage* entryA = a.mEntry;
    Kit::SharedImage* entryB = b.mEntry;

    const Kit::SharedImageRef& same = a;
    a = same; // self-assignment keeps the use
    EXPECT_EQ(entryA->mRefCount, 1);
    a = entryA; // re-assigning the held entry never passes through 0
    EXPECT_EQ(entryA->mRefCount, 1);
    EXPECT_FALSE(mRegistry.NeedsCleanup());

    a = b;
    EXPECT_EQ(entryA->mRefCount, 0);
    EXPECT_EQ(entryB->mRefCount, 2);
    EXPECT_TRUE(mRegistry.NeedsCleanup());
    a.Release();
    a.Release(); // a second release of an empty reference changes nothing
    EXPECT_EQ(entryB->mRefCount, 1);
    EXPECT_EQ(a.GetImage(), nullptr);
}

TEST_F(SharedImageTest, UnsharedImagesTakePrecedenceAndOnlyTheOwnerDeletesThem) {
    std::atomic<int> deaths{0};
    auto owner = std::make_unique<SharedImageRef>(Get("a.png"));
    auto* own = new CountedImage(&deaths);
    owner->mUnshared = own;
    owner->mDeleteUnshared = true;
    EXPECT_EQ(owner->GetImage(), own);
    EXPECT_EQ(static_cast<Kit::Image*>(*owner), own);
    EXPECT_NE(owner->GetSharedImage(), own);
    EXPECT_NE(owner->GetSharedImage(), nullptr);

    {
        SharedImageRef copy(*owner);
        EXPECT_EQ(copy.GetImage(), own);
        EXPECT_FALSE(copy.mDeleteUnshared);
    }
    EXPECT_EQ(deaths, 0);
    owner->Release();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(owner->mUnshared, nullptr);
    EXPECT_TRUE(owner->mDeleteUnshared); // release leaves the ownership flag as it was

    // Only an unshared image: the shared image is null.
    SharedImageRef alone;
    CountedImage image(&deaths);
    alone.mUnshared = &image;
    EXPECT_EQ(alone.GetSharedImage(), nullptr);
    EXPECT_EQ(alone.GetImage(), &image);
}

TEST_F(SharedImageTest, NamesFoldLetterCaseAndEachVariantIsAnEntry) {
    bool isNew = false;
    SharedImageRef a = Get("images/Button.png", "hi", &isNew);
    EXPECT_TRUE(isNew);
    SharedImageRef b = Get("IMAGES/button.PNG", "HI", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(a.mEntry, b.mEntry);
    EXPECT_EQ(a.mEntry->mRefCount, 2);
    SharedImageRef c = Get("images/button.png", "lo", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(c.mEntry, a.mEntry);
    EXPECT_EQ(mLoads, 2);
}

TEST_F(SharedImageTest, AnUnusedEntryLivesUntilCleanUpAndCanBeRevivedBefore) {
    Kit::Image* image = nullptr;
    {
        SharedImageRef ref = Get("a.png");
        image = ref.GetImage();
    }
    EXPECT_EQ(mDeaths, 0);
    bool isNew = true;
    {
        SharedImageRef revived = Get("A.PNG", "", &isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(revived.GetImage(), image);
        mRegistry.ReleaseUnused(mLock); // in use again: kept
        EXPECT_EQ(mDeaths, 0);
        EXPECT_EQ(mRegistry.Size(), 1u);
    }
    SharedImageRef kept = Get("b.png");
    mRegistry.ReleaseUnused(mLock);
    EXPECT_EQ(mDeaths, 1);
    EXPECT_EQ(mRegistry.Size(), 1u);
    EXPECT_EQ(mRegistry.Find("a.png", ""), nullptr);
    EXPECT_FALSE(mRegistry.NeedsCleanup());

    Get("a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(mLoads, 3);
}

TEST_F(SharedImageTest, AFailedLoadGivesAnEntryWithoutImage) {
    SharedImageRef ref =
        mRegistry.Get("missing.png", "", nullptr, mLock, [](const std::string&) { return nullptr; });
    ASSERT_NE(ref.mEntry, nullptr);
    EXPECT_EQ(ref.GetImage(), nullptr);
}

// Threads copy, assign and drop references to a few names while the main thread cleans up.
// Under ThreadSanitizer this checks the counts and the flag; under AddressSanitizer that no
// clean-up deletes an image still in use (every holder reads its image).
// An owner going away hands the entries still in use to an heir; an entry whose key the heir
// has already lives on beside the heir's map. Every release after that lands in the heir.
TEST_F(SharedImageTest, HandOverKeepsUsedEntriesAliveInTheHeir) {
    Kit::CriticalSection heirLock;
    SharedImageRegistry heir;
    SharedImageRef heirOwn =
        heir.Get("b.png", "", nullptr, heirLock,
                 [this](const std::string&) -> Kit::Image* { return new CountedImage(&mDeaths); });
    SharedImageRef a = Get("a.png");
    auto b = std::make_unique<SharedImageRef>(Get("B.PNG")); // the heir's key too
    SharedImageRef unused = Get("c.png");
    unused.Release();
    Kit::Image* const imageA = a.GetImage();
    Kit::SharedImage* const entryB = b->mEntry;

    std::vector<SharedImageRegistry::HandedOver> moved;
    {
        std::lock_guard<Kit::CriticalSection> lock(mLock);
        moved = mRegistry.HandOverUsed(heir, heirLock);
    }
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].fileName, "A.PNG");
    EXPECT_EQ(moved[0].count, 1);
    EXPECT_EQ(moved[1].fileName, "B.PNG");
    EXPECT_EQ(mDeaths, 1); // the unused one
    EXPECT_EQ(mRegistry.Size(), 0u);
    EXPECT_EQ(heir.Size(), 2u); // its own b.png, and a.png
    EXPECT_EQ(heir.Find("a.png", ""), a.mEntry);
    EXPECT_EQ(heir.Find("b.png", ""), heirOwn.mEntry);
    EXPECT_EQ(a.GetImage(), imageA);

    // The adopted b.png: counted, released, cleaned up by the heir.
    SharedImageRef copy = *b;
    EXPECT_EQ(entryB->mRefCount, 2);
    b.reset();
    copy.Release();
    EXPECT_TRUE(heir.NeedsCleanup());
    heir.ReleaseUnused(heirLock);
    EXPECT_EQ(mDeaths, 2);
    a.Release();
    heirOwn.Release();
    heir.ReleaseUnused(heirLock);
    EXPECT_EQ(mDeaths, 4);
    EXPECT_EQ(heir.Size(), 0u);
}

TEST_F(SharedImageTest, ConcurrentUseReleaseAndCleanUpNeverFreeAnImageInUse) {
    const std::string names[3] = {"a.png", "b.png", "c.png"};
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                SharedImageRef ref = Get(names[(i + t) % 3]);
                SharedImageRef copy(ref);
                SharedImageRef other;
                other = copy;
                ref.Release();
                if (Kit::Image* image = other.GetImage())
                    seen.fetch_add(image->GetWidth() == 0 ? 1 : 0, std::memory_order_relaxed);
            }
        });
    }
    std::thread cleaner([&] {
        while (!stop.load())
            mRegistry.ReleaseUnused(mLock);
    });
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    cleaner.join();

    mRegistry.ReleaseUnused(mLock);
    EXPECT_EQ(mRegistry.Size(), 0u);
    EXPECT_EQ(mLoads.load(), mDeaths.load());
    EXPECT_GT(seen.load(), 0);
}

// Without an application, the built-in host shares memory images loaded from files.
TEST(BuiltInHostSharedImages, LoadsFilesOnceAndMakesEmptyImagesForBangNames) {
    ImageLib::Image picture;
    picture.mWidth = 2;
    picture.mHeight = 1;
    picture.mBits = {0xFF102030u, 0x80405060u};
    ASSERT_TRUE(ImageLib::WritePNGImage("shared_host.png", picture));

    bool isNew = false;
    SharedImageRef ref = Kit::GetImageHost()->GetSharedImage("shared_host.png", "", &isNew);
    EXPECT_TRUE(isNew);
    auto* image = dynamic_cast<Kit::MemoryImage*>(ref.GetImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetBits()[1], 0x80405060u);
    EXPECT_EQ(image->mFilePath, "shared_host.png");
    SharedImageRef again = Kit::GetImageHost()->GetSharedImage("SHARED_HOST.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.GetImage(), image);

    SharedImageRef bang = Kit::GetImageHost()->GetSharedImage("!scratch", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(bang.GetImage(), nullptr);
    EXPECT_EQ(bang.GetImage()->GetWidth(), 0);

    SharedImageRef missing = Kit::GetImageHost()->GetSharedImage("no_such_file.png", "");
    EXPECT_EQ(missing.GetImage(), nullptr);
}

// A loaded picture's pixels are the decoded ones, taken over without a copy, with the memory
// image's guard word right after them; loading again into the same image replaces them.
TEST(LoadImageFile, TheImageHoldsExactlyTheDecodedPixelsAndItsGuardWord) {
    struct Case {
        const char* file;
        int width;
        int height;
    };
    const Case cases[] = {{"load_a.png", 7, 5}, {"load_b.jpg", 16, 9}, {"load_c.png", 1, 1}};
    Kit::MemoryImage image(Kit::GetImageHost());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImageLib::Image picture(c.width, c.height);
        for (int i = 0; i < c.width * c.height; ++i)
            picture.mBits[static_cast<std::size_t>(i)] =
                0xFF000000u | static_cast<std::uint32_t>(i * 0x0A0B0C);
        const std::string name = c.file;
        ASSERT_TRUE(name.ends_with(".png") ? ImageLib::WritePNGImage(name, picture)
                                           : ImageLib::WriteJPEGImage(name, picture));
        const std::unique_ptr<ImageLib::Image> decoded = ImageLib::GetImage(name, true);
        ASSERT_NE(decoded, nullptr);
        ASSERT_TRUE(Kit::LoadImageFile(image, name, true));
        ASSERT_EQ(image.GetWidth(), c.width);
        ASSERT_EQ(image.GetHeight(), c.height);
        const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
        ASSERT_NE(image.mBits, nullptr);
        EXPECT_TRUE(std::equal(decoded->mBits.begin(), decoded->mBits.end(), image.mBits.get()));
        EXPECT_EQ(image.mBits[count], Kit::MemoryImage::kGuardWord);
    }
}

} // namespace
