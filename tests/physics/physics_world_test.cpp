// physics::World on Box2D itself. The library stops the process on a failed assertion, so the
// degenerate shapes below only pass because the adapter refuses them before they reach it.
// Positions are not asserted (the solver's details are not ours): counts, states, directions.

#include "physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using physics::BodyDef;
using physics::BodyId;
using physics::ContactRecorder;
using physics::Material;
using physics::Vec;
using physics::World;

// Checks the physics adapter through its public calls: bodies and fixtures are made and addressed
// by ids, the world is stepped by hand, and the tests read back contacts, point queries and body
// states. Two helpers build the usual scene of a static floor and a dynamic box. Most tests switch
// gravity off, so that a body moves only by what the test does to it. Refused shapes and removed
// bodies must give neutral answers and leave the world fit for further steps.
constexpr float kStep = 1.0f / 60.0f;

// Y points up, so gravity is negative. The two corners bound the world, far enough out that the
// box never reaches them.
World downwardWorld() {
    return World(Vec{0.0f, -10.0f}, true, Vec{-100.0f, -100.0f}, Vec{100.0f, 100.0f});
}

// half is half the side: the default gives a 1 × 1 box, which at density 1 has mass 1. The check
// is an EXPECT because GoogleTest's ASSERT cannot be used in a function that returns a value.
BodyId dynamicBox(World& world, Vec at, float half = 0.5f) {
    BodyDef def;
    def.position = at;
    def.dynamic = true;
    const BodyId body = world.createBody(def);
    EXPECT_NE(world.addBox(body, half, half, Material{1.0f, 0.2f, 0.0f}), physics::kNone);
    return body;
}

// A static floor: a flat quadrilateral 10 wide and 1 thick with its top at y = 0.
BodyId floorWall(World& world) {
    const BodyId wall = world.createBody(Vec{0.0f, -0.5f}, false, true);
    // Corners are relative to the body, whose centre is at y −0.5, so the upper ones at +0.5 land
    // on y = 0. They run counter-clockwise.
    const std::array<Vec, 4> quad{Vec{5.0f, 0.5f}, Vec{-5.0f, 0.5f}, Vec{-5.0f, -0.5f}, Vec{5.0f, -0.5f}};
    // No bounce: the box stays on the floor once it touches it.
    EXPECT_NE(world.addPolygon(wall, quad, Material{0.0f, 0.2f, 0.0f}), physics::kNone);
    return wall;
}

TEST(PhysicsWorld, ABoxOnAWallRecordsAnAddedPointThenPersistingOnesWithTheNormalFromAToB) {
    World world = downwardWorld();
    const BodyId wall = floorWall(world);
    // The box's lower side starts at 0.6 − 0.5 = 0.1 above the floor. Falling that far takes about
    // 0.14 s, so the 60 steps cover both the landing and the rest.
    const BodyId box = dynamicBox(world, Vec{0.0f, 0.6f});
    ContactRecorder recorder;
    world.setContactRecorder(&recorder);

    bool sawAdded = false;
    bool sawPersisted = false;
    for (int i = 0; i < 60; ++i) {
        // The recorder collects until it is reset, so clearing it before each step leaves just
        // that step's points.
        recorder.resetContacts();
        world.step(kStep, 10);
        for (int c = 0; c < recorder.contactCount(); ++c) {
            const ContactRecorder::Point& p = recorder.contact(c);
            // Which of the two bodies is A is up to the library; the test accepts both orders and
            // turns the expected normal accordingly.
            ASSERT_TRUE((p.bodyA == wall && p.bodyB == box) || (p.bodyA == box && p.bodyB == wall));
            EXPECT_EQ(world.bodyOf(p.fixtureA), p.bodyA);
            EXPECT_EQ(world.bodyOf(p.fixtureB), p.bodyB);
            // The box rests on top of the floor: from A to B is up when A is the floor.
            const float up = p.bodyA == wall ? 1.0f : -1.0f;
            EXPECT_NEAR(p.normal.y, up, 1e-3f);
            if (p.state == ContactRecorder::kAdded) {
                // Holds for the whole run only because the box lands once: a bounce would end the
                // contact and add new points after persisting ones.
                EXPECT_FALSE(sawPersisted) << "a point is added before it persists";
                sawAdded = true;
            } else {
                EXPECT_EQ(p.state, ContactRecorder::kPersisted);
                sawPersisted = true;
            }
        }
    }
    EXPECT_TRUE(sawAdded);
    EXPECT_TRUE(sawPersisted);
}

TEST(PhysicsWorld, AFullContactBufferDropsFurtherPoints) {
    ContactRecorder recorder;
    ContactRecorder::Point point;
    // Ids count up with the points, so the last stored id shows that the first kCapacity points
    // were kept and the five later ones dropped, not written over older ones.
    for (int i = 0; i < ContactRecorder::kCapacity + 5; ++i) {
        point.id = i;
        recorder.record(point);
    }
    EXPECT_EQ(recorder.contactCount(), ContactRecorder::kCapacity);
    EXPECT_EQ(recorder.contact(ContactRecorder::kCapacity - 1).id, ContactRecorder::kCapacity - 1);
    recorder.resetContacts();
    EXPECT_EQ(recorder.contactCount(), 0);
}

// No gravity, so the box still covers 1.5 to 2.5 both ways after the step. The flag limits the
// answer to dynamic bodies: the same point inside the floor gives nothing with it and the wall
// without it.
TEST(PhysicsWorld, APointQueryFindsTheBoxUnderItAndNotAStaticWall) {
    World world(Vec{}, true, Vec{-100.0f, -100.0f}, Vec{100.0f, 100.0f});
    const BodyId wall = floorWall(world);
    const BodyId box = dynamicBox(world, Vec{2.0f, 2.0f});
    world.step(kStep, 10);

    EXPECT_EQ(world.bodiesAt(Vec{2.1f, 1.9f}, true), std::vector<BodyId>{box});
    EXPECT_TRUE(world.bodiesAt(Vec{0.0f, -0.5f}, true).empty()) << "inside the wall only";
    EXPECT_EQ(world.bodiesAt(Vec{0.0f, -0.5f}, false), std::vector<BodyId>{wall});
    EXPECT_TRUE(world.bodiesAt(Vec{3.0f, 3.0f}, true).empty()) << "beside the box";
}

TEST(PhysicsWorld, AForceWakesASleepingBodyAndPushesItItsWay) {
    World world(Vec{}, true, Vec{-100.0f, -100.0f}, Vec{100.0f, 100.0f});
    const BodyId box = dynamicBox(world, Vec{});
    // The body is put to sleep by hand. A sleeping body is not moved by the solver, so the force
    // has to wake it or the step would change nothing.
    world.setAwake(box, false);
    ASSERT_FALSE(world.isAwake(box));
    world.applyForce(box, Vec{50.0f, 0.0f});
    EXPECT_TRUE(world.isAwake(box));
    world.step(kStep, 10);
    EXPECT_GT(world.position(box).x, 0.0f);
    EXPECT_NEAR(world.position(box).y, 0.0f, 1e-4f);

    // The angle is compared with its value before the torque, as the body is already moving from
    // the force.
    const float before = world.angle(box);
    world.applyTorque(box, 5.0f);
    world.step(kStep, 10);
    EXPECT_GT(world.angle(box), before) << "a positive torque turns counter-clockwise";
    EXPECT_GT(world.mass(box), 0.0f) << "mass comes from the box's density";
    EXPECT_TRUE(world.isDynamic(box));
}

TEST(PhysicsWorld, ABodyLeavingTheBoundsIsDisabled) {
    World world(Vec{}, true, Vec{-1.0f, -1.0f}, Vec{1.0f, 1.0f});
    // The box ends at x 0.95, just inside the bound at 1. Its mass is 0.1 × 0.1 = 0.01, so the
    // force throws it out within a few steps; the loop stops as soon as it is disabled.
    const BodyId box = dynamicBox(world, Vec{0.9f, 0.0f}, 0.05f);
    world.applyForce(box, Vec{2000.0f, 0.0f});
    for (int i = 0; i < 10 && world.isEnabled(box); ++i)
        world.step(kStep, 10);
    EXPECT_FALSE(world.isEnabled(box));
    const float x = world.position(box).x;
    world.step(kStep, 10);
    // Exact equality is right here: a disabled body is left out of the step, so its position is
    // not recomputed at all.
    EXPECT_EQ(world.position(box).x, x) << "a disabled body stands still";
}

TEST(PhysicsWorld, DegenerateShapesNeverReachBox2D) {
    World world(Vec{}, true, Vec{-100.0f, -100.0f}, Vec{100.0f, 100.0f});
    BodyDef def;
    def.dynamic = true;
    const BodyId body = world.createBody(def);
    const Material material{1.0f, 0.2f, 0.4f};
    // Both sides zero, one side zero, not a number and negative: each must be refused by itself.
    EXPECT_EQ(world.addBox(body, 0.0f, 0.0f, material), physics::kNone);
    EXPECT_EQ(world.addBox(body, 0.5f, 0.0f, material), physics::kNone);
    EXPECT_EQ(world.addBox(body, NAN, 0.5f, material), physics::kNone);
    EXPECT_EQ(world.addBox(body, -1.0f, 0.5f, material), physics::kNone);

    const struct {
        const char* what;
        std::array<Vec, 4> quad;
    } refused[] = {
        // A wall along an edge shorter than a pixel (0.01 world units), 10 pixels thick: its
        // two ends lie closer than Box2D welds.
        {"edge of a fraction of a pixel",
         {Vec{0.002f, 0.05f}, Vec{0.002f, -0.05f}, Vec{0.0f, -0.05f}, Vec{0.0f, 0.05f}}},
        {"all points on a line", {Vec{0.0f, 0.0f}, Vec{1.0f, 0.0f}, Vec{2.0f, 0.0f}, Vec{3.0f, 0.0f}}},
        {"one point four times", {Vec{1.0f, 1.0f}, Vec{1.0f, 1.0f}, Vec{1.0f, 1.0f}, Vec{1.0f, 1.0f}}},
        {"not a number", {Vec{NAN, 0.0f}, Vec{1.0f, 0.0f}, Vec{1.0f, 1.0f}, Vec{0.0f, 1.0f}}},
    };
    for (const auto& shape : refused)
        EXPECT_EQ(world.addPolygon(body, shape.quad, material), physics::kNone) << shape.what;
    // The body stands at the origin and several of the refused shapes touch that point, so a
    // fixture made by mistake could show up here.
    EXPECT_TRUE(world.bodiesAt(Vec{0.0f, 0.0f}, false).empty()) << "no fixture was made";

    // A one-pixel edge is still a wall.
    const std::array<Vec, 4> pixel{Vec{0.01f, 0.05f}, Vec{0.01f, -0.05f}, Vec{0.0f, -0.05f},
                                   Vec{0.0f, 0.05f}};
    // The accepted side of the limit: 0.01 wide where 0.002 was refused. The step afterwards lets
    // the library work with the thin shape.
    EXPECT_NE(world.addPolygon(body, pixel, material), physics::kNone);
    world.step(kStep, 10);
}

// An id stays usable after its body is gone: queries answer false, 0 or kNone, a second removal
// reports false and a force does nothing. The other body and the next step must be unaffected.
TEST(PhysicsWorld, ARemovedBodyAnswersAsUnknown) {
    World world(Vec{}, true, Vec{-100.0f, -100.0f}, Vec{100.0f, 100.0f});
    const BodyId box = dynamicBox(world, Vec{1.0f, 1.0f});
    const BodyId other = dynamicBox(world, Vec{5.0f, 5.0f});
    ASSERT_TRUE(world.destroyBody(box));
    EXPECT_FALSE(world.exists(box));
    EXPECT_FALSE(world.destroyBody(box));
    EXPECT_EQ(world.mass(box), 0.0f);
    EXPECT_EQ(world.addBox(box, 0.5f, 0.5f, Material{}), physics::kNone);
    world.applyForce(box, Vec{1.0f, 1.0f});
    EXPECT_TRUE(world.bodiesAt(Vec{1.0f, 1.0f}, false).empty());
    EXPECT_TRUE(world.exists(other));
    world.step(kStep, 10);
}

} // namespace
