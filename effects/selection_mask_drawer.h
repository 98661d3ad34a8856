#pragma once

// Drawers that stretch one mask image over a rectangle: the word-seek selection (stretched)
// and dialog frames (nine-patch).

#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace Kit {
class Graphics;
}

class SelectionMaskDrawer {
public:
    // Loads the mask like loadImage; the scales are the image's size over (width, height).
    SelectionMaskDrawer(const std::string& maskPath, float width, float height);
    // A drawer on an image already loaded.
    SelectionMaskDrawer(boost::intrusive_ptr<Kit::Image> mask, float width, float height);
    virtual ~SelectionMaskDrawer() = default;

    // The whole mask stretched into (x, y, width, height) scaled about its centre by the two
    // scales. Nothing without a mask.
    virtual void draw(Kit::Graphics* g, int x, int y, int width, int height);

    boost::intrusive_ptr<Kit::Image> mMask;
    float mScaleX = 1;
    float mScaleY = 1;

protected:
    [[nodiscard]] Kit::Rect target(int x, int y, int width, int height) const;
};

// The same rectangle, drawn as a nine-patch box of the whole mask.
class SelectionMaskTilingDrawer : public SelectionMaskDrawer {
public:
    using SelectionMaskDrawer::SelectionMaskDrawer;
    void draw(Kit::Graphics* g, int x, int y, int width, int height) override;
};
