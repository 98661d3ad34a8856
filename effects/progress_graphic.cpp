/*
 * Draws a bar as a whole back image with a cut piece of the front image over it. init stores the
 * images and sizes, and draw works everything out again from the public fields, so a new value
 * shows at the next draw with no other call. As images are placed by their centres, draw moves the
 * front's centre to keep the cut piece against the edge the bar grows from.
 */
#include "effects/progress_graphic.h"

#include "base/transform2d.h"
#include "render/graphics/graphics.h"

#include <cmath>

namespace graphic {

namespace {

// floor(x) when x − (int)x < 0.5, else ceil(x).
int nearest(float x) {
    // 2.4 gives 2 and 2.5 gives 3.
    return static_cast<int>(x - static_cast<float>(static_cast<int>(x)) < 0.5f ? std::floor(x)
                                                                               : std::ceil(x));
}

} // namespace

// width and height only answer getWidth and getHeight; the drawing measures the back image. The
// value, the two alphas and mInverted are left as they were.
void ProgressGraphic::init(Kit::Image* backImage, Kit::Image* frontImage, int orientation, int width,
                           int height) {
    mBackImage = backImage;
    mFrontImage = frontImage;
    mOrientation = orientation;
    mWidth = width;
    mHeight = height;
    mBackColor = Kit::Color(255, 255, 255, 255);
    mFrontColor = Kit::Color(255, 255, 255, 255);
}

void ProgressGraphic::draw(Kit::Graphics* g) {
    const bool colorize = g->GetColorizeImages();
    // Leaves before the colorize flag is changed, so there is nothing to put back.
    if (mBackImage == nullptr || mFrontImage == nullptr) return;
    g->SetColorizeImages(true);
    const int alpha = drawColor().mAlpha;
    float px = mOffset.x + mCenter.x, py = mOffset.y + mCenter.y;
    // Scale, rotate, then move to the point; the anchor is not used.
    const auto placed = [this](float x, float y) {
        Kit::Transform2D t;
        t.Scale(mXScale, mYScale);
        t.RotateRad(mRotation);
        t.Translate(x, y);
        return t;
    };

    // Alphas multiply as fractions of 255: 128 with 128 gives 16384 / 255 = 64.
    g->SetColor(Kit::Color(255, 255, 255, alpha * mBackAlpha / 255));
    g->DrawImageTransformF(mBackImage, placed(px, py), -0.5f, -0.5f);

    const int w = mBackImage->mWidth, h = mBackImage->mHeight;
    const float v = mInverted ? 1.0f - mValue : mValue;
    Kit::Rect fill(0, 0, w, h);
    switch (mOrientation) {
    case HORIZONTAL: {
        // From the back's left edge rightward.
        px -= static_cast<float>(w) * 0.5f * mXScale;
        // With w = 100, v = 0.25, scale 1 and a centre at 200, the left edge is 150, the cut is 25
        // wide and its centre lands on 162.5.
        fill.mWidth = nearest(static_cast<float>(w) * v);
        px += static_cast<float>(fill.mWidth) * 0.5f * mXScale;
        break;
    }
    case VERTICAL_UP: {
        // From the back's bottom edge upward.
        py += static_cast<float>(h) * 0.5f * mYScale;
        // Truncated, not rounded: h = 50 and v = 0.75 give 37 rows, cut from row 13 down, where
        // VERTICAL_DOWN gives 38.
        const int shown = static_cast<int>(v * static_cast<float>(h));
        fill = Kit::Rect(0, h - shown, w, shown);
        py -= static_cast<float>(shown) * 0.5f * mYScale;
        break;
    }
    case VERTICAL_DOWN: {
        // From the back's top edge downward.
        py -= static_cast<float>(h) * 0.5f * mYScale;
        const int shown = nearest(v * static_cast<float>(h));
        fill = Kit::Rect(0, 0, w, shown);
        py += static_cast<float>(shown) * 0.5f * mYScale;
        break;
    }
    // With another orientation the front keeps the full rectangle, whatever the value.
    default:
        break;
    }
    // The cut was measured on the back image, so it is limited here to pixels a smaller front
    // image has. An empty cut is not drawn.
    fill = fill.Intersection(Kit::Rect(0, 0, mFrontImage->mWidth, mFrontImage->mHeight));
    if (fill.mWidth > 0 && fill.mHeight > 0) {
        g->SetColor(Kit::Color(255, 255, 255, mFrontAlpha * alpha / 255));
        g->DrawImageTransformF(mFrontImage, placed(px, py), fill, -0.5f, -0.5f);
    }
    g->SetColorizeImages(colorize);
}

} // namespace graphic
