#pragma once

// graphic::Dimmer: a screen-sized veil of one colour. It keeps one small tile filled with the
// colour and draws it in a grid over width × height (the grid may overhang the right and
// bottom edges by less than a tile), tinted by the graphic's colour.

#include "effects/graphic.h"
#include "render/images/memory_image.h"

#include <memory>

namespace graphic {

class Dimmer : public Graphic {
public:
    Dimmer() = default;
    Dimmer(const Dimmer&) = delete;
    Dimmer& operator=(const Dimmer&) = delete;
    ~Dimmer() override;

    // A tile of (width / horizontalDivisor) × (height / verticalDivisor) pixels (integer
    // divisions) cleared and filled whole with the colour. A divisor below 1 counts as 1 and
    // the tile is at least 1 × 1, so the grid always ends.
    void setup(int horizontalDivisor, int verticalDivisor, int width, int height, const Kit::Color& color);

    // Nothing unless visible: the tile in ceil(width / tile width) columns by
    // ceil(height / tile height) rows from mOffset + mLeftTop, each at whole pixels, tinted
    // with mColor.
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }
    // Inside [mOffset + mLeftTop, + (width, height)); the alpha arguments are ignored.
    [[nodiscard]] bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) override;

    std::unique_ptr<Kit::MemoryImage> mImage; // the tile, owned
    int mWidth = 0;
    int mHeight = 0;
    int mHorizontalDivisor = 1;
    int mVerticalDivisor = 1;
    bool mVisible = true;
};

} // namespace graphic
