#pragma once

// ispy::RopeLayer: a layer showing a simulated rope between two points of the scene. Each
// end is pinned to a position resolved every frame (a point, an object or a layer, so the rope
// follows what moves) or, with the position type "free:", left free to swing. The layer is hit
// where the rope is.

#include "scene/spec_layer.h"

#include "game/vectors.h"

#include <string>

namespace graphic {
class Rope;
}

namespace ispy {

class Level;

class RopeLayer : public SpecLayer {
public:
    // Bounds of the rope's size from level data: a segment count beyond them would size the
    // simulation from data alone, and a huge segment makes bodies the world cannot weigh.
    static constexpr int kMaxSegments = 200;
    static constexpr float kMaxSegmentLength = 1000.0f;

    RopeLayer();

    // Both ends are resolved from their types (base point (0, 0), in the level) and handed to
    // the rope; then the layer's update. At the first update the rope is set up anew between
    // the resolved ends when they differ from the points of the load: an end on an object or a
    // layer is an offset from it, and a rope laid out at the bare offsets would crawl across
    // the scene to its ends at the simulation's speed limit.
    bool update(float dt) override;
    // The layer's own tests, so that the rope decides.
    [[nodiscard]] bool hitTest(int x, int y) override { return Layer::hitTest(x, y); }
    [[nodiscard]] bool hitTestRect(const Kit::Rect& rect) override { return Layer::hitTestRect(rect); }
    // "name", "path", "seg_length", "seg_count", `Start` and `End`, the set-up, "transparent",
    // "visible", "alpha". The offset is not used: positions come from the types at update
    // time. True.
    bool loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) override;

    [[nodiscard]] graphic::Rope* getRope() const;

    std::string mStartType;
    std::string mEndType;
    Vec2f mStart;
    Vec2f mEnd;
    Level* mLevel = nullptr;

private:
    float mSegmentLength = 10.0f;
    int mSegmentCount = 30;
    bool mPlaced = false;
};

} // namespace ispy
