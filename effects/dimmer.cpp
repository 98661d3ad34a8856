/*
 * Covers a rectangle with one colour by repeating a small prefilled image. setup must come first,
 * since draw shows nothing without a tile. Drawing and hit testing share the same origin, but hit
 * testing uses the requested size, not the overhanging grid.
 */
#include "effects/dimmer.h"

#include "render/graphics/graphics.h"

#include <algorithm>

namespace graphic {

Dimmer::~Dimmer() = default;

void Dimmer::setup(int horizontalDivisor, int verticalDivisor, int width, int height,
                   const Kit::Color& color) {
    mWidth = width;
    mHeight = height;
    mHorizontalDivisor = horizontalDivisor;
    mVerticalDivisor = verticalDivisor;
    // The outer max keeps draw from dividing by 0 when the divisor exceeds the size. Width 800
    // with divisor 3 gives 266-pixel tiles; three cover 798, so draw adds a fourth column for the
    // last 2.
    const int tileWidth = std::max(1, width / std::max(1, horizontalDivisor));
    const int tileHeight = std::max(1, height / std::max(1, verticalDivisor));
    auto tile = std::make_unique<Kit::MemoryImage>();
    tile->Create(tileWidth, tileHeight);
    tile->Clear();
    tile->FillRect(Kit::Rect(0, 0, tileWidth, tileHeight), color, 0);
    tile->CommitBits();
    mImage = std::move(tile);
}

void Dimmer::draw(Kit::Graphics* g) {
    if (!mVisible || !mImage) return;
    const int tileWidth = mImage->mWidth, tileHeight = mImage->mHeight;
    // ceil(size / tile) without overflow; nothing for a size of 0 or below.
    const int columns = mWidth > 0 ? mWidth / tileWidth + (mWidth % tileWidth != 0 ? 1 : 0) : 0;
    const int rows = mHeight > 0 ? mHeight / tileHeight + (mHeight % tileHeight != 0 ? 1 : 0) : 0;
    const float left = mOffset.x + mLeftTop.x, top = mOffset.y + mLeftTop.y;
    // Colorizing must be on for the tint to reach the tile, and is switched off after the loop so
    // later images are not tinted.
    g->SetColorizeImages(true);
    g->SetColor(drawColor());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            g->DrawImage(mImage.get(), static_cast<int>(left + static_cast<float>(column * tileWidth)),
                         static_cast<int>(top + static_cast<float>(row * tileHeight)));
    g->SetColorizeImages(false);
}

bool Dimmer::hitTest(int x, int y, bool, int) {
    const float left = mOffset.x + mLeftTop.x, top = mOffset.y + mLeftTop.y;
    const auto px = static_cast<float>(x), py = static_cast<float>(y);
    return left <= px && px < left + static_cast<float>(mWidth) && top <= py &&
           py < top + static_cast<float>(mHeight);
}

} // namespace graphic
