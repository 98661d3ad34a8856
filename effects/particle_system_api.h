#pragma once

// ParticleSystemAPI: the particle engine's only link to images and drawing. The engine and its
// file reader know nothing of the framework; the game implements this over its drawing context
// (ParticleKitAPI), tests over a recording stand-in.

#include <cstdint>
#include <memory>
#include <string>

struct ParticleRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ParticleRect&, const ParticleRect&) = default;
};

class ParticleSystemAPI {
public:
    // An image handle of the implementation.
    class Image {
    public:
        virtual ~Image() = default;
        [[nodiscard]] virtual int getWidth() const = 0;
        [[nodiscard]] virtual int getHeight() const = 0;
        // width × height pixels 0xAARRGGBB, rows top to bottom, owned by the caller; null when
        // there are none.
        [[nodiscard]] virtual std::unique_ptr<std::uint32_t[]> copyPixels() const = 0;
        [[nodiscard]] virtual std::string getFileName() const = 0;
    };

    virtual ~ParticleSystemAPI() = default;
    // A new image for the name, or null.
    [[nodiscard]] virtual std::unique_ptr<Image> createImage(const std::string& name) = 0;
    [[nodiscard]] virtual bool isImageValid(const Image* image) { return image != nullptr; }
    // 1 additive; any other value normal.
    virtual void setBlendMode(int mode) = 0;
    // Channels in 0..1.
    virtual void setColor(float red, float green, float blue, float alpha) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    // The source part stretched into the destination.
    virtual void drawImageRect(Image* image, const ParticleRect& dest, const ParticleRect& source) = 0;
    virtual void drawImageStretched(Image* image, int x, int y, int width, int height) = 0;
    // The source part rotated by angle (radians) and scaled uniformly about its centre, centred
    // on (x, y).
    virtual void drawImageRotatedRect(Image* image, int x, int y, float angle, float scale,
                                      const ParticleRect& source) = 0;
    virtual void drawImageRotated(Image* image, int x, int y, float angle, float scale) = 0;
};
