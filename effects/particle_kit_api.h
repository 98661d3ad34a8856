#pragma once

// ParticleKitAPI: the particle engine's drawing and image interface over the application's
// shared images and a drawing context. Made for one load, one copy or one draw and dropped
// afterwards. Neither the application nor the context is owned; either may be null.

#include "effects/particle_system_api.h"
#include "render/images/shared_image.h"

namespace Kit {
class KitAppBase;
class Graphics;
} // namespace Kit

class ParticleKitAPI : public ParticleSystemAPI {
public:
    // One shared image, empty when it did not load.
    class KitImage : public ParticleSystemAPI::Image {
    public:
        KitImage(Kit::SharedImageRef image, std::string fileName);
        // The shared image's size; 1 × 1 when empty.
        [[nodiscard]] int getWidth() const override;
        [[nodiscard]] int getHeight() const override;
        // The file read again (with its alpha companion); a copy only when it has the shared
        // image's size (the file may have changed since), else none. None when empty.
        [[nodiscard]] std::unique_ptr<std::uint32_t[]> copyPixels() const override;
        [[nodiscard]] std::string getFileName() const override { return mFileName; }
        [[nodiscard]] Kit::Image* image() const { return mImage.GetImage(); }

    private:
        Kit::SharedImageRef mImage;
        std::string mFileName;
    };

    // With a context: colorize images and fast stretch are turned on.
    ParticleKitAPI(Kit::KitAppBase* app, Kit::Graphics* graphics);
    // Colorize images off again; fast stretch stays on.
    ~ParticleKitAPI() override;
    ParticleKitAPI(const ParticleKitAPI&) = delete;
    ParticleKitAPI& operator=(const ParticleKitAPI&) = delete;

    // None without an application; else a KitImage even when the image did not load.
    [[nodiscard]] std::unique_ptr<Image> createImage(const std::string& name) override;
    // Given and holding an image.
    [[nodiscard]] bool isImageValid(const Image* image) override;
    void setBlendMode(int mode) override;
    // Each channel × 255 to the nearest integer, halves away from zero, within 0..255.
    void setColor(float red, float green, float blue, float alpha) override;
    void fillRect(int x, int y, int width, int height) override;
    void drawImageRect(Image* image, const ParticleRect& dest, const ParticleRect& source) override;
    void drawImageStretched(Image* image, int x, int y, int width, int height) override;
    void drawImageRotatedRect(Image* image, int x, int y, float angle, float scale,
                              const ParticleRect& source) override;
    void drawImageRotated(Image* image, int x, int y, float angle, float scale) override;

private:
    // The image to draw, or null (no context, no image).
    [[nodiscard]] Kit::Image* drawable(Image* image) const;

    Kit::KitAppBase* mApp;
    Kit::Graphics* mGraphics;
};
