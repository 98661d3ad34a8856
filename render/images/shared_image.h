#pragma once

// Images that several owners load by the same name are loaded once and shared. A registry
// (the application's, or the built-in image host's) keeps one Kit::SharedImage entry per
// (file name, variant); holders refer to an entry through a Kit::SharedImageRef, which counts
// its use of the entry. When the last use goes the entry is not freed at once: the registry's
// clean-up flag is raised, and the next clean-up deletes every entry nobody uses, image and
// all. A request for the same name before then finds the entry again and revives it.
//
// Threads: references are copied and released on whatever thread holds them (the loading
// thread loads fonts and images while the main thread draws), so the use count and the
// clean-up flag are atomic; the registry's map is only changed under the lock its owner passes
// in (the display's lock for the application).

#include "base/critical_section.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class Image;
class MemoryImage;

// Loads the image file at path (through the pak layer, with its alpha companion) into the
// image, which takes the path; false, with one "failed to load image" row in the HTML log,
// when the file cannot be read (the image is then left as it was).
bool LoadImageFile(MemoryImage& image, const std::string& path, bool commitBits);

// One entry of a shared-image registry. Made and deleted by the registry only.
class SharedImage {
public:
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // The loaded image, owned by the entry and deleted by the registry's clean-up. Stored once
    // by the thread that made the entry, after the registry's lock (loading is slow); other
    // threads may already hold the entry and read null until then.
    std::atomic<Image*> mImage{nullptr};
    // The references that use the entry now.
    std::atomic<std::int32_t> mRefCount{0};
    // The owning registry's clean-up flag, raised when the count falls to 0. Changes when the
    // entry moves to another registry (SharedImageRegistry::HandOverUsed).
    std::atomic<std::atomic<bool>*> mCleanFlag{nullptr};
};

// A counted use of a registry entry, or an image of the reference's own (an unshared image,
// optionally owned), which takes precedence over the entry's. Every reference whose mEntry is
// set counts once in that entry's mRefCount.
class SharedImageRef {
public:
    SharedImageRef() = default;
    // Uses the same entry (one more use) and the other's unshared image, without owning it.
    SharedImageRef(const SharedImageRef& other);
    // Uses the other's entry; the other's unshared image and ownership are not taken over,
    // and this reference's own unshared image is released.
    SharedImageRef& operator=(const SharedImageRef& other);
    // Uses the entry (never null: the registry passes its own entry).
    SharedImageRef& operator=(SharedImage* entry);
    ~SharedImageRef() { Release(); }

    // Deletes an owned unshared image and clears it (mDeleteUnshared stays as it was), then
    // gives up the entry's use, raising the registry's clean-up flag on the last one.
    void Release();

    // The unshared image when set, else the entry's image, else null.
    [[nodiscard]] Image* GetImage() const;
    operator Image*() const { return GetImage(); }
    // The entry's image only (null without an entry); the unshared image is ignored.
    [[nodiscard]] Image* GetSharedImage() const;

    SharedImage* mEntry = nullptr;
    Image* mUnshared = nullptr;
    bool mDeleteUnshared = false;

private:
    // Adds a use of entry, gives up the current one, then holds entry; in this order, so that
    // re-assigning the entry already held never lets its count touch 0.
    void UseEntry(SharedImage* entry);
};

// The shared images of one owner, by (upper-case file name, upper-case variant).
class SharedImageRegistry {
public:
    // Makes the image of a new entry (null when it cannot be loaded).
    using Loader = std::function<Image*(const std::string& fileName)>;

    SharedImageRegistry() = default;
    SharedImageRegistry(const SharedImageRegistry&) = delete;
    SharedImageRegistry& operator=(const SharedImageRegistry&) = delete;
    // Deletes every entry and its image, used or not.
    ~SharedImageRegistry() { DeleteAll(); }

    // Finds or makes the entry of (fileName, variant), letter case ignored, under lock and
    // gives the result a use of it. A new entry gets its image from load, after the lock; isNew
    // (may be null) tells whether the entry was made by this call.
    [[nodiscard]] SharedImageRef Get(const std::string& fileName, const std::string& variant, bool* isNew,
                                     CriticalSection& lock, const Loader& load);
    // Under lock, when some entry's last use went since the previous clean-up: deletes every
    // entry whose count is 0, with its image.
    void ReleaseUnused(CriticalSection& lock);
    // Deletes every entry and its image (the owner is going away; no reference may be used
    // after this).
    void DeleteAll();

    // An entry given to another registry, for the owner's log.
    struct HandedOver {
        std::string fileName; // upper case, as the key
        std::string variant;
        std::int32_t count;
    };
    // The owner is going while references to some entries live on: under the owner's lock,
    // deletes every unused entry with its image and moves every used one, image included, to
    // heir (under heirLock), where its references release it later as they would have here.
    // Entries keep their addresses. An entry whose key heir holds already is kept beside heir's
    // map, reachable only through its references. Returns the entries moved.
    std::vector<HandedOver> HandOverUsed(SharedImageRegistry& heir, CriticalSection& heirLock);

    [[nodiscard]] bool NeedsCleanup() const { return mCleanSharedImages.load(std::memory_order_acquire); }
    // The entry of the key, or null; for inspection (take the owner's lock).
    [[nodiscard]] SharedImage* Find(const std::string& fileName, const std::string& variant);
    [[nodiscard]] std::size_t Size() const { return mSharedImages.size(); }

private:
    using Key = std::pair<std::string, std::string>;
    [[nodiscard]] static Key MakeKey(const std::string& fileName, const std::string& variant);

    using Map = std::map<Key, SharedImage>;
    // Deletes the images of the adopted entries nobody uses any more and those entries.
    void ReleaseUnusedAdopted();

    Map mSharedImages;
    // Entries handed over by another registry under a key this one had already.
    std::vector<Map::node_type> mAdopted;
    std::atomic<bool> mCleanSharedImages{false};
};

} // namespace Kit
