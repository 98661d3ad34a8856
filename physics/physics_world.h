#pragma once

// physics::World: a Box2D world behind the few calls the game's simulations make, in the shape
// they were written for (circle shapes on bodies, soft distance joints given by frequency and
// damping ratio, mouse joints pulling a body to a target, world bounds that stop a body which
// leaves them). Bodies and joints are owned by the world and named by small handles.

#include <memory>

namespace physics {

struct Vec {
    float x = 0;
    float y = 0;
};

using BodyId = int;
using JointId = int;
inline constexpr int kNone = -1;

// A circle fixed to a body; mass comes from the fixtures of a dynamic body.
struct CircleDef {
    float radius = 1.0f;
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    // Centre relative to the body.
    Vec localPosition;
};

class World {
public:
    // Sleeping is allowed or not for the whole world; a body that leaves the rectangle
    // lower–upper is disabled after the step that took it there (it stops moving and colliding).
    World(Vec gravity, bool allowSleeping, Vec lower, Vec upper);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A static body (dynamic false) or a dynamic one at the position.
    BodyId createBody(Vec position, bool dynamic, bool allowSleep);
    // Adds the circle to the body; a dynamic body's mass is recomputed from its fixtures.
    // Nothing for an unknown body.
    void addCircle(BodyId body, const CircleDef& circle);
    // A spring between two anchor points given in world coordinates: its rest length is their
    // distance, it may stretch and shrink without limit, and it pulls back with the frequency
    // (Hz) and damping ratio given. kNone for unknown bodies.
    JointId createSoftDistanceJoint(BodyId a, BodyId b, Vec anchorA, Vec anchorB, float frequencyHz, float dampingRatio,
                                    bool collideConnected);
    // Pulls the body towards the target with at most maxForce, springing with the frequency
    // and damping ratio given; the ground body is the joint's other end. kNone for unknown bodies.
    JointId createMouseJoint(BodyId ground, BodyId body, Vec target, float maxForce, float frequencyHz,
                             float dampingRatio);
    // Nothing for an unknown joint or one that is not a mouse joint.
    void setMouseTarget(JointId joint, Vec target);
    // One step of dt seconds with the iteration count for both velocities and positions, with
    // warm starting and continuous collision on; then bodies outside the bounds are disabled.
    void step(float dt, int iterations);

    [[nodiscard]] int bodyCount() const;
    // The body's position; (0, 0) for an unknown body.
    [[nodiscard]] Vec position(BodyId body) const;
    [[nodiscard]] bool isEnabled(BodyId body) const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace physics
