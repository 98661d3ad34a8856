#pragma once

// The particle engine: a ParticleSystem is a list of ParticleEmitters; each emitter spawns
// particles on a timer inside a spawn area (box, disc or points of a mask), moves them under
// speed, acceleration, wind and gravity, ramps colour, alpha and size over their life,
// optionally bounces them off collision polylines and draws them as squares, sprites or sprite
// strips. Images and drawing go through ParticleSystemAPI only; random numbers are the
// platform's 15-bit rand (r = rand() / 32767). Main thread only.
//
// Time: ParticleSystem::update counts in hundredths of a second, ParticleEmitter::update in
// seconds.

#include "effects/particle_system_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParticleSystem;
class ParticleEmitter;

// Nearest integer, halves away from zero; saturates at the int range, NaN gives 0. Every
// float position and size that reaches the drawing interface goes through it.
[[nodiscard]] int roundToIntSaturating(float value);

// File values that size allocations and the work of each update are bounded: at most this
// many live particles per spawn, per emitter and in the whole system (the reader lowers larger
// values, a later emitter's to what the earlier ones left, and says so once per emitter). The
// game's effects use a few hundred; ten thousand sprites are already more than a frame can draw.
inline constexpr int kMaxLiveParticles = 10000;
// At most this many wall segments per emitter (the reader drops the rest and says so): every
// live particle is tested against every segment on every update.
inline constexpr int kMaxCollisionSegments = 64;

struct CollisionPoint {
    float absX = 0;
    float absY = 0;
    float relX = 0;
    float relY = 0;
};

// Consecutive points form wall segments; the absolute coordinates are the owning system's
// position plus the relative ones.
struct CollisionLine {
    std::vector<CollisionPoint> points;
};

struct SpawnPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const SpawnPoint&, const SpawnPoint&) = default;
};

struct Particle {
    bool alive = true;
    float life = 0;
    float age = 0;
    // Relative to the emitter for posType 0, screen coordinates for posType 1.
    float x = 0;
    float y = 0;
    float size = 0;
    float sizeSpeed = 0;
    float animFrame = 0;
    float red = 0, green = 0, blue = 0, alpha = 0;
    // Stage one (to colour 2) and stage two (to colour 3), per second.
    float redSpeed1 = 0, greenSpeed1 = 0, blueSpeed1 = 0, alphaSpeed1 = 0;
    float redSpeed2 = 0, greenSpeed2 = 0, blueSpeed2 = 0, alphaSpeed2 = 0;
    float dirX = 0;
    float dirY = 0;
    float speed = 0;
    float acceleration = 0;
    float rotationSpeed = 0;
    float rotation = 0;
    float gravityVelocity = 0;
    float bounceX = 0;
    float bounceY = 0;
};

struct ParticleColor {
    float red = 0, green = 0, blue = 0, alpha = 0;
};

class ParticleEmitter {
public:
    // The defaults below, and the default sprite loaded through the api.
    ParticleEmitter(ParticleSystemAPI& api, ParticleSystem* owner);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Every setting copied, the sprite fetched again by name; no particles.
    [[nodiscard]] std::unique_ptr<ParticleEmitter> clone(ParticleSystemAPI& api, ParticleSystem* owner) const;
    // The old sprite dropped, the name kept, the image loaded: numAnimFrame = width ÷ height,
    // or partType 0 when no valid image comes back.
    void setSprite(ParticleSystemAPI& api, const std::string& name);
    // Spawn points from every pixel of the named image that is not opaque black; empties the
    // points first, keeps typeResp.
    void loadSpawnMask(ParticleSystemAPI& api, const std::string& name);
    // Spawn points from every sample byte above threshold, centred on (centreX, centreY):
    // step bytes per column, step × width per row; typeResp becomes 2.
    void setSpawnMask(const std::uint8_t* bytes, int step, int width, int height, int centreX, int centreY,
                      int threshold);
    void clearSpawnPoints() { mSpawnPoints.clear(); }
    void addSpawnPoint(int x, int y) { mSpawnPoints.push_back({x, y}); }
    // Absolute collision points = (x, y) + relative.
    void setPosition(float x, float y);
    void update(float dt);
    void draw(ParticleSystemAPI& api);
    void killParticles() { mParticles.clear(); }

    [[nodiscard]] int liveCount() const { return static_cast<int>(mParticles.size()); }
    // The i-th particle from the front of the list (the newest is 0).
    [[nodiscard]] const Particle& particleFromFront(int i) const {
        return mParticles[mParticles.size() - 1 - i];
    }
    [[nodiscard]] Particle& particleFromFront(int i) { return mParticles[mParticles.size() - 1 - i]; }
    [[nodiscard]] const std::vector<SpawnPoint>& spawnPoints() const { return mSpawnPoints; }
    [[nodiscard]] ParticleSystemAPI::Image* sprite() const { return mSprite.get(); }
    [[nodiscard]] ParticleSystem* owner() const { return mOwner; }

    std::string mName = "Emitter";
    int mMaxParticles = 1000;
    float mTimeForGenerate = 0.01f;
    int mNumGenerateParticle = 3;
    float mSpawnTimer = 0;
    float mMinLifeTime = 2.0f;
    float mMaxLifeTime = 3.0f;
    int mPartType = 1; // 0 filled square, 1 sprite, 2 sprite strip
    float mPosX = 0;
    float mPosY = 0;
    float mStartSize0 = 8.0f;
    float mStartSize1 = 32.0f;
    float mEndSize = 4.0f;
    int mTypeResp = 0; // 0 box, 1 disc, 2 points
    float mQuadRespSizeX = 5.0f;
    float mQuadRespSizeY = 5.0f;
    float mSphereRespRad = 100.0f;
    std::string mRespMaskName;
    std::string mSpriteName = "data/particles/gfx_spot_01.png";
    int mNumAnimFrame = 0;
    float mAnimSpeed = 8.0f;
    bool mRndStartFrame = false;
    int mBlendType = 2; // 0 normal, 1 additive, 2 normal pass then additive pass
    ParticleColor mColor1{1.0f, 0.5f, 0.2f, 0};
    ParticleColor mColor2{0.5f, 0.35f, 0.35f, 1.0f};
    ParticleColor mColor3{0, 0.2f, 0.5f, 0};
    float mDtColor = 0.5f;
    float mDtAlpha = 0.3f;
    float mStartAngleMove0 = 1.3955556f;
    float mStartAngleMove1 = 0.3488889f;
    float mStartSpeed0 = 10.0f;
    float mStartSpeed1 = 20.0f;
    float mAcceleration0 = 0.2f;
    float mAcceleration1 = 0.3f;
    int mPosType = 1; // 0 follow the emitter, 1 stay where born
    float mSpeedRotation = 0;
    bool mRotateMoveVector = false;
    float mGravityForce = 0;
    float mWindDirX = 1.0f;
    float mWindDirY = 0;
    float mWindForce = 0;
    std::vector<CollisionLine> mCollisionLines;
    bool mDestroyForCollision = false;

private:
    // The defaults without loading anything (clone fetches its own sprite).
    explicit ParticleEmitter(ParticleSystem* owner) : mOwner(owner) {}
    // (posX + system x, posY + system y) for posType 0, else (0, 0).
    void offset(float& x, float& y) const;
    void spawn();
    void updateParticle(Particle& p, float dt, float offsetX, float offsetY) const;
    void collide(Particle& p, float dt, float prevX, float prevY, float offsetX, float offsetY) const;
    void drawParticle(ParticleSystemAPI& api, Particle& p, float offsetX, float offsetY);

    // The list's front is the vector's back: new particles are appended, passes that go
    // "front to back" walk the vector from its end. Dead particles are compacted out in the
    // update pass, keeping the order.
    std::vector<Particle> mParticles;
    std::vector<SpawnPoint> mSpawnPoints;
    std::unique_ptr<ParticleSystemAPI::Image> mSprite;
    ParticleSystem* mOwner = nullptr;
};

class ParticleSystem {
public:
    explicit ParticleSystem(bool mandatory = false) : mMandatory(mandatory) {}
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Stores the position and moves every emitter's collision lines to it.
    void setPosition(float x, float y);
    void addEmitter(std::unique_ptr<ParticleEmitter> emitter);
    // t in hundredths of a second: every emitter in order gets t × 0.01 seconds.
    void update(float t);
    // Nothing when not forced and not mandatory; else the emitters last to first.
    void draw(ParticleSystemAPI& api, bool force);
    // Same position and mandatory flag, every emitter cloned; no live particles.
    [[nodiscard]] std::unique_ptr<ParticleSystem> clone(ParticleSystemAPI& api) const;
    void clear() { mEmitters.clear(); }

    [[nodiscard]] float getX() const { return mX; }
    [[nodiscard]] float getY() const { return mY; }
    [[nodiscard]] bool isMandatory() const { return mMandatory; }
    [[nodiscard]] const std::vector<std::unique_ptr<ParticleEmitter>>& emitters() const { return mEmitters; }

private:
    float mX = 0;
    float mY = 0;
    std::vector<std::unique_ptr<ParticleEmitter>> mEmitters;
    bool mMandatory = false;
};
