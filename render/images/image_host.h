#pragma once

// What a memory image needs of the application it belongs to: the registry of memory images,
// the saturation table of the additive blits, the display's pixel format and 3D flag, and
// the texture layer's read-back and release. The application object implements this
// interface and installs itself with SetImageHost; render/ never sees the application class.
// Until one is installed, images use a built-in host: no registry of memory images, a
// software display with 32-bit ARGB pixels, no textures, and shared images loaded as memory
// images and kept for the rest of the run.

#include "render/images/shared_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class MemoryImage;
class NativeDisplay;

class ImageHost {
public:
    virtual ~ImageHost() = default;

    // Register and unregister an image (from any thread; the host locks). Unregistering
    // also makes the display release the image's texture data.
    virtual void AddMemoryImage(MemoryImage* image) = 0;
    virtual void RemoveMemoryImage(MemoryImage* image) = 0;
    // 512 entries: i for i < 256, 255 above.
    [[nodiscard]] virtual const std::uint8_t* GetSaturationTable() const = 0;
    // The display's pixel format (masks, bit counts, shifts); never null.
    [[nodiscard]] virtual const NativeDisplay* GetNativeDisplay() const = 0;
    // Whether the display draws in 3D.
    [[nodiscard]] virtual bool Is3DAccelerated() const = 0;
    // Reads the image's texture back into bits (width × height pixels) when the texture was
    // made from the image's current change count; false otherwise.
    virtual bool ReadBackTexture(MemoryImage* image, std::uint32_t* bits) = 0;
    // Has the display drop the image's texture data.
    virtual void ReleaseImageTexture(MemoryImage* image) = 0;
    // The shared image of (file name, variant), letter case ignored, loaded once (fonts reach
    // the application's shared images through here). A name beginning with '!' gives a new
    // empty image and loads nothing; a file that cannot be loaded gives a reference whose
    // entry has no image. isNew (may be null): the entry was made by this call. Hosts without
    // a registry of their own use the built-in host's.
    [[nodiscard]] virtual SharedImageRef GetSharedImage(const std::string& fileName,
                                                        const std::string& variant, bool* isNew = nullptr);
};

// The host of the global application object, or the built-in one.
[[nodiscard]] ImageHost* GetImageHost();
// A host that goes away while references to some of its shared images live on gives those
// entries to the built-in host (SharedImageRegistry::HandOverUsed; the caller holds the
// registry's own lock) and deletes the rest. Returns the entries given, for its log.
std::vector<SharedImageRegistry::HandedOver> HandSharedImagesToBuiltInHost(SharedImageRegistry& registry);
// Installed by the application at construction; null goes back to the built-in host.
void SetImageHost(ImageHost* host);

// Fills a 512-entry saturation table: table[i] = min(i, 255).
void FillSaturationTable(std::uint8_t* table);
// Sets a pixel format to 32-bit ARGB (8 bits a channel), what images use without a display.
void SetArgb8888Format(NativeDisplay& display);

} // namespace Kit
