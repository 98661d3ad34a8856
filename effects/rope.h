#pragma once

// graphic::Rope: a hanging, swinging rope between two points of a scene. The rope is a chain
// of circular bodies joined by springs in a world with strong gravity (y downward, in pixels);
// each end is pulled to its target or left free. It is drawn as a textured strip along a
// smooth curve laid through the bodies. The rope layer sets it up from level data, moves its
// ends every frame and hit-tests it.

#include "effects/graphic.h"

#include "physics/physics_world.h"

#include <memory>
#include <string>
#include <vector>

namespace graphic {

class Rope : public Graphic {
public:
    // Defaults, no simulation yet. The image is loaded through the application's image loader
    // and owned; an empty path (or one that does not load) gives a rope that draws nothing.
    explicit Rope(const std::string& imagePath);
    // A rope on an image already loaded (may be null).
    explicit Rope(boost::intrusive_ptr<Kit::Image> image);
    ~Rope() override;
    Rope(const Rope&) = delete;
    Rope& operator=(const Rope&) = delete;

    // Builds the simulation, replacing any earlier one: segmentCount bodies of diameter
    // segmentLength laid to the right of the start, neighbours joined by springs; a held end's
    // body is pulled to its target.
    void setup(float segmentLength, int segmentCount, bool startFree, bool endFree, float startX,
               float startY, float endX, float endY);
    // The targets; the graphic's centre becomes their midpoint.
    void setStart(float x, float y);
    void setEnd(float x, float y);

    // The effectors; then, while the alpha is not 0 and there is a simulation, one step of dt
    // seconds with the ends' targets applied.
    void update(float dt) override;
    // The strip along the curve through every body but the last (and the end target when the
    // end is held), the image repeating once per image width.
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] int getWidth() const override { return 0; }
    [[nodiscard]] int getHeight() const override { return 0; }
    // Whether some body other than the last lies closer than hitRadius.
    [[nodiscard]] bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) override;
    // Whether the rectangle overlaps the square of side 2 × hitRadius round some body other
    // than the last.
    [[nodiscard]] bool hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) override;

    // The positions of the bodies, first to last (empty before set-up).
    [[nodiscard]] std::vector<Vec2f> bodyPositions() const;
    // The centre line of the strip as draw lays it (empty without an image or with fewer than
    // two bodies).
    [[nodiscard]] std::vector<Vec2f> stripSamples() const;
    [[nodiscard]] bool hasRopeImage() const { return mImage != nullptr; }

    Vec2f mStart;
    Vec2f mEnd;
    float mStartWidth = 4.0f;
    float mEndWidth = 4.0f;
    Vec2f mLowerBound{-10000.0f, -10000.0f};
    Vec2f mUpperBound{10000.0f, 10000.0f};
    float mHitRadius = 20.0f;
    bool mStartFree = false;
    bool mEndFree = false;
    int mSegmentCount = 0;
    float mSegmentLength = 0.0f;

private:
    std::unique_ptr<physics::World> mWorld;
    std::vector<physics::BodyId> mBodies;
    std::vector<physics::JointId> mJoints;
    physics::JointId mStartJoint = physics::kNone;
    physics::JointId mEndJoint = physics::kNone;
    physics::BodyId mGround = physics::kNone;
    boost::intrusive_ptr<Kit::Image> mImage;
};

} // namespace graphic
