// The application as the host of every memory image: the set of live images that screen-mode
// changes and device losses walk, the saturation table of the additive blits, the display's
// pixel format and 3D flag, and the texture pieces the display keeps for each image. Also the
// images loaded by path: copies, shared images by name and counted images by path.

#include "framework/app/kit_app_base.h"

#include "base/logger.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace Kit {

CriticalSection& KitAppBase::ImageLock() {
    // The display exists from the first InitDisplay on, before any loading thread starts.
    return mDDInterface ? mDDInterface->GetLock() : mImageLock;
}

void KitAppBase::AddMemoryImage(MemoryImage* image) {
    std::lock_guard<CriticalSection> lock(ImageLock());
    mMemoryImages.insert(image);
}

void KitAppBase::RemoveMemoryImage(MemoryImage* image) {
    std::lock_guard<CriticalSection> lock(ImageLock());
    mMemoryImages.erase(image);
    ReleaseImageTexture(image);
}

const NativeDisplay* KitAppBase::GetNativeDisplay() const {
    // Native data made before the display read its format is dropped at display
    // initialisation (DropImageNativeData), so the stand-in format never reaches the screen.
    if (mDDInterface && mDDInterface->mRGBBits != 0) return mDDInterface.get();
    return &mSoftwareFormat;
}

bool KitAppBase::Is3DAccelerated() const {
    return mDDInterface && mDDInterface->Is3D();
}

bool KitAppBase::ReadBackTexture(MemoryImage* image, std::uint32_t* bits) {
    if (!mDDInterface) return false;
    std::lock_guard<CriticalSection> lock(mDDInterface->GetLock());
    return mDDInterface->GetD3DInterface()->RecoverBits(image, bits);
}

void KitAppBase::ReleaseImageTexture(MemoryImage* image) {
    if (mDDInterface) mDDInterface->Remove3DData(image);
}

// The three walks hold the lock throughout, so that an image the loading thread destroys
// meanwhile is never visited after its death.
void KitAppBase::RebuildAllImages() {
    std::lock_guard<CriticalSection> lock(ImageLock());
    for (MemoryImage* image : mMemoryImages)
        image->ReInit();
}

void KitAppBase::DropImageNativeData() {
    std::lock_guard<CriticalSection> lock(ImageLock());
    for (MemoryImage* image : mMemoryImages)
        image->DeleteNativeData();
}

void KitAppBase::DropImageExtraBuffers() {
    std::lock_guard<CriticalSection> lock(ImageLock());
    for (MemoryImage* image : mMemoryImages)
        image->DeleteExtraBuffers();
}

void KitAppBase::ReleaseImageHost() {
    if (GetImageHost() == this) SetImageHost(nullptr);
    std::set<MemoryImage*> survivors;
    {
        std::lock_guard<CriticalSection> lock(ImageLock());
        survivors.swap(mMemoryImages);
    }
    // Their texture pieces went with the display; from now on they unregister elsewhere.
    ImageHost* next = GetImageHost();
    for (MemoryImage* image : survivors) {
        image->mApp = next;
        next->AddMemoryImage(image);
    }
}

// --- images by path -----------------------------------------------------------------------------

DDImage* KitAppBase::GetImage(const std::string& path, bool commitBits) {
    if (path.empty()) return nullptr;
    if (!mDDInterface) {
        GetGameLogger()->Log("KitFramework", Logger::Debug, "failed to load image \"%s\"", path.c_str());
        return nullptr;
    }
    auto image = std::make_unique<DDImage>(mDDInterface.get());
    if (!LoadImageFile(*image, path, commitBits)) return nullptr;
    return image.release();
}

DDImage* KitAppBase::CopyImageRect(Image* image, const Rect& rect) {
    if (!mDDInterface || image == nullptr) return nullptr;
    auto copy = std::make_unique<DDImage>(mDDInterface.get());
    copy->Create(rect.mWidth, rect.mHeight);
    {
        Graphics g(copy.get());
        g.DrawImage(image, -rect.mX, -rect.mY);
    }
    copy->CopyCelLayout(image);
    return copy.release();
}

DDImage* KitAppBase::CopyImage(Image* image) {
    if (image == nullptr) return nullptr;
    return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

SharedImageRef KitAppBase::GetSharedImage(const std::string& fileName, const std::string& variant,
                                          bool* isNew) {
    return mSharedImages.Get(fileName, variant, isNew, ImageLock(),
                             [this](const std::string& name) -> Image* {
                                 if (!name.starts_with('!')) return GetImage(name, false);
                                 return mDDInterface ? new DDImage(mDDInterface.get()) : nullptr;
                             });
}

void KitAppBase::ReleaseUnusedSharedImages() {
    mSharedImages.ReleaseUnused(ImageLock());
}

boost::intrusive_ptr<Image> KitAppBase::GetSharedImageByName(const std::string& path) {
    const std::string key = path.starts_with("./") ? path.substr(2) : path;
    std::lock_guard<CriticalSection> lock(mImageNameLock);
    const auto it = mImageNameMap.find(key);
    // An image whose count fell to 0 is being deleted by its last holder on another thread
    // (its destructor waits for this lock to drop the entry): it counts as absent and is
    // loaded afresh.
    if (it != mImageNameMap.end() && intrusive_ptr_add_ref_if_alive(it->second))
        return boost::intrusive_ptr<Image>(it->second, false);
    DDImage* image = GetImage(key, true);
    if (image == nullptr) return nullptr;
    image->mRegistered = true;
    mImageNameMap[key] = image;
    return boost::intrusive_ptr<Image>(image);
}

void KitAppBase::ForgetSharedImage(Image* image) {
    if (!image->mRegistered || image->mFilePath.empty()) return;
    std::lock_guard<CriticalSection> lock(mImageNameLock);
    // The path may name a newer image already (loaded while this one was dying).
    const auto it = mImageNameMap.find(image->mFilePath);
    if (it != mImageNameMap.end() && it->second == image) mImageNameMap.erase(it);
}

std::size_t KitAppBase::GetImageNameMapSize() {
    std::lock_guard<CriticalSection> lock(mImageNameLock);
    return mImageNameMap.size();
}

void KitAppBase::DeleteSharedImages() {
    // Shared images nobody uses go now; those that references outliving the application still
    // use move, image and all, to the built-in host, so that their holders release them safely
    // later (their display images have stopped calling the display by then).
    std::vector<SharedImageRegistry::HandedOver> kept;
    {
        std::lock_guard<CriticalSection> lock(ImageLock());
        kept = HandSharedImagesToBuiltInHost(mSharedImages);
    }
    for (const SharedImageRegistry::HandedOver& entry : kept) {
        char count[32];
        std::snprintf(count, sizeof count, " (%d)", static_cast<int>(entry.count));
        LogToFile("Referenced shared image " + entry.fileName +
                  (entry.variant.empty() ? "" : " " + entry.variant) + count);
    }

    // Images by path still registered are still held: they are reported and left to their
    // holders, whose last release deletes them (their path is no longer looked up: the map
    // is empty, and a later application's map never holds them).
    std::vector<std::pair<std::string, int>> referenced;
    {
        std::lock_guard<CriticalSection> lock(mImageNameLock);
        for (const auto& [path, image] : mImageNameMap)
            referenced.emplace_back(path, static_cast<int>(image->use_count()));
        mImageNameMap.clear();
    }
    for (const auto& [path, uses] : referenced) {
        char line[64];
        std::snprintf(line, sizeof line, " (%d)", uses);
        LogToFile("Referenced image " + path + line);
    }
}

void ForgetRegisteredImage(Image* image) {
    if (KitAppBase* app = gAppBase) app->ForgetSharedImage(image);
}

} // namespace Kit
