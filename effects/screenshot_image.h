#pragma once

// graphic::ScreenshotImage: a capture of the screen shown as a picture, plain or box-blurred
// and darkened (menus fade over the frozen game behind them). It captures on the first draw
// with a visible alpha and drops the capture when drawn with alpha 0.

#include "effects/graphic.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace graphic {

// The cursor container's flag word; capture clears its bit 0 while it reads the screen, so
// the cursor is not in the picture. Set by the cursor layer; null until it exists.
void setCaptureCursorFlags(std::uint32_t* flags);

class ScreenshotImage : public Graphic {
public:
    // (−1, −1) is a plain copy. Otherwise the radius is limited to 1..10 and a divisor of 1
    // or less means 1.
    ScreenshotImage(int radius, int divisor);

    [[nodiscard]] boost::intrusive_ptr<Kit::Image> getImage() const override { return mImage; }
    [[nodiscard]] bool hasImage() const override { return true; }
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }
    // Captures first when there is no capture and the alpha is visible; draws the capture
    // whole at (0, 0) tinted with the alpha only, then drops it when the alpha is 0 or below.
    void draw(Kit::Graphics* g) override;
    // Reads the screen of the application's display (nothing without one) and builds the
    // capture from it.
    virtual void capture();
    void releaseImage() { mImage.reset(); }
    // The capture is drawn whole, opaque and at full alpha over (0, 0)–(width, height): nothing
    // drawn there before it shows.
    [[nodiscard]] bool hidesUnder(int width, int height) const;

    // Builds the capture from width × height source pixels: a copy when plain, else the blur.
    void buildFrom(const std::uint32_t* pixels, int width, int height);

    int mWidth = 0;
    int mHeight = 0;
    int mBlurRadius = 1;
    int mBrightnessDivisor = 1;
    bool mPlain = false;
    bool mOpaque = false; // every pixel of the capture has alpha 255
    boost::intrusive_ptr<Kit::MemoryImage> mImage;
};

// Box blur with window n = 2·radius + 1, opaque black outside the image: a horizontal pass
// dividing each channel sum by n × divisor, then a vertical pass dividing by n. Alpha 255.
[[nodiscard]] std::vector<std::uint32_t> boxBlur(const std::uint32_t* pixels, int width, int height,
                                                 int radius, int divisor);

// Bilinear resampling of ARGB pixels (each channel interpolated, pixel centres aligned).
[[nodiscard]] std::vector<std::uint32_t> scaleBilinear(const std::uint32_t* pixels, int width, int height,
                                                       int newWidth, int newHeight);

} // namespace graphic
