#pragma once

// ispy::RectLayer (class key "rect"): an invisible rectangle that answers point hit tests by
// its bounds alone (visibility and transparency are not consulted).

#include "scene/layer.h"

#include "base/geometry.h"

#include <string>

namespace ispy {

class Level;

class RectLayer : public Layer {
public:
    explicit RectLayer(const std::string& name = std::string()) { mName = name; }

    // An empty graphic.
    [[nodiscard]] graphic::GraphicPtr loadGraphic(const XmlNode& node) override;
    void draw(Kit::Graphics* g) override {}
    bool update(float dt) override { return false; }
    // x ≤ px < x + width and y ≤ py < y + height.
    [[nodiscard]] bool hitTest(int x, int y) override;
    // Developer overlay: the rectangle's outline.
    void drawMask(Kit::Graphics* g) override;
    // The layer loader, then "name" and "rect" (four numbers, the offset truncated and
    // added to x and y).
    void load(const XmlNode& node, float offsetX, float offsetY) override;
    // Only "name" and "rect" as above; true.
    virtual bool loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset);

    Kit::Rect mRect;

private:
    void readRect(const XmlNode& node, int offsetX, int offsetY);
};

} // namespace ispy
