/*
 * Keeps bodies, joints and fixtures in three tables in which a handle is the index, and puts
 * handle + 1 into Box2D's user data so that contacts and query results lead back to handles.
 * Creation calls fill a Box2D definition and append the new pointer; destruction nulls the slots,
 * which are not reused, so an old handle finds null and not a newer object. A step runs Box2D,
 * whose callback feeds the recorder while the world is locked, and then disables bodies beyond the
 * bounds. Spring joints use the masses at creation, so fixtures belong on the bodies first.
 */
#include "physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace physics {

namespace {

// Box2D stops on a position that is not a number; such a value from level data counts as 0.
b2Vec2 valid(Vec v) {
    // The coordinates are judged separately: (NaN, 3) becomes (0, 3), so the good half of a
    // position survives.
    return b2Vec2(std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f);
}

bool finite(Vec v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(float v) {
    return std::isfinite(v);
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// The definition only points at the shape. Callers pass a shape from their own stack, which is
// enough because CreateFixture clones it before they return.
b2FixtureDef fixtureDef(const b2Shape* shape, const Material& material) {
    b2FixtureDef def;
    def.shape = shape;
    // A negative density would give negative mass, so -2 ends as 0 just as NaN and infinity do. A
    // fixture of density 0 collides but adds no mass.
    def.density = finiteOr(material.density, 0.0f) < 0.0f ? 0.0f : finiteOr(material.density, 0.0f);
    def.friction = finiteOr(material.friction, 0.0f);
    def.restitution = finiteOr(material.restitution, 0.0f);
    return def;
}

// Twice the signed area of the quadrilateral a-b-c-d.
float doubleArea(const std::array<Vec, 4>& v) {
    // Shoelace sum, positive for counter-clockwise corners. The unit square (0,0), (1,0), (1,1),
    // (0,1) adds 0 + 1 + 1 + 0 = 2, twice its area of 1; a crossed outline can cancel to 0.
    float sum = 0.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec& p = v[i];
        const Vec& q = v[(i + 1) % v.size()];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

// The fixtures found in a box, at most World::kMaxQueryFixtures of them.
class FixtureCollector final : public b2QueryCallback {
public:
    // Returning false ends Box2D's query, so the fixture that brings the count to the limit is
    // still kept and the search stops right after it.
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        return static_cast<int>(found.size()) < World::kMaxQueryFixtures;
    }
    std::vector<b2Fixture*> found;
};

} // namespace

ContactRecorder::ContactRecorder() : mContacts(std::make_unique<std::array<Point, kCapacity>>()) {}

ContactRecorder::~ContactRecorder() = default;

void ContactRecorder::record(const Point& point) {
    // Points beyond the capacity are dropped without notice, so the buffer keeps the earliest ones
    // recorded since the last reset.
    if (mContactCount >= kCapacity) return;
    (*mContacts)[static_cast<std::size_t>(mContactCount)] = point;
    ++mContactCount;
}

struct World::Impl {
    // Hands the points of each step to the recorder, named by the world's handles. Box2D's
    // added and persisting points both come through PreSolve; the point states tell them apart.
    class Listener final : public b2ContactListener {
    public:
        explicit Listener(Impl& impl) : mImpl(impl) {}
        // Called inside World::step for touching contacts before they are solved, so the positions
        // are those before the solver's correction. The world is locked here, which is why
        // destroyBody refuses when called from such a callback. Continuous collision may update a
        // contact again within the same step, so a point can be recorded more than once.
        void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
            ContactRecorder* recorder = mImpl.recorder;
            if (recorder == nullptr) return;
            const b2Manifold* manifold = contact->GetManifold();
            if (manifold->pointCount == 0) return;
            b2PointState before[b2_maxManifoldPoints];
            b2PointState now[b2_maxManifoldPoints];
            // Compares the point ids of the old and new manifold. Removed points show up in the
            // first array, which is not read, so kRemoved is not recorded here.
            b2GetPointStates(before, now, oldManifold, manifold);
            b2WorldManifold world;
            // The contact's own manifold is in local coordinates; this converts the points and the
            // normal to world coordinates before they are recorded.
            contact->GetWorldManifold(&world);
            ContactRecorder::Point point;
            point.fixtureA = Impl::idOf(contact->GetFixtureA());
            point.fixtureB = Impl::idOf(contact->GetFixtureB());
            point.bodyA = Impl::idOf(contact->GetFixtureA()->GetBody());
            point.bodyB = Impl::idOf(contact->GetFixtureB()->GetBody());
            point.normal = Vec{world.normal.x, world.normal.y};
            for (int i = 0; i < manifold->pointCount; ++i) {
                if (now[i] != b2_addState && now[i] != b2_persistState) continue;
                point.position = Vec{world.points[i].x, world.points[i].y};
                // The key tells the points of one contact apart and stays the same while the same
                // features touch. It is not unique across contacts, so identify a point by its
                // fixtures together with this id.
                point.id = static_cast<int>(manifold->points[i].id.key);
                point.state = now[i] == b2_addState ? ContactRecorder::kAdded : ContactRecorder::kPersisted;
                recorder->record(point);
            }
        }

    private:
        Impl& mImpl;
    };

    Impl(Vec gravity, Vec lowerBound, Vec upperBound)
        : world(b2Vec2(gravity.x, gravity.y)), lower(lowerBound), upper(upperBound), listener(*this) {
        // Box2D keeps the bare pointer, so the listener is a member of the same object as the
        // world it serves.
        world.SetContactListener(&listener);
    }

    // Handles are stored in the user data as handle + 1, so 0 stays "none".
    static int idOf(const b2Body* body) {
        // The first body stores 1 and reads back as 0. User data that was left at 0 reads as -1,
        // which equals kNone.
        return static_cast<int>(const_cast<b2Body*>(body)->GetUserData().pointer) - 1;
    }
    static int idOf(const b2Fixture* fixture) {
        return static_cast<int>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) - 1;
    }

    // The sign is tested before the cast, since -1 as an unsigned index would be huge. A destroyed
    // fixture's slot holds null, so callers need a single null check for both unknown and
    // destroyed handles; body() and joint() work alike.
    [[nodiscard]] b2Fixture* fixture(FixtureId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < fixtures.size()
                   ? fixtures[static_cast<std::size_t>(id)]
                   : nullptr;
    }
    FixtureId addFixture(b2Body* body, const b2FixtureDef& def) {
        // Creating a fixture recomputes a dynamic body's mass from its fixtures.
        b2Fixture* created = body->CreateFixture(&def);
        fixtures.push_back(created);
        // After the push the size is already index + 1, the form idOf expects: the third fixture
        // stores 3 and gets handle 2.
        created->GetUserData().pointer = static_cast<uintptr_t>(fixtures.size());
        return static_cast<FixtureId>(fixtures.size() - 1);
    }

    [[nodiscard]] b2Body* body(BodyId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < bodies.size() ? bodies[static_cast<std::size_t>(id)]
                                                                       : nullptr;
    }
    [[nodiscard]] b2Joint* joint(JointId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < joints.size() ? joints[static_cast<std::size_t>(id)]
                                                                       : nullptr;
    }
    // The bounds themselves count as inside: with an upper x of 100, a body at 100 stays enabled
    // and one at 100.5 does not. The body's origin is tested, not its extent, so a large body may
    // reach past the edge.
    [[nodiscard]] bool outside(const b2Vec2& p) const {
        return p.x < lower.x || p.y < lower.y || p.x > upper.x || p.y > upper.y;
    }

    b2World world;
    Vec lower;
    Vec upper;
    // Owned by the world.
    std::vector<b2Body*> bodies;
    std::vector<b2Joint*> joints;
    std::vector<b2Fixture*> fixtures;
    ContactRecorder* recorder = nullptr;
    Listener listener;
};

World::World(Vec gravity, bool allowSleeping, Vec lower, Vec upper)
    : mImpl(std::make_unique<Impl>(gravity, lower, upper)) {
    mImpl->world.SetAllowSleeping(allowSleeping);
    mImpl->world.SetWarmStarting(true);
    mImpl->world.SetContinuousPhysics(true);
}

World::~World() = default;

BodyId World::createBody(Vec position, bool dynamic, bool allowSleep) {
    BodyDef def;
    def.position = position;
    def.dynamic = dynamic;
    def.allowSleep = allowSleep;
    return createBody(def);
}

BodyId World::createBody(const BodyDef& bodyDef) {
    b2BodyDef def;
    def.type = bodyDef.dynamic ? b2_dynamicBody : b2_staticBody;
    def.position = valid(bodyDef.position);
    def.angle = finiteOr(bodyDef.angle, 0.0f);
    // The fallback is applied before the maximum because a comparison with NaN would not sort it
    // out reliably. Box2D asserts on damping that is negative or not finite; -0.5 becomes 0 here.
    def.linearDamping = std::max(0.0f, finiteOr(bodyDef.linearDamping, 0.0f));
    def.angularDamping = std::max(0.0f, finiteOr(bodyDef.angularDamping, 0.0f));
    def.allowSleep = bodyDef.allowSleep;
    def.fixedRotation = bodyDef.fixedRotation;
    def.bullet = bodyDef.bullet;
    // Computed before the push, so size + 1 is the coming index + 1 and matches the handle
    // returned below.
    def.userData.pointer = static_cast<uintptr_t>(mImpl->bodies.size() + 1);
    mImpl->bodies.push_back(mImpl->world.CreateBody(&def));
    return static_cast<BodyId>(mImpl->bodies.size() - 1);
}

bool World::destroyBody(BodyId id) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr || mImpl->world.IsLocked()) return false;
    // Box2D destroys the attached joints and fixtures along with the body. Their table slots are
    // nulled first, while the body's lists can still be walked; afterwards the tables would hold
    // dangling pointers, for instance in setMouseTarget.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        for (b2Joint*& joint : mImpl->joints)
            if (joint == edge->joint) joint = nullptr;
    // Each fixture carries its own index, so no search is needed, unlike for the joints, whose
    // user data is not used.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (b2Fixture*& slot = mImpl->fixtures[static_cast<std::size_t>(Impl::idOf(fixture))];
            slot == fixture)
            slot = nullptr;
    mImpl->world.DestroyBody(body);
    mImpl->bodies[static_cast<std::size_t>(id)] = nullptr;
    return true;
}

void World::addCircle(BodyId id, const CircleDef& circle) {
    b2Body* body = mImpl->body(id);
    // Written as a negation so that NaN fails the test too; infinity is caught by the finite
    // check.
    if (body == nullptr || !(circle.radius > 0.0f) || !finite(circle.radius)) return;
    b2CircleShape shape;
    shape.m_radius = circle.radius;
    shape.m_p = valid(circle.localPosition);
    mImpl->addFixture(body,
                      fixtureDef(&shape, Material{circle.density, circle.friction, circle.restitution}));
}

FixtureId World::addBox(BodyId id, float halfWidth, float halfHeight, const Material& material) {
    b2Body* body = mImpl->body(id);
    // A box without area has no mass, on which Box2D stops.
    if (body == nullptr || !finite(halfWidth) || !finite(halfHeight) || halfWidth < kMinHalfSize ||
        halfHeight < kMinHalfSize || mImpl->world.IsLocked())
        return kNone;
    b2PolygonShape shape;
    shape.SetAsBox(halfWidth, halfHeight);
    return mImpl->addFixture(body, fixtureDef(&shape, material));
}

FixtureId World::addPolygon(BodyId id, const std::array<Vec, 4>& vertices, const Material& material) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr || mImpl->world.IsLocked()) return kNone;
    // Box2D welds points closer than half its slop and stops on a hull of fewer than three
    // points or without area: such a polygon is refused here.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) return kNone;
        for (std::size_t j = i + 1; j < vertices.size(); ++j) {
            const float dx = vertices[i].x - vertices[j].x;
            const float dy = vertices[i].y - vertices[j].y;
            // Only vertices up to i have passed the finite test so far. A NaN in a later vertex
            // makes the comparison false and is refused by the negation, and an infinite one is
            // refused when the outer loop reaches it.
            if (!(dx * dx + dy * dy >= kMinVertexDistance * kMinVertexDistance)) return kNone;
        }
    }
    // The doubled area is compared with a doubled limit: 2 * 0.005 * 0.005 = 0.00005, an area of
    // 0.000025. This catches four separate points on one line, which pass the distance test. The
    // absolute value accepts either winding.
    if (!(std::fabs(doubleArea(vertices)) > 2.0f * kMinVertexDistance * kMinVertexDistance)) return kNone;
    b2Vec2 points[4];
    for (std::size_t i = 0; i < vertices.size(); ++i)
        points[i].Set(vertices[i].x, vertices[i].y);
    b2PolygonShape shape;
    shape.Set(points, 4);
    return mImpl->addFixture(body, fixtureDef(&shape, material));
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
    // Turns frequency and damping ratio into constants using the bodies' current masses. Masses 1
    // and 3 count as 1 * 3 / (1 + 3) = 0.75, so 2 Hz gives about 0.75 * 12.57 * 12.57 = 118. Mass
    // added later does not update the stiffness, and the spring then swings at another frequency.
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
    // The spot of the body that lies at this point now becomes the grabbed anchor, and
    // setMouseTarget later moves the point it is pulled to. Grabbing away from the centre of mass
    // therefore also turns the body.
    def.target = valid(point);
    def.maxForce = maxForce;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, groundBody, body);
    mImpl->joints.push_back(mImpl->world.CreateJoint(&def));
    return static_cast<JointId>(mImpl->joints.size() - 1);
}

void World::setMouseTarget(JointId id, Vec target) {
    b2Joint* joint = mImpl->joint(id);
    // The type must be checked before the static cast, because distance joints share the same
    // handle table.
    if (joint == nullptr || joint->GetType() != e_mouseJoint) return;
    static_cast<b2MouseJoint*>(joint)->SetTarget(valid(target));
}

void World::step(float dt, int iterations) {
    // A negative or non-finite time becomes a step of 0 seconds: Box2D still updates its contacts,
    // but nothing moves.
    if (!finite(dt) || dt < 0.0f) dt = 0.0f;
    // The bounds are checked after this call returns because Box2D does not allow enabling or
    // disabling a body while it is stepping.
    mImpl->world.Step(dt, iterations, iterations);
    // Bodies that left the world's bounds stand still from now on.
    for (b2Body* body : mImpl->bodies)
        if (body != nullptr && body->IsEnabled() && mImpl->outside(body->GetPosition()))
            body->SetEnabled(false);
}

void World::setContactRecorder(ContactRecorder* recorder) {
    mImpl->recorder = recorder;
}

void World::applyForce(BodyId id, Vec force) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr || !finite(force)) return;
    // Acts at the body's origin, not its centre of mass. When the fixtures sit off centre, the
    // same force therefore also makes the body turn.
    body->ApplyForce(b2Vec2(force.x, force.y), body->GetPosition(), true);
}

void World::applyForceAt(BodyId id, Vec force, Vec point) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr || !finite(force) || !finite(point)) return;
    body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
}

void World::applyTorque(BodyId id, float torque) {
    b2Body* body = mImpl->body(id);
    if (body == nullptr || !finite(torque)) return;
    body->ApplyTorque(torque, true);
}

void World::setAwake(BodyId id, bool awake) {
    // Putting a body to sleep also zeroes its velocity and any force waiting for the next step.
    if (b2Body* body = mImpl->body(id)) body->SetAwake(awake);
}

std::vector<BodyId> World::bodiesAt(Vec point, bool dynamicOnly) const {
    std::vector<BodyId> found;
    if (!finite(point)) return found;
    const b2Vec2 p(point.x, point.y);
    b2AABB box;
    box.lowerBound = p - b2Vec2(0.001f, 0.001f);
    box.upperBound = p + b2Vec2(0.001f, 0.001f);
    FixtureCollector collector;
    // The broad phase compares enlarged boxes, so it also reports fixtures merely near the point;
    // TestPoint below decides exactly. The query limit counts these candidates, not the hits.
    mImpl->world.QueryAABB(&collector, box);
    for (b2Fixture* fixture : collector.found) {
        const b2Body* body = fixture->GetBody();
        if (dynamicOnly && (body->GetType() != b2_dynamicBody || !(body->GetMass() > 0.0f))) continue;
        // A body is added per matching fixture, so one with two overlapping fixtures at the point
        // is listed twice.
        if (fixture->TestPoint(p)) found.push_back(Impl::idOf(body));
    }
    return found;
}

int World::bodyCount() const {
    // Counts table slots, destroyed bodies included, so handles 0 to count - 1 cover every body
    // made so far; use exists to tell which remain.
    return static_cast<int>(mImpl->bodies.size());
}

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

float World::angle(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    return body != nullptr ? body->GetAngle() : 0.0f;
}

float World::mass(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    return body != nullptr ? body->GetMass() : 0.0f;
}

bool World::isDynamic(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    return body != nullptr && body->GetType() == b2_dynamicBody;
}

bool World::isAwake(BodyId id) const {
    const b2Body* body = mImpl->body(id);
    return body != nullptr && body->IsAwake();
}

bool World::exists(BodyId id) const {
    return mImpl->body(id) != nullptr;
}

BodyId World::bodyOf(FixtureId id) const {
    const b2Fixture* fixture = mImpl->fixture(id);
    return fixture != nullptr ? Impl::idOf(fixture->GetBody()) : kNone;
}

} // namespace physics
