/*
 * Loads image files into memory images and shares loaded images, keyed by file name and variant,
 * through counted references. The registry's Get finds or creates an entry and returns a reference
 * to it; references then add and drop uses through UseEntry, without the lock. Dropping the last
 * use deletes nothing: it raises the registry's clean flag, and the next ReleaseUnused deletes the
 * entries whose count is 0. References hold plain pointers to entries, so an entry must keep its
 * address while in use, even when HandOverUsed moves it to another registry.
 */
#include "render/images/shared_image.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "render/graphics/image.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <mutex>

namespace Kit {

bool LoadImageFile(MemoryImage& image, const std::string& path, bool commitBits) {
    std::unique_ptr<ImageLib::Image> loaded = ImageLib::GetImage(path, true);
    if (!loaded) {
        GetGameLogger()->Log("KitFramework", Logger::Debug, "failed to load image \"%s\"", path.c_str());
        return false;
    }
    image.mFilePath = path;
    // The decoded pixels become the image's own: no second copy.
    const std::size_t count = static_cast<std::size_t>(std::max(0, loaded->mWidth)) *
                              static_cast<std::size_t>(std::max(0, loaded->mHeight));
    // The buffer is adopted only if it holds exactly width × height pixels, for example 2048 for
    // 64 × 32. An empty or differently sized one goes through SetBits instead.
    if (loaded->mBits.size() == count && count > 0)
        image.AdoptBits(loaded->mBits.Release(), loaded->mWidth, loaded->mHeight, commitBits);
    else
        image.SetBits(loaded->GetBits(), loaded->mWidth, loaded->mHeight, commitBits);
    return true;
}

// --- references ----------------------------------------------------------------------------------

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mEntry(other.mEntry), mUnshared(other.mUnshared) {
    // Relaxed order is enough for adding a use: the other reference already holds one, so the
    // count cannot be 0 here.
    if (mEntry) mEntry->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other) {
    if (this == &other) return *this;
    // Releasing first could drop the other's entry to 0 when both use it; UseEntry adds first.
    SharedImage* const entry = other.mEntry;
    if (mDeleteUnshared && mUnshared) delete mUnshared;
    mUnshared = nullptr;
    UseEntry(entry);
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* entry) {
    assert(entry != nullptr);
    if (mDeleteUnshared && mUnshared) delete mUnshared;
    mUnshared = nullptr;
    UseEntry(entry);
    return *this;
}

// The new use is added before the old one is dropped. Assigning the entry already held therefore
// takes its count from 1 to 2 and back to 1, never through 0. A null entry just drops the current
// use.
void SharedImageRef::UseEntry(SharedImage* entry) {
    if (entry) entry->mRefCount.fetch_add(1, std::memory_order_relaxed);
    SharedImage* const previous = mEntry;
    mEntry = entry;
    if (!previous) return;
    // Read before the use goes: once the count is 0 a clean-up on another thread may delete
    // the entry (the flag itself belongs to the registry, which outlives it).
    std::atomic<bool>* const cleanFlag = previous->mCleanFlag.load(std::memory_order_acquire);
    // fetch_sub returns the count before the subtraction, so 1 means this was the last use.
    if (previous->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && cleanFlag)
        cleanFlag->store(true, std::memory_order_release);
}

void SharedImageRef::Release() {
    if (mDeleteUnshared && mUnshared) delete mUnshared;
    mUnshared = nullptr;
    UseEntry(nullptr);
}

Image* SharedImageRef::GetImage() const {
    if (mUnshared) return mUnshared;
    return GetSharedImage();
}

// Null also when there is an entry whose image has not been stored yet or whose loader returned
// null. The acquire pairs with the release store in Get, so a thread that sees the pointer also
// sees the loaded image.
Image* SharedImageRef::GetSharedImage() const {
    return mEntry ? mEntry->mImage.load(std::memory_order_acquire) : nullptr;
}

// --- the registry ----------------------------------------------------------------------------------

SharedImageRegistry::Key SharedImageRegistry::MakeKey(const std::string& fileName,
                                                      const std::string& variant) {
    // Upper-casing makes the lookup ignore case: "a.png" and "A.PNG" share one entry.
    return {StringToUpper(fileName), StringToUpper(variant)};
}

// Only the call that creates the entry runs the loader, with the name as given and not the
// upper-cased key. A null result is kept, so later calls do not retry while the entry exists.
SharedImageRef SharedImageRegistry::Get(const std::string& fileName, const std::string& variant, bool* isNew,
                                        CriticalSection& lock, const Loader& load) {
    SharedImageRef ref;
    bool created = false;
    {
        std::lock_guard<CriticalSection> guard(lock);
        const auto [it, inserted] = mSharedImages.try_emplace(MakeKey(fileName, variant));
        created = inserted;
        if (inserted) it->second.mCleanFlag.store(&mCleanSharedImages, std::memory_order_release);
        // The use is added under the lock, so a clean-up cannot take a revived entry away.
        ref = &it->second;
    }
    if (isNew) *isNew = created;
    // Loading happens outside the lock, so other lookups need not wait for it. The use held by ref
    // keeps a clean-up from erasing the entry meanwhile, but another caller may get the entry
    // while its image is still null.
    if (created && load) ref.mEntry->mImage.store(load(fileName), std::memory_order_release);
    return ref;
}

// The lock must be the one passed to Get; otherwise an entry found at 0 could gain a use just
// before it is erased.
void SharedImageRegistry::ReleaseUnused(CriticalSection& lock) {
    std::lock_guard<CriticalSection> guard(lock);
    // Cleared before the walk: a last use released during the walk raises it again for the
    // next clean-up instead of being lost.
    if (!mCleanSharedImages.exchange(false, std::memory_order_acq_rel)) return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load(std::memory_order_acquire) == 0) {
            delete it->second.mImage.exchange(nullptr, std::memory_order_acq_rel);
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
    ReleaseUnusedAdopted();
}

void SharedImageRegistry::ReleaseUnusedAdopted() {
    for (auto it = mAdopted.begin(); it != mAdopted.end();) {
        if (it->mapped().mRefCount.load(std::memory_order_acquire) == 0) {
            delete it->mapped().mImage.exchange(nullptr, std::memory_order_acq_rel);
            it = mAdopted.erase(it);
        } else {
            ++it;
        }
    }
}

// Deletes entries whatever their counts and takes no lock, so references must have been released
// before: even a later Release would touch a freed entry.
void SharedImageRegistry::DeleteAll() {
    for (auto& [key, entry] : mSharedImages)
        delete entry.mImage.exchange(nullptr, std::memory_order_acq_rel);
    mSharedImages.clear();
    for (Map::node_type& node : mAdopted)
        delete node.mapped().mImage.exchange(nullptr, std::memory_order_acq_rel);
    mAdopted.clear();
    mCleanSharedImages.store(false, std::memory_order_release);
}

// Unused entries are deleted and used ones move to the heir. Only the heir's lock is taken, so the
// caller must keep other threads from looking up entries in this registry.
std::vector<SharedImageRegistry::HandedOver> SharedImageRegistry::HandOverUsed(SharedImageRegistry& heir,
                                                                               CriticalSection& heirLock) {
    std::vector<HandedOver> moved;
    std::lock_guard<CriticalSection> guard(heirLock);
    const auto handOver = [&](Map::node_type node) {
        SharedImage& entry = node.mapped();
        // A release from now on raises the heir's flag; one that read this registry's flag
        // just before still finds it alive (the owner goes after this returns).
        entry.mCleanFlag.store(&heir.mCleanSharedImages, std::memory_order_release);
        moved.push_back(
            {node.key().first, node.key().second, entry.mRefCount.load(std::memory_order_acquire)});
        auto result = heir.mSharedImages.insert(std::move(node));
        // When the heir already has the key, insert hands the node back. It is kept in mAdopted,
        // where lookups do not find it but existing references stay valid until their last use
        // goes.
        if (!result.inserted) heir.mAdopted.push_back(std::move(result.node));
    };
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load(std::memory_order_acquire) == 0) {
            delete it->second.mImage.exchange(nullptr, std::memory_order_acq_rel);
            it = mSharedImages.erase(it);
        } else {
            // The iterator steps on before extract takes its node out of the map. Moving the node
            // leaves the entry at its address.
            handOver(mSharedImages.extract(it++));
        }
    }
    for (Map::node_type& node : mAdopted) {
        if (node.mapped().mRefCount.load(std::memory_order_acquire) == 0)
            delete node.mapped().mImage.exchange(nullptr, std::memory_order_acq_rel);
        else
            handOver(std::move(node));
    }
    mAdopted.clear();
    mCleanSharedImages.store(false, std::memory_order_release);
    return moved;
}

// Adds no use and takes no lock, so the pointer is good only while something else keeps the entry
// from being cleaned up.
SharedImage* SharedImageRegistry::Find(const std::string& fileName, const std::string& variant) {
    const auto it = mSharedImages.find(MakeKey(fileName, variant));
    return it == mSharedImages.end() ? nullptr : &it->second;
}

} // namespace Kit
