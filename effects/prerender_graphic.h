#pragma once

// An off-screen surface that callers draw into and then show as an image, scaled and faded
// like any picture.

#include "effects/image_graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace Kit {
class Graphics;
}

namespace graphic {

// A transparent-black image of at least 1 × 1 with a drawing context on it. Not counted. A size
// no image may have (ImageLib::IsAllowedImageSize) gives 1 × 1 and one log line.
class PrerenderSurface {
public:
    PrerenderSurface(int width, int height);
    ~PrerenderSurface();
    PrerenderSurface(const PrerenderSurface&) = delete;
    PrerenderSurface& operator=(const PrerenderSurface&) = delete;

    boost::intrusive_ptr<Kit::MemoryImage> mImage;
    std::unique_ptr<Kit::Graphics> mGraphics;
};

// Owns a surface and an image graphic on the surface's image; placement, colour and anchor
// are applied to both, and drawing draws the inner graphic.
class ImageForPrerenderGraphic : public Graphic {
public:
    ImageForPrerenderGraphic(int width, int height);
    ~ImageForPrerenderGraphic() override;

    void setColor(const Kit::Color& color) override;
    void setXScale(float scale) override;
    void setYScale(float scale) override;
    void setCenter(float x, float y) override;
    void setLeftTop(float x, float y) override;
    void setRotation(float radians) override;
    [[nodiscard]] int getWidth() const override;
    [[nodiscard]] int getHeight() const override;
    void draw(Kit::Graphics* g) override;
    virtual void setAnchor(float x, float y);
    [[nodiscard]] virtual Vec2f getAnchor() const;

    [[nodiscard]] PrerenderSurface& surface() { return *mSurface; }
    [[nodiscard]] ImageGraphic& inner() { return *mInner; }

private:
    std::unique_ptr<PrerenderSurface> mSurface;
    // Owned and deleted directly: it never enters a handle.
    std::unique_ptr<ImageGraphic> mInner;
};

} // namespace graphic
