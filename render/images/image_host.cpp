/*
 * Supplies the image host in force: the one installed by the application, or a built-in fallback
 * created on first use. Image code asks GetImageHost each time and gets a usable object in either
 * case. The fallback keeps its own registry of shared images, which also serves hosts that don't
 * override GetSharedImage and takes over entries from a host that is going away.
 */
#include "render/images/image_host.h"

#include "render/graphics/native_display.h"
#include "render/images/memory_image.h"

#include <atomic>
#include <memory>

namespace Kit {

namespace {

class DefaultImageHost final : public ImageHost {
public:
    DefaultImageHost() {
        FillSaturationTable(mSaturation);
        SetArgb8888Format(mDisplay);
    }
    // The shared images go first, while this host still answers their unregistering.
    ~DefaultImageHost() override { mSharedImages.DeleteAll(); }
    void AddMemoryImage(MemoryImage*) override {}
    void RemoveMemoryImage(MemoryImage*) override {}
    const std::uint8_t* GetSaturationTable() const override { return mSaturation; }
    const NativeDisplay* GetNativeDisplay() const override { return &mDisplay; }
    bool Is3DAccelerated() const override { return false; }
    bool ReadBackTexture(MemoryImage*, std::uint32_t*) override { return false; }
    void ReleaseImageTexture(MemoryImage*) override {}
    SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                  bool* isNew) override {
        // The callback makes the image for an entry. A name starting with '!' skips LoadImageFile
        // through the short circuit; on a failed load the unique_ptr destroys the image and null
        // is returned.
        return mSharedImages.Get(fileName, variant, isNew, mLock, [this](const std::string& name) -> Image* {
            auto image = std::make_unique<MemoryImage>(this);
            if (!name.starts_with('!') && !LoadImageFile(*image, name, false)) return nullptr;
            return image.release();
        });
    }

    std::vector<SharedImageRegistry::HandedOver> Adopt(SharedImageRegistry& registry) {
        return registry.HandOverUsed(mSharedImages, mLock);
    }

private:
    CriticalSection mLock;
    SharedImageRegistry mSharedImages;
    std::uint8_t mSaturation[512];
    NativeDisplay mDisplay;
};

DefaultImageHost& TheDefaultHost() {
    static DefaultImageHost host;
    return host;
}

// Not owned; null selects the built-in host. The release store paired with the acquire load lets a
// thread that sees the pointer also see the host's construction finished.
std::atomic<ImageHost*> gImageHost{nullptr};

} // namespace

// DefaultImageHost overrides this method, so the forwarding ends there and doesn't recurse.
SharedImageRef ImageHost::GetSharedImage(const std::string& fileName, const std::string& variant,
                                         bool* isNew) {
    return TheDefaultHost().GetSharedImage(fileName, variant, isNew);
}

std::vector<SharedImageRegistry::HandedOver> HandSharedImagesToBuiltInHost(SharedImageRegistry& registry) {
    return TheDefaultHost().Adopt(registry);
}

ImageHost* GetImageHost() {
    ImageHost* host = gImageHost.load(std::memory_order_acquire);
    return host != nullptr ? host : &TheDefaultHost();
}

void SetImageHost(ImageHost* host) {
    gImageHost.store(host, std::memory_order_release);
}

// Looking up a sum of two channel bytes clamps it without a branch: 200 + 100 gives table[300] =
// 255. The largest sum, 510, still lies inside the table.
void FillSaturationTable(std::uint8_t* table) {
    for (int i = 0; i < 512; ++i)
        table[i] = static_cast<std::uint8_t>(i < 256 ? i : 255);
}

void SetArgb8888Format(NativeDisplay& display) {
    display.mRGBBits = 32;
    display.mRedMask = 0xFF0000;
    display.mGreenMask = 0xFF00;
    display.mBlueMask = 0xFF;
    display.mRedBits = display.mGreenBits = display.mBlueBits = 8;
    display.mRedShift = 16;
    display.mGreenShift = 8;
    display.mBlueShift = 0;
}

} // namespace Kit
