/*
 * Reads a named rectangle from level data and answers hit tests against it. Both ways of loading
 * end in readRect, which shifts the position and leaves the size alone.
 */
#include "scene/rect_layer.h"

#include "base/geometry.h"

#include "game/text_parsing.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ispy {

namespace {

// Numbers from level data: sums are taken in 64 bits and held to the int range.
int addHeld(int a, int b) {
    // Widening one operand makes the whole sum 64-bit, so INT_MAX + 1 gives INT_MAX instead of
    // overflowing.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
}

} // namespace

graphic::GraphicPtr RectLayer::loadGraphic(const XmlNode& node) {
    return graphic::GraphicPtr(new graphic::Graphic());
}

bool RectLayer::hitTest(int x, int y) {
    // The far edges need 64 bits because a position may be held at INT_MAX. With x 10 and width 5,
    // 10 to 14 hit and 15 misses.
    return x >= mRect.mX && std::int64_t{x} < std::int64_t{mRect.mX} + mRect.mWidth && y >= mRect.mY &&
           std::int64_t{y} < std::int64_t{mRect.mY} + mRect.mHeight;
}

void RectLayer::drawMask(Kit::Graphics* g) {
    g->PushState();
    g->SetColor(Kit::Color(255, 255, 255, 180));
    g->DrawRect(mRect);
    g->PopState();
}

void RectLayer::load(const XmlNode& node, float offsetX, float offsetY) {
    Layer::load(node, offsetX, offsetY);
    readRect(node, Kit::truncToInt32(offsetX), Kit::truncToInt32(offsetY));
}

bool RectLayer::loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) {
    // A null node keeps the present name and rectangle and still reports success.
    if (node != nullptr) readRect(*node, Kit::truncToInt32(offset.x), Kit::truncToInt32(offset.y));
    return true;
}

void RectLayer::readRect(const XmlNode& node, int offsetX, int offsetY) {
    mName = node.getString("name");
    mRect = parseRect(node.getString("rect"));
    mRect.mX = addHeld(mRect.mX, offsetX);
    mRect.mY = addHeld(mRect.mY, offsetY);
}

} // namespace ispy
