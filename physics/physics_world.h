#pragma once

// physics::World: a Box2D world behind the few calls the game's simulations make, in the shape
// they were written for (circle shapes on bodies, soft distance joints given by frequency and
// damping ratio, mouse joints pulling a body to a target, world bounds that stop a body which
// leaves them, boxes and four-vertex polygons, forces and torques, contact points recorded during
// a step, point queries). Bodies and joints are owned by the world and named by small handles.
//
// Box2D stops the process on its own assertions, so every shape is checked here first: a shape
// that would be degenerate (too small, points too close together, no area, values that are not
// numbers) is refused and never reaches the library.

#include <array>
#include <memory>
#include <vector>

namespace physics {

struct Vec {
    float x = 0;
    float y = 0;
};

using BodyId = int;
using JointId = int;
using FixtureId = int;
inline constexpr int kNone = -1;

// How a body is made. A static body never moves; a dynamic one gets its mass from its fixtures.
struct BodyDef {
    Vec position;
    bool dynamic = false;
    bool allowSleep = true;
    float angle = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool fixedRotation = false;
    bool bullet = false;
};

// The surface of a fixture.
struct Material {
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
};

// A circle fixed to a body; mass comes from the fixtures of a dynamic body.
struct CircleDef {
    float radius = 1.0f;
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    // Centre relative to the body.
    Vec localPosition;
};

// Contact points of the last step, as plain records in a fixed buffer (no allocation per step).
// The world fills it while it steps: a point that has just begun touching has state kAdded, one
// that goes on touching kPersisted; the normal points from fixture A to fixture B. A full buffer
// drops further points. The owner resets the count before each step.
class ContactRecorder {
public:
    static constexpr int kCapacity = 20480;
    static constexpr int kAdded = 0;
    static constexpr int kPersisted = 1;
    static constexpr int kRemoved = 2;

    struct Point {
        FixtureId fixtureA = kNone;
        FixtureId fixtureB = kNone;
        BodyId bodyA = kNone;
        BodyId bodyB = kNone;
        Vec position;
        Vec normal;
        int id = 0;
        int state = kAdded;
    };

    ContactRecorder();
    virtual ~ContactRecorder();
    ContactRecorder(const ContactRecorder&) = delete;
    ContactRecorder& operator=(const ContactRecorder&) = delete;

    // Stores the point when there is room.
    void record(const Point& point);
    void resetContacts() { mContactCount = 0; }
    [[nodiscard]] int contactCount() const { return mContactCount; }
    [[nodiscard]] const Point& contact(int index) const {
        return (*mContacts)[static_cast<std::size_t>(index)];
    }

private:
    std::unique_ptr<std::array<Point, kCapacity>> mContacts;
    int mContactCount = 0;
};

class World {
public:
    // The most fixtures a point query looks at.
    static constexpr int kMaxQueryFixtures = 512;

    // Sleeping is allowed or not for the whole world; a body that leaves the rectangle
    // lower–upper is disabled after the step that took it there (it stops moving and colliding).
    World(Vec gravity, bool allowSleeping, Vec lower, Vec upper);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A static body (dynamic false) or a dynamic one at the position.
    BodyId createBody(Vec position, bool dynamic, bool allowSleep);
    BodyId createBody(const BodyDef& def);
    // Removes the body with its fixtures and joints; its handle answers as unknown from then
    // on. Refused (false) while the world steps (from a contact callback) and for an unknown body.
    bool destroyBody(BodyId body);
    // Adds the circle to the body; a dynamic body's mass is recomputed from its fixtures.
    // Nothing for an unknown body.
    void addCircle(BodyId body, const CircleDef& circle);
    // A box centred on the body with the half sizes given. kNone for an unknown body and for
    // half sizes that are not numbers or below kMinHalfSize.
    FixtureId addBox(BodyId body, float halfWidth, float halfHeight, const Material& material);
    // A convex quadrilateral with vertices relative to the body. kNone for an unknown body, and
    // for vertices that are not numbers, lie closer than kMinVertexDistance to each other or
    // enclose (almost) no area.
    FixtureId addPolygon(BodyId body, const std::array<Vec, 4>& vertices, const Material& material);
    static constexpr float kMinHalfSize = 0.0025f;
    static constexpr float kMinVertexDistance = 0.005f;
    // A spring between two anchor points given in world coordinates: its rest length is their
    // distance, it may stretch and shrink without limit, and it pulls back with the frequency
    // (Hz) and damping ratio given. kNone for unknown bodies.
    JointId createSoftDistanceJoint(BodyId a, BodyId b, Vec anchorA, Vec anchorB, float frequencyHz,
                                    float dampingRatio, bool collideConnected);
    // Pulls the body towards the target with at most maxForce, springing with the frequency
    // and damping ratio given; the ground body is the joint's other end. kNone for unknown bodies.
    JointId createMouseJoint(BodyId ground, BodyId body, Vec target, float maxForce, float frequencyHz,
                             float dampingRatio);
    // Nothing for an unknown joint or one that is not a mouse joint.
    void setMouseTarget(JointId joint, Vec target);
    // One step of dt seconds with the iteration count for both velocities and positions, with
    // warm starting and continuous collision on; then bodies outside the bounds are disabled.
    void step(float dt, int iterations);
    // Contact points of each step go to the recorder (null: none are kept). Not owned.
    void setContactRecorder(ContactRecorder* recorder);

    // Forces and torques act during the next step; both wake the body. Nothing for an unknown
    // body or values that are not numbers.
    void applyForce(BodyId body, Vec force);
    void applyForceAt(BodyId body, Vec force, Vec point);
    void applyTorque(BodyId body, float torque);
    void setAwake(BodyId body, bool awake);

    // The bodies with a fixture that contains the point, in the broad phase's order; at most
    // kMaxQueryFixtures fixtures are looked at. With dynamicOnly only dynamic bodies with a
    // mass above 0 are answered.
    [[nodiscard]] std::vector<BodyId> bodiesAt(Vec point, bool dynamicOnly) const;

    [[nodiscard]] int bodyCount() const;
    // The body's position; (0, 0) for an unknown body.
    [[nodiscard]] Vec position(BodyId body) const;
    [[nodiscard]] bool isEnabled(BodyId body) const;
    // Radians; 0 for an unknown body.
    [[nodiscard]] float angle(BodyId body) const;
    // 0 for an unknown or static body.
    [[nodiscard]] float mass(BodyId body) const;
    [[nodiscard]] bool isDynamic(BodyId body) const;
    [[nodiscard]] bool isAwake(BodyId body) const;
    [[nodiscard]] bool exists(BodyId body) const;
    // The body a fixture belongs to; kNone for an unknown fixture.
    [[nodiscard]] BodyId bodyOf(FixtureId fixture) const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace physics
