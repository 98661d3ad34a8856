#pragma once

// graphic::ProgressGraphic: a bar drawn from two images, the back whole and the front cut to
// the shown fraction (horizontal from the left, or vertical from the bottom or the top),
// both placed about the graphic's centre with its scale and rotation.

#include "effects/graphic.h"
#include "render/graphics/image.h"

namespace graphic {

class ProgressGraphic : public Graphic {
public:
    enum { HORIZONTAL = 0, VERTICAL_UP = 1, VERTICAL_DOWN = 2 };

    // The images are not owned; both colours become opaque white.
    void init(Kit::Image* backImage, Kit::Image* frontImage, int orientation, int width, int height);

    // Nothing without both images. The back image whole, then the part of the front image
    // that shows the fraction, each tinted white with the graphic's alpha times its own.
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }

    int mOrientation = HORIZONTAL;
    int mBackAlpha = 255;
    int mFrontAlpha = 255;
    float mValue = 0;      // 0..1, written by the owner
    Kit::Color mBackColor; // kept for the owner; drawing does not use them
    Kit::Color mFrontColor;
    Kit::Image* mBackImage = nullptr;
    Kit::Image* mFrontImage = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    bool mInverted = false; // the bar shows 1 − value
};

} // namespace graphic
