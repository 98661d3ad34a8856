// The particle engine on the seeded 15-bit generator, drawn through a recording interface.
#include "effects/particle_system.h"

#include "platform/crt_random.h"
#include "tests/effects/recording_particle_api.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using particle_test::RecordingParticleAPI;

// An emitter whose particles stand still at the emitter with a fixed size and a long life, so a
// test changes only what it looks at.
ParticleEmitter& addQuietEmitter(ParticleSystem& system, RecordingParticleAPI& api) {
    // The reference is taken before the pointer is moved into the system. Moving a unique_ptr does
    // not move the object it owns, so the returned reference stays valid as long as the system
    // keeps the emitter.
    auto emitter = std::make_unique<ParticleEmitter>(api, &system);
    ParticleEmitter& e = *emitter;
    e.mPartType = 0;
    // Life is a range from minimum to maximum, so equal values give exactly 100 seconds whatever
    // the generator returns.
    e.mMinLifeTime = e.mMaxLifeTime = 100;
    // An empty rectangle puts each new particle exactly on the emitter instead of somewhere around
    // it.
    e.mQuadRespSizeX = e.mQuadRespSizeY = 0;
    // The two start sizes are the ends of a range, while the second values of speed, angle and
    // acceleration are spreads added to the first. That is why the sizes are set equal here and
    // the spreads are set to 0. With the end size equal too, the size does not change over the
    // life.
    e.mStartSize0 = e.mStartSize1 = e.mEndSize = 4;
    e.mStartSpeed0 = e.mStartSpeed1 = 0;
    e.mStartAngleMove1 = 0;
    e.mAcceleration0 = e.mAcceleration1 = 0;
    e.mNumGenerateParticle = 1;
    // With 1000 seconds between batches nothing spawns during a test until it sets the interval to
    // 0, which makes every update spawn.
    e.mTimeForGenerate = 1000;
    e.mColor1 = e.mColor2 = e.mColor3 = {1, 1, 1, 1};
    e.mBlendType = 0;
    system.addEmitter(std::move(emitter));
    return e;
}

// The next n values of the generator from the given seed, leaving it seeded again.
std::vector<int> randSequence(unsigned seed, int n) {
    // The generator is seeded a second time after reading, so the code under test draws the very
    // values returned here. Callers must not use the generator between this call and the update
    // they examine.
    platform::SRand(seed);
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(platform::Rand());
    platform::SRand(seed);
    return values;
}

// Maps a generator value from 0 to 32767 onto 0 to 1 with both ends included, the scaling the
// expected values below are built on.
float unit(int value) {
    return static_cast<float>(value) / 32767.0f;
}

// Converting a float outside the range of int is undefined in C++, so the function must handle
// such values itself. Too large becomes INT_MAX, too small INT_MIN, and NAN becomes 0.
TEST(ParticleEngine, RoundsHalvesAwayFromZeroAndSaturates) {
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {
        {1.5f, 2},        {-1.5f, -2},       {2.49f, 2},          {-0.4f, 0},          {NAN, 0},
        {1e30f, INT_MAX}, {-1e30f, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(roundToIntSaturating(c.in), c.out);
    }
}

// Each row lists the live count after every update. Lives are 100 seconds, so no particle dies and
// the count can only grow by whole batches.
TEST(ParticleEngine, SpawnTimerAndCap) {
    struct Case {
        const char* name;
        float interval;
        int batch;
        int cap;
        std::vector<int> liveAfterEachUpdate;
    };
    // With an interval of 0.015 the timer reads 0.01, then 0.02, spawns and returns to 0, so every
    // second update spawns. Carrying the spare 0.005 over would make the third update spawn as
    // well. A batch is taken whole or not at all: with 3 live and a cap of 5, another 3 would make
    // 6, so the count stays at 3.
    const Case cases[] = {
        {"interval 0 spawns every update", 0, 2, 1000, {2, 4, 6, 8}},
        {"the overshoot is dropped: 0.015 s spawns every second 0.01 s update",
         0.015f,
         1,
         1000,
         {0, 1, 1, 2, 2, 3}},
        {"batch 0 never spawns", 0, 0, 1000, {0, 0, 0}},
        {"a cap below the batch never spawns", 0, 3, 2, {0, 0, 0}},
        {"a cap that takes only part of the next batch spawns none of it", 0, 3, 5, {3, 3, 3}},
        {"huge counts do not overflow the cap test", 0, INT_MAX, INT_MAX, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParticleAPI api;
        ParticleSystem system;
        ParticleEmitter& e = addQuietEmitter(system, api);
        e.mTimeForGenerate = c.interval;
        e.mNumGenerateParticle = c.batch;
        e.mMaxParticles = c.cap;
        for (int expected : c.liveAfterEachUpdate) {
            system.update(1.0f); // hundredths: 0.01 s
            EXPECT_EQ(e.liveCount(), expected);
        }
        // The timer restarted whether or not the batch fitted.
        if (c.interval == 0) {
            EXPECT_EQ(e.mSpawnTimer, 0.0f);
        }
    }
}

// The order of the draws is part of the behaviour: swapping two of them would change every effect
// played from a given seed. All ranges are wide here, so each of the eight values affects a field
// that is checked.
TEST(ParticleEngine, SpawnDrawsRandomNumbersInTheListedOrder) {
    RecordingParticleAPI api;
    ParticleSystem system;
    system.setPosition(100, 200);
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mMinLifeTime = 1;
    e.mMaxLifeTime = 3;
    e.mQuadRespSizeX = 10;
    e.mQuadRespSizeY = 20;
    e.mPosType = 1;
    e.mPosX = 5;
    e.mPosY = 7;
    e.mStartSize0 = 8;
    e.mStartSize1 = 32;
    e.mEndSize = 4;
    e.mRndStartFrame = true;
    e.mNumAnimFrame = 6;
    e.mStartAngleMove0 = 1.0f;
    e.mStartAngleMove1 = 0.5f;
    e.mStartSpeed0 = 10;
    e.mStartSpeed1 = 20;
    e.mAcceleration0 = 0.2f;
    e.mAcceleration1 = 0.3f;
    e.mSpeedRotation = 0.75f;
    // Drawn after all settings and directly before the update, so that nothing else can use up a
    // value in between.
    const std::vector<int> r = randSequence(4242, 8);
    e.update(0); // spawns one, and a step of 0 changes nothing of it

    ASSERT_EQ(e.liveCount(), 1);
    const Particle& p = e.particleFromFront(0);
    const float life = 1 + unit(r[0]) * 2;
    EXPECT_FLOAT_EQ(p.life, life);
    // The value is centred by subtracting 16383, so the offset runs from about -5 to +5 for a
    // width of 10. It is added to 105, the system's x of 100 plus the emitter's 5. With mPosType 1
    // the particle holds this absolute position.
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(r[1] - 16383) / 32767.0f * 10 + 105);
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(r[2] - 16383) / 32767.0f * 20 + 207);
    const float size = 8 + unit(r[3]) * 24;
    EXPECT_FLOAT_EQ(p.size, size);
    // The size changes at a constant rate that brings it to the end size of 4 exactly when the
    // life runs out. It therefore depends on the life drawn first.
    EXPECT_FLOAT_EQ(p.sizeSpeed, (4 - size) / life);
    EXPECT_FLOAT_EQ(p.animFrame, unit(r[4]) * 6);
    const float angle = 1.0f + unit(r[5]) * 0.5f;
    EXPECT_FLOAT_EQ(p.dirX, std::cos(angle));
    // The sine is negated because y grows downwards on the screen while angles turn upwards.
    EXPECT_FLOAT_EQ(p.dirY, -std::sin(angle));
    EXPECT_FLOAT_EQ(p.speed, 10 + unit(r[6]) * 20);
    EXPECT_FLOAT_EQ(p.acceleration, 0.2f + unit(r[7]) * 0.3f);
    EXPECT_FLOAT_EQ(p.rotationSpeed, 0.75f);
    EXPECT_EQ(p.rotation, 0.0f);
    // Nothing else was drawn from the generator.
    const int next = platform::Rand();
    // The ninth value must be the next one out, which shows that the spawn used exactly eight. It
    // was fetched before this line because randSequence seeds the generator again.
    EXPECT_EQ(next, randSequence(4242, 9)[8]);
}

// A full turn is 2 × 3.14 = 6.28 here, slightly less than a true circle, and the test would notice
// a more exact constant. The distance grows linearly with the drawn value, so particles gather
// towards the centre.
TEST(ParticleEngine, DiscUsesTheConstant314) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mTypeResp = 1;
    e.mSphereRespRad = 100;
    // The first value goes to the life even though its range is empty, so the angle is r[1] and
    // the distance r[2].
    const std::vector<int> r = randSequence(77, 3);
    e.update(0);
    const float a = unit(r[1]) * 3.14f * 2.0f;
    const float d = unit(r[2]) * 100;
    EXPECT_FLOAT_EQ(e.particleFromFront(0).x, d * std::cos(a));
    EXPECT_FLOAT_EQ(e.particleFromFront(0).y, d * std::sin(a));
}

// Covers area type 2 with an empty point list, where the particle starts at the emitter, and then
// with four points.
TEST(ParticleEngine, PointAreaPicksASpawnPointOrTheOrigin) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mTypeResp = 2;
    e.update(0);
    EXPECT_EQ(e.particleFromFront(0).x, 0.0f);
    // Clears the particle of the first half, so that the front one afterwards comes from the point
    // list.
    e.killParticles();
    for (int i = 0; i < 4; ++i)
        e.addSpawnPoint(10 * i, -i);
    const std::vector<int> r = randSequence(9, 2);
    e.update(0);
    // The scaled value is cut down to an index: 0.6 × 4 = 2.4 gives point 2, which is (20, -2).
    // All four points differ in both coordinates, so a wrong index shows.
    const int index = static_cast<int>(unit(r[1]) * 4);
    EXPECT_EQ(e.particleFromFront(0).x, static_cast<float>(10 * index));
    EXPECT_EQ(e.particleFromFront(0).y, static_cast<float>(-index));
}

// Particles are aged in the same update that creates them, so the first pair has age 0.5 after one
// update and 0.75 after two, while the new pair has 0.25. These fractions are exact in binary,
// which allows exact comparison.
TEST(ParticleEngine, NewestAtTheFrontAndEveryParticleUpdatedInItsBirthStep) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mNumGenerateParticle = 2;
    e.update(0.5f);
    e.update(0.25f);
    ASSERT_EQ(e.liveCount(), 4);
    EXPECT_EQ(e.particleFromFront(0).age, 0.25f);
    EXPECT_EQ(e.particleFromFront(1).age, 0.25f);
    EXPECT_EQ(e.particleFromFront(2).age, 0.75f);
    EXPECT_EQ(e.particleFromFront(3).age, 0.75f);
}

// Also fixes the order inside an update: spawning comes before ageing. In the second update the
// old particle still fills the cap of 1, so none is added, and then it dies, leaving 0. The other
// order would leave 1.
TEST(ParticleEngine, DiesWhenItsAgeReachesItsLife) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mMaxParticles = 1;
    e.mMinLifeTime = e.mMaxLifeTime = 1;
    e.update(0.5f);
    EXPECT_EQ(e.liveCount(), 1);
    e.update(0.5f); // age = life
    EXPECT_EQ(e.liveCount(), 0);
}

// mDtColor and mDtAlpha are the shares of the life that the first stage takes, one for red, green
// and blue and one for alpha. Each step adds the rate of the current stage multiplied by the step
// length.
TEST(ParticleEngine, ColourAndAlphaStages) {
    struct Case {
        const char* name;
        float dtColor;
        float dtAlpha;
        float steps[3];
        float red;
        float alpha;
    };
    // colour 1 → 2 → 3: red 1 → 0.5 → 0, alpha 0 → 1 → 0, life 1 s.
    const Case cases[] = {
        {"both first stages", 0.5f, 0.5f, {0.25f, 0, 0}, 0.75f, 0.5f},
        {"second stages after the first; alpha stops at colour 3", 0.5f, 0.5f, {0.25f, 0.5f, 0}, 0.25f, 0},
        {"dtColor 0 skips the first colour stage", 0, 0.5f, {0.25f, 0, 0}, 0.875f, 0.5f},
        {"dtAlpha 1 keeps alpha in its first stage for the whole life",
         0.5f,
         1,
         {0.25f, 0.25f, 0.25f},
         0.25f,
         0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParticleAPI api;
        ParticleSystem system;
        ParticleEmitter& e = addQuietEmitter(system, api);
        e.mTimeForGenerate = 0;
        // A cap of 1 keeps later updates from adding particles, so the front one stays the one
        // being followed.
        e.mMaxParticles = 1;
        e.mMinLifeTime = e.mMaxLifeTime = 1;
        e.mColor1 = {1, 1, 1, 0};
        e.mColor2 = {0.5f, 1, 1, 1};
        e.mColor3 = {0, 1, 1, 0};
        e.mDtColor = c.dtColor;
        e.mDtAlpha = c.dtAlpha;
        // Unused steps are padded with 0 and skipped.
        for (float step : c.steps)
            if (step > 0) e.update(step);
        ASSERT_EQ(e.liveCount(), 1);
        EXPECT_FLOAT_EQ(e.particleFromFront(0).red, c.red);
        EXPECT_FLOAT_EQ(e.particleFromFront(0).alpha, c.alpha);
    }
}

// The system moves between two updates after the particle was born at the origin. Type 0 is drawn
// relative to the system's current place, type 1 at the place of birth.
TEST(ParticleEngine, PosType0FollowsTheSystemAndPosType1StaysWhereBorn) {
    for (int posType : {0, 1}) {
        SCOPED_TRACE(posType);
        RecordingParticleAPI api;
        ParticleSystem system;
        ParticleEmitter& e = addQuietEmitter(system, api);
        e.mPosType = posType;
        e.mTimeForGenerate = 0;
        e.mMaxParticles = 1;
        system.update(1);
        system.setPosition(100, 50);
        system.update(1);
        system.draw(api, true);
        // The 4 by 4 square is centred on the particle, so the corner lies 2 before it on each
        // axis: 100 - 2 = 98 and 50 - 2 = 48.
        const std::string expected = posType == 0 ? "fill 98,48,4,4" : "fill -2,-2,4,4";
        EXPECT_EQ(api.calls,
                  (std::vector<std::string>{"blend 0", "color 1.000 1.000 1.000 1.000", expected}));
    }
}

TEST(ParticleEngine, MotionWindGravityAndRotation) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mMaxParticles = 1;
    e.mStartAngleMove0 = 0; // to the right
    e.mStartSpeed0 = 10;
    e.mAcceleration0 = 0.5f;
    e.mWindDirX = 0;
    // The wind direction is used as given, without being brought to length 1, so a 2 here doubles
    // the force.
    e.mWindDirY = 2;
    e.mWindForce = 3;
    e.mGravityForce = 4;
    e.mSpeedRotation = 2;
    e.update(0.5f);
    const Particle& p = e.particleFromFront(0);
    EXPECT_FLOAT_EQ(p.x, 5);                // 10 px/s × 0.5 s
    EXPECT_FLOAT_EQ(p.y, 3);                // wind (0, 2) × 0.5 × 3; gravity starts at 0
    EXPECT_FLOAT_EQ(p.gravityVelocity, 20); // 0.5 × 10 × 4
    EXPECT_FLOAT_EQ(p.speed, 35);           // + 0.5 × 100 × 0.5
    EXPECT_FLOAT_EQ(p.rotation, -1);
    // The second step shows that a particle moves with the speeds it had before the step, which
    // are raised afterwards. It moves 35 × 0.5 = 17.5 to the right, and down by 3 from the wind
    // plus 20 × 0.5 = 10 from gravity.
    e.update(0.5f);
    EXPECT_FLOAT_EQ(p.x, 5 + 17.5f);
    EXPECT_FLOAT_EQ(p.y, 3 + 3 + 10);
}

// With mRotateMoveVector set, the rotation speed also turns the flight direction. Here it turns by
// 1 × 0.5 = 0.5 radians, starting from (1, 0).
TEST(ParticleEngine, RotatingMoveVectorTurnsTheDirection) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mMaxParticles = 1;
    e.mStartAngleMove0 = 0;
    e.mSpeedRotation = 1;
    e.mRotateMoveVector = true;
    e.update(0.5f);
    const Particle& p = e.particleFromFront(0);
    // dirX' = cos α, then dirY' = sin α × dirX' (the new x), normalised.
    const float x = std::cos(0.5f);
    // Because the new x enters the calculation of y, the result is about (0.902, 0.432) and not
    // the (0.878, 0.479) of a true rotation. The length has to be restored afterwards, or the
    // particle would change speed while turning.
    const float y = std::sin(0.5f) * x;
    const float length = std::sqrt(x * x + y * y);
    EXPECT_FLOAT_EQ(p.dirX, x / length);
    EXPECT_FLOAT_EQ(p.dirY, y / length);
}

// A particle at the origin flying straight down at 100 px/s towards a wall at y = 5.
ParticleEmitter& addFallingParticle(ParticleSystem& system, RecordingParticleAPI& api, float wallX0,
                                    float wallX1) {
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mTimeForGenerate = 0;
    e.mMaxParticles = 1;
    // Minus a quarter turn: the direction's y is the negated sine, so it becomes +1, which is down
    // on the screen.
    e.mStartAngleMove0 = -1.5707964f;
    e.mStartSpeed0 = 100;
    CollisionLine line;
    // The first two numbers of a point are its absolute position and the last two its position
    // relative to the system. The absolute ones are left at 0 here and filled in by setPosition
    // below.
    line.points.push_back({0, 0, wallX0, 5});
    line.points.push_back({0, 0, wallX1, 5});
    e.mCollisionLines.push_back(line);
    // Needed even though the system does not move: this call computes the walls' absolute points,
    // which would otherwise all remain at (0, 0).
    system.setPosition(0, 0);
    return e;
}

// One update of 0.1 s takes the particle from y = 0 to y = 10, across the wall at 5. With the flag
// it is removed in that same update.
TEST(ParticleEngine, CrossingAWallDestroysWithTheFlag) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addFallingParticle(system, api, -10, 10);
    e.mDestroyForCollision = true;
    e.update(0.1f);
    EXPECT_EQ(e.liveCount(), 0);
}

TEST(ParticleEngine, CrossingAWallBouncesAtThreeQuartersSlowingFivePercentPerUpdate) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addFallingParticle(system, api, -10, 10);
    e.update(0.1f);
    ASSERT_EQ(e.liveCount(), 1);
    // The reference is kept through the later updates. The cap of 1 and the long life mean that no
    // particle is added or removed meanwhile.
    Particle& p = e.particleFromFront(0);
    EXPECT_EQ(p.y, 0.0f); // put back where the step began
    // Compared with a tolerance because the cosine of the rounded angle is not exactly 0.
    EXPECT_NEAR(p.bounceX, 0, 1e-4);
    EXPECT_FLOAT_EQ(p.bounceY, -75); // 0.75 × 10 px / 0.1 s, mirrored upward
    EXPECT_EQ(p.speed, 0.0f);
    e.update(0.1f);
    EXPECT_FLOAT_EQ(p.y, -7.5f);
    EXPECT_FLOAT_EQ(p.bounceY, -71.25f);
    e.update(0.1f);
    EXPECT_FLOAT_EQ(p.y, -7.5f - 7.125f);
}

// A crossing needs two segments that both have a length. A wall of two equal points has no
// direction to reflect from, and a particle that does not move cannot cross anything.
TEST(ParticleEngine, ZeroLengthWallsAndStepsNeverCross) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addFallingParticle(system, api, 0, 0); // two equal points
    e.mCollisionLines[0].points[0].relY = e.mCollisionLines[0].points[1].relY = 5;
    system.setPosition(0, 0);
    e.update(0.1f);
    ASSERT_EQ(e.liveCount(), 1);
    // The full 10 pixels were travelled, past the point at y = 5, so the wall had no effect.
    EXPECT_NEAR(e.particleFromFront(0).y, 10, 1e-3);
    // A resting particle on a wall: its step has no length.
    Particle& p = e.particleFromFront(0);
    p.speed = 0;
    // The point wall is replaced by a real one at y = 10. The absolute values are recomputed by
    // the setPosition that follows, and the particle is then placed exactly on the wall.
    e.mCollisionLines[0].points[0] = {0, 0, -10, 10};
    e.mCollisionLines[0].points[1] = {0, 0, 10, 10};
    system.setPosition(0, 0);
    p.y = 10;
    e.update(0.1f);
    EXPECT_EQ(p.y, 10.0f);
    EXPECT_EQ(p.bounceY, 0.0f);
    system.draw(api, true);
    // The last recorded call is the square around (0, 10), so the particle is still alive and at a
    // finite place.
    EXPECT_EQ(api.calls.back(), "fill -2,8,4,4");
}

// Walls are placed by the system's position plus their relative point: 10 + 3 = 13 and 20 + 4 =
// 24. The emitter's own offset of 1000 moves where particles start but not the walls.
TEST(ParticleEngine, CollisionLinesFollowTheSystemNotTheEmitterOffset) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mPosX = 1000;
    e.mCollisionLines.push_back({{{0, 0, 3, 4}}});
    system.setPosition(10, 20);
    EXPECT_EQ(e.mCollisionLines[0].points[0].absX, 13.0f);
    EXPECT_EQ(e.mCollisionLines[0].points[0].absY, 24.0f);
}

TEST(ParticleEngine, EveryMaskPixelButOpaqueBlackSpawns) {
    RecordingParticleAPI api;
    // Pixels are listed row by row. The two equal to 0xFF000000 are left out, at (0, 0) and (1,
    // 1). One differing bit is enough to count, such as the lowest in 0xFF000001, and so is black
    // that is not fully opaque.
    api.pictures["mask.png"] = {
        3, 2, {0xFF000000u, 0x00000000u, 0xFFFFFFFFu, 0xFF000001u, 0xFF000000u, 0x80000000u}};
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.loadSpawnMask(api, "mask.png");
    EXPECT_EQ(e.spawnPoints(), (std::vector<SpawnPoint>{{1, 0}, {2, 0}, {0, 1}, {2, 1}}));
    EXPECT_EQ(e.mRespMaskName, "mask.png");
    // Loading a mask fills the point list without selecting area type 2, so the points have no
    // effect until the caller sets the type.
    EXPECT_EQ(e.mTypeResp, 0); // left as it was
    // A mask that cannot be loaded empties the list; the points of the previous mask do not stay
    // behind.
    e.loadSpawnMask(api, "missing.png");
    EXPECT_TRUE(e.spawnPoints().empty());
}

TEST(ParticleEngine, SpawnMaskFromBytesAboveTheThreshold) {
    RecordingParticleAPI api;
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    // Two samples per pixel, 3 × 2 pixels; only the first byte of each sample counts.
    const std::uint8_t bytes[] = {10, 255, 11, 0, 200, 0, /* row 2 */ 0, 0, 11, 0, 10, 0};
    // Each pixel takes two bytes, and the last argument, 10, must be exceeded and not just
    // reached. The pixels with 11, 200 and 11 pass, at (1, 0), (2, 0) and (1, 1). The two 1s
    // before it are subtracted from the coordinates, which gives (0, -1), (1, -1) and (0, 0). The
    // 255 beside the first 10 would add a point if second bytes counted.
    e.setSpawnMask(bytes, 2, 3, 2, 1, 1, 10);
    EXPECT_EQ(e.spawnPoints(), (std::vector<SpawnPoint>{{0, -1}, {1, -1}, {0, 0}}));
    // Unlike loadSpawnMask, this call selects area type 2 itself.
    EXPECT_EQ(e.mTypeResp, 2);
}

// Runs once with the strip's own four frames and once with a count of 0, where the first frame is
// drawn in both draws.
TEST(ParticleEngine, StripFramesWrapAndZeroFramesDrawTheFirst) {
    for (int frames : {4, 0}) {
        SCOPED_TRACE(frames);
        RecordingParticleAPI api;
        api.pictures["strip.png"] = {40, 10, {}};
        ParticleSystem system;
        ParticleEmitter& e = addQuietEmitter(system, api);
        e.setSprite(api, "strip.png");
        EXPECT_EQ(e.mNumAnimFrame, 4);
        e.mPartType = 2;
        // Set after setSprite, which would otherwise replace the count with 40 / 10 = 4.
        e.mNumAnimFrame = frames;
        e.mStartSize0 = e.mStartSize1 = e.mEndSize = 10;
        e.mAnimSpeed = 100;
        e.mTimeForGenerate = 0;
        e.mMaxParticles = 1;
        // At 100 frames per second, 0.035 s leads to frame 3.5. The fraction is cut for drawing,
        // so the source starts at 3 × 10 = 30.
        e.update(0.035f);
        system.draw(api, true);
        e.update(0.01f);
        system.draw(api, true);
        // The next 0.01 s would reach 4.5, which is past the last frame. The position goes back to
        // exactly 0 and does not keep the extra 0.5.
        EXPECT_EQ(e.particleFromFront(0).animFrame, 0.0f);
        const std::string first = frames == 4 ? "rect strip.png -5,-5,10,10 from 30,0,10,10"
                                              : "rect strip.png -5,-5,10,10 from 0,0,10,10";
        // Each draw records three calls, blend, colour and picture, so the pictures are at index 2
        // and 5.
        EXPECT_EQ(api.calls[2], first);
        EXPECT_EQ(api.calls[5], "rect strip.png -5,-5,10,10 from 0,0,10,10");
    }
}

TEST(ParticleEngine, StripFramesBeyondTheSpriteAreClipped) {
    RecordingParticleAPI api;
    api.pictures["strip.png"] = {25, 10, {}}; // two whole frames and half a third
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.setSprite(api, "strip.png");
    e.mPartType = 2;
    // The count is raised above what the picture holds, so that frames 2 and 3 can be selected at
    // all.
    e.mNumAnimFrame = 5;
    e.mStartSize0 = e.mStartSize1 = e.mEndSize = 10;
    e.mTimeForGenerate = 0;
    e.mMaxParticles = 1;
    e.update(0);
    for (float frame : {2.0f, 3.0f}) {
        // The frame is set by hand and no update follows, so the draw sees exactly this number.
        // Frame 2 starts at 20 and has 5 of its 10 columns left in the 25 wide picture. The target
        // stays 10 wide, so that half is stretched. Frame 3 would start at 30, outside the
        // picture, and is not drawn.
        e.particleFromFront(0).animFrame = frame;
        api.calls.clear();
        system.draw(api, true);
        if (frame == 2.0f)
            EXPECT_EQ(api.calls[2], "rect strip.png -5,-5,10,10 from 20,0,5,10");
        else
            EXPECT_EQ(api.calls.size(), 2u); // blend, colour: frame 3 lies outside
    }
}

// Records the whole call list for three emitters that differ in blend type, rotation and sprite.
// Both order and count matter, since the blend mode is state of the interface that stays in force
// for later drawing.
TEST(ParticleEngine, DrawCallSequence) {
    RecordingParticleAPI api;
    api.pictures["spot.png"] = {16, 16, {}};
    ParticleSystem system;
    ParticleEmitter& sprites = addQuietEmitter(system, api);
    sprites.setSprite(api, "spot.png");
    sprites.mPartType = 1;
    // Type 2 draws the particles twice, first with blend 0 and then with blend 1.
    sprites.mBlendType = 2;
    sprites.mStartSize0 = sprites.mStartSize1 = sprites.mEndSize = 7.2f;
    sprites.mSpeedRotation = 1;
    sprites.mTimeForGenerate = 0;
    sprites.mMaxParticles = 1;
    ParticleEmitter& squares = addQuietEmitter(system, api);
    squares.mPartType = 1; // a sprite type without a sprite draws squares
    squares.mBlendType = 1;
    squares.mTimeForGenerate = 0;
    squares.mMaxParticles = 1;
    ParticleEmitter& unrotated = addQuietEmitter(system, api);
    unrotated.setSprite(api, "spot.png");
    unrotated.mPartType = 1;
    unrotated.mStartSize0 = unrotated.mStartSize1 = unrotated.mEndSize = 7.2f;
    unrotated.mTimeForGenerate = 0;
    unrotated.mMaxParticles = 1;
    system.setPosition(10.5f, -3.5f);
    // The system takes hundredths of a second, unlike the emitter's own update, which takes
    // seconds.
    system.update(50); // 0.5 s: rotation −0.5
    api.calls.clear();
    system.draw(api, false);
    EXPECT_TRUE(api.calls.empty()); // not mandatory, not forced
    system.draw(api, true);
    // The centre (10.5, -3.5) is rounded away from zero to (11, -4) before half the size is
    // subtracted. For the unrotated sprite 7.2 becomes 7 and half of it 3, which gives (8, -7).
    // The rotated sprite is passed its centre and the scale 7.2 / 16 = 0.45. Blend types 1 and 2
    // end by setting blend 0 again, so the next emitter or other drawing is not left additive.
    const std::vector<std::string> expected = {
        // The last emitter first: the unrotated sprite, rounded size.
        "blend 0", "color 1.000 1.000 1.000 1.000", "rect spot.png 8,-7,7,7 from 0,0,16,16",
        // Additive squares.
        "blend 1", "color 1.000 1.000 1.000 1.000", "fill 9,-6,4,4", "blend 0",
        // Two passes of the rotated sprite, scaled by the unrounded size over the height.
        "blend 0", "color 1.000 1.000 1.000 1.000", "rotated spot.png 11 -4 -0.5000 0.4500 from 0,0,16,16",
        "blend 1", "color 1.000 1.000 1.000 1.000", "rotated spot.png 11 -4 -0.5000 0.4500 from 0,0,16,16",
        "blend 0"};
    EXPECT_EQ(api.calls, expected);
}

// Covers the sprite's effect on type and frame count, both when an emitter is built and when
// setSprite is called later.
TEST(ParticleEngine, SpriteSetsFramesOrFallsBackToSquares) {
    RecordingParticleAPI api;
    api.pictures["wide.png"] = {50, 10, {}};
    // A new emitter takes its type and frames from the default sprite: without it, squares.
    for (const bool defaultSprite : {true, false}) {
        SCOPED_TRACE(defaultSprite);
        RecordingParticleAPI fresh;
        // The picture is 64 by 32, so the frame count is 2. The type is 1 all the same, so having
        // several frames does not by itself make it type 2.
        if (defaultSprite) fresh.pictures["data/particles/gfx_spot_01.png"] = {64, 32, {}};
        ParticleSystem owner;
        const ParticleEmitter built(fresh, &owner);
        EXPECT_EQ(built.mPartType, defaultSprite ? 1 : 0);
        EXPECT_EQ(built.mNumAnimFrame, defaultSprite ? 2 : 0);
        EXPECT_EQ(built.sprite() != nullptr, defaultSprite);
    }
    ParticleSystem system;
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.mPartType = 2;
    e.setSprite(api, "wide.png");
    EXPECT_EQ(e.mNumAnimFrame, 5);
    // A sprite that loads leaves the chosen type alone, while one that fails replaces it with 0.
    // The failed name is still stored.
    EXPECT_EQ(e.mPartType, 2);
    e.setSprite(api, "missing.png");
    EXPECT_EQ(e.sprite(), nullptr);
    EXPECT_EQ(e.mPartType, 0);
    EXPECT_EQ(e.mSpriteName, "missing.png");
}

// A clone is a fresh start of the same effect: settings, spawn points, walls and position are
// carried over, live particles are not.
TEST(ParticleEngine, CloneCopiesSettingsNotParticles) {
    RecordingParticleAPI api;
    api.pictures["spot.png"] = {16, 16, {}};
    ParticleSystem system(true);
    system.setPosition(3, 4);
    ParticleEmitter& e = addQuietEmitter(system, api);
    e.setSprite(api, "spot.png");
    e.mName = "A";
    e.mTimeForGenerate = 0;
    e.addSpawnPoint(1, 2);
    e.mCollisionLines.push_back({{{0, 0, 1, 1}, {0, 0, 2, 2}}});
    // Repeated because the wall was added after the first call. This computes its absolute points,
    // and the second one becomes 3 + 2 = 5 on x, the value checked in the copy.
    system.setPosition(3, 4);
    // Gives the original a live particle, so that the count of 0 in the copy means something.
    system.update(1);
    // Emptied so that the list holds just what the clone itself requests.
    api.createdImages.clear();
    std::unique_ptr<ParticleSystem> copy = system.clone(api);
    EXPECT_TRUE(copy->isMandatory());
    EXPECT_EQ(copy->getX(), 3.0f);
    ASSERT_EQ(copy->emitters().size(), 1u);
    const ParticleEmitter& c = *copy->emitters()[0];
    EXPECT_EQ(c.mName, "A");
    EXPECT_EQ(c.liveCount(), 0);
    EXPECT_EQ(c.spawnPoints(), e.spawnPoints());
    EXPECT_EQ(c.mCollisionLines[0].points[1].absX, 5.0f);
    // The copied emitter must belong to the new system; one still tied to the original would
    // follow the wrong position.
    EXPECT_EQ(c.owner(), copy.get());
    ASSERT_NE(c.sprite(), nullptr);
    EXPECT_EQ(api.createdImages, (std::vector<std::string>{"spot.png"})); // fetched again by name
}

} // namespace
