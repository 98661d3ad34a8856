// The application as the host of every memory image: the set of live images that screen-mode
// changes and device losses walk, the saturation table of the additive blits, the display's
// pixel format and 3D flag, and the texture pieces the display keeps for each image.

#include "framework/app/kit_app_base.h"

#include "render/display/d3d_interface.h"
#include "render/images/memory_image.h"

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
    if (mDDInterface && mDDInterface->mRGBBits != 0)
        return mDDInterface.get();
    return &mSoftwareFormat;
}

bool KitAppBase::Is3DAccelerated() const {
    return mDDInterface && mDDInterface->Is3D();
}

bool KitAppBase::ReadBackTexture(MemoryImage* image, std::uint32_t* bits) {
    if (!mDDInterface)
        return false;
    std::lock_guard<CriticalSection> lock(mDDInterface->GetLock());
    return mDDInterface->GetD3DInterface()->RecoverBits(image, bits);
}

void KitAppBase::ReleaseImageTexture(MemoryImage* image) {
    if (mDDInterface)
        mDDInterface->Remove3DData(image);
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
    if (GetImageHost() == this)
        SetImageHost(nullptr);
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

} // namespace Kit
