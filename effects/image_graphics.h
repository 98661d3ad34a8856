#pragma once

// The graphics that show still pictures: an image held by handle, an image loaded by name
// and its unscaled and scale-only variants, an empty placeholder, a filled rectangle and a
// group of graphics moved as one.

#include "effects/graphic.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace Kit {
class Graphics;
}

namespace graphic {

using ImagePtr = boost::intrusive_ptr<Kit::Image>;

// Whether images are drawn with sub-pixel placement through the transformed blits (the
// display draws in 3D) or whole-pixel.
[[nodiscard]] bool displayIs3D();

// Size 0, draws nothing.
class EmptyGraphic : public Graphic {};

class SharedImageGraphic : public Graphic {
public:
    SharedImageGraphic() = default;
    explicit SharedImageGraphic(ImagePtr image) : mImage(std::move(image)) {}

    // A new image keeps the picture centred where it was placed.
    void setImage(ImagePtr image);
    [[nodiscard]] ImagePtr getImage() const override { return mImage; }
    [[nodiscard]] bool hasImage() const override { return mImage != nullptr; }
    // 0 without an image.
    [[nodiscard]] int getWidth() const override { return mImage ? mImage->mWidth : 0; }
    [[nodiscard]] int getHeight() const override { return mImage ? mImage->mHeight : 0; }
    void draw(Kit::Graphics* g) override;
    // The point through screenToLocal, inside the image and, with checkAlpha, over a pixel
    // whose alpha is above the threshold (0 for an image without pixels).
    [[nodiscard]] bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) override;
    [[nodiscard]] bool hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) override;
    // Transformed: through getTransform at (−0.5, −0.5); else at mOffset + mLeftTop.
    virtual void drawImage(Kit::Graphics* g, Kit::Image* image, const Kit::Color& color);

    ImagePtr mImage;
};

class ImageGraphic : public SharedImageGraphic {
public:
    ImageGraphic() = default;
    explicit ImageGraphic(ImagePtr image) : SharedImageGraphic(std::move(image)) {}
    // The application's shared image of that name; no image when it does not load.
    explicit ImageGraphic(const std::string& imageName);
};

// Always drawn unscaled at mOffset + mLeftTop: no scale, rotation or anchor.
class NonScaledImageGraphic : public ImageGraphic {
public:
    using ImageGraphic::ImageGraphic;
    void draw(Kit::Graphics* g) override;
};

// Scaled (only) about its centre when a scale is off 1; rotation and anchor are ignored.
class ScaledWhenNeededImageGraphic : public ImageGraphic {
public:
    using ImageGraphic::ImageGraphic;
    void draw(Kit::Graphics* g) override;
};

class FillRectGraphic : public Graphic {
public:
    FillRectGraphic() = default;
    explicit FillRectGraphic(const Kit::Rect& rect) : mRect(rect) {}
    // The rectangle filled with mColor.
    void draw(Kit::Graphics* g) override;

    Kit::Rect mRect;
};

// Graphics moved, scaled and tinted as one. The children are neither owned nor counted; the
// owner fills the list. Each setter sets its own value, then the same of every child.
class MetaGraphic : public Graphic {
public:
    void setAlpha(int alpha) override;
    void setColor(const Kit::Color& color) override;
    void setScale(float scale) override;
    void setXScale(float scale) override;
    void setYScale(float scale) override;
    // Children move by the change of the own value (added straight to their centre and
    // top-left), then the own value is set as the base does.
    void setCenter(float x, float y) override;
    void setLeftTop(float x, float y) override;
    void setOffset(float x, float y) override;
    void setRotation(float radians) override;
    // The first child's size; 0 for an empty group.
    [[nodiscard]] int getWidth() const override;
    [[nodiscard]] int getHeight() const override;

    void removeChild(Graphic* child);
    void drawChildren(Kit::Graphics* g);

    std::vector<Graphic*> mChildren;

private:
    void moveChildren(float dx, float dy);
};

} // namespace graphic
