#include "physics/physics_world.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace physics {

namespace {

// Box2D stops on a position that is not a number; such a value from level data counts as 0.
b2Vec2 valid(Vec v) { return b2Vec2(std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f); }

} // namespace

struct World::Impl {
    Impl(Vec gravity, Vec lowerBound, Vec upperBound) : world(b2Vec2(gravity.x, gravity.y)), lower(lowerBound), upper(upperBound) {}

    [[nodiscard]] b2Body* body(BodyId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < bodies.size() ? bodies[static_cast<std::size_t>(id)] : nullptr;
    }
    [[nodiscard]] b2Joint* joint(JointId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < joints.size() ? joints[static_cast<std::size_t>(id)] : nullptr;
    }
    [[nodiscard]] bool outside(const b2Vec2& p) const { return p.x < lower.x || p.y < lower.y || p.x > upper.x || p.y > upper.y; }

    b2World world;
    Vec lower;
    Vec upper;
    // Owned by the world.
    std::vector<b2Body*> bodies;
    std::vector<b2Joint*> joints;
};

World::World(Vec gravity, bool allowSleeping, Vec lower, Vec upper) : mImpl(std::make_unique<Impl>(gravity, lower, upper)) {
    mImpl->world.SetAllowSleeping(allowSleeping);
    mImpl->world.SetWarmStarting(true);
    mImpl->world.SetContinuousPhysics(true);
}

World::~World() = default;

BodyId World::createBody(Vec position, bool dynamic, bool allowSleep) {
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    def.position = valid(position);
    def.allowSleep = allowSleep;
    mImpl->bodies.push_back(mImpl->world.CreateBody(&def));
    return static_cast<BodyId>(mImpl->bodies.size() - 1);
}

void World::addCircle(BodyId id, const CircleDef& circle) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr) return;
    b2CircleShape shape;
    shape.m_radius = circle.radius;
    shape.m_p.Set(circle.localPosition.x, circle.localPosition.y);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = circle.density;
    fixture.friction = circle.friction;
    fixture.restitution = circle.restitution;
    // Creating a fixture recomputes a dynamic body's mass from its fixtures.
    body->CreateFixture(&fixture);
}

JointId World::createSoftDistanceJoint(BodyId a, BodyId b, Vec anchorA, Vec anchorB, float frequencyHz,
                                       float dampingRatio, bool collideConnected) {
    b2Body* bodyA = mImpl->body(a);
    b2Body* bodyB = mImpl->body(b);
    if (bodyA == nullptr || bodyB == nullptr) return kNone;
    b2DistanceJointDef def;
    // Initialize sets the rest length and makes minimum and maximum equal, which would be a
    // rigid rod; a spring needs room on both sides.
    def.Initialize(bodyA, bodyB, valid(anchorA), valid(anchorB));
    def.minLength = 0.0f;
    def.maxLength = FLT_MAX;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, bodyA, bodyB);
    def.collideConnected = collideConnected;
    mImpl->joints.push_back(mImpl->world.CreateJoint(&def));
    return static_cast<JointId>(mImpl->joints.size() - 1);
}

JointId World::createMouseJoint(BodyId ground, BodyId target, Vec point, float maxForce, float frequencyHz,
                                float dampingRatio) {
    b2Body* groundBody = mImpl->body(ground);
    b2Body* body = mImpl->body(target);
    if (groundBody == nullptr || body == nullptr) return kNone;
    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = body;
    def.target = valid(point);
    def.maxForce = maxForce;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, groundBody, body);
    mImpl->joints.push_back(mImpl->world.CreateJoint(&def));
    return static_cast<JointId>(mImpl->joints.size() - 1);
}

void World::setMouseTarget(JointId id, Vec target) {
    b2Joint* joint = mImpl->joint(id);
    if (joint == nullptr || joint->GetType() != e_mouseJoint) return;
    static_cast<b2MouseJoint*>(joint)->SetTarget(valid(target));
}

void World::step(float dt, int iterations) {
    mImpl->world.Step(dt, iterations, iterations);
    // Bodies that left the world's bounds stand still from now on.
    for (b2Body* body : mImpl->bodies)
        if (body->IsEnabled() && mImpl->outside(body->GetPosition())) body->SetEnabled(false);
}

int World::bodyCount() const { return static_cast<int>(mImpl->bodies.size()); }

Vec World::position(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    if (body == nullptr) return {};
    const b2Vec2& p = body->GetPosition();
    return Vec{p.x, p.y};
}

bool World::isEnabled(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    return body != nullptr && body->IsEnabled();
}

} // namespace physics
