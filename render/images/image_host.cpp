#include "render/images/image_host.h"

#include "render/graphics/native_display.h"

#include <atomic>

namespace Kit {

namespace {

class DefaultImageHost final : public ImageHost {
public:
    DefaultImageHost() {
        FillSaturationTable(mSaturation);
        SetArgb8888Format(mDisplay);
    }
    void AddMemoryImage(MemoryImage*) override {}
    void RemoveMemoryImage(MemoryImage*) override {}
    const std::uint8_t* GetSaturationTable() const override { return mSaturation; }
    const NativeDisplay* GetNativeDisplay() const override { return &mDisplay; }
    bool Is3DAccelerated() const override { return false; }
    bool ReadBackTexture(MemoryImage*, std::uint32_t*) override { return false; }
    void ReleaseImageTexture(MemoryImage*) override {}

private:
    std::uint8_t mSaturation[512];
    NativeDisplay mDisplay;
};

DefaultImageHost& TheDefaultHost() {
    static DefaultImageHost host;
    return host;
}

std::atomic<ImageHost*> gImageHost{nullptr};

} // namespace

ImageHost* GetImageHost() {
    ImageHost* host = gImageHost.load(std::memory_order_acquire);
    return host != nullptr ? host : &TheDefaultHost();
}

void SetImageHost(ImageHost* host) { gImageHost.store(host, std::memory_order_release); }

void FillSaturationTable(std::uint8_t* table) {
    for (int i = 0; i < 512; ++i) table[i] = static_cast<std::uint8_t>(i < 256 ? i : 255);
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
