/*
 * Runs timed particle effects: a system passes its position, time step and draw call on to the
 * emitters it owns, and each emitter spawns, moves and paints its own particles. An emitter's
 * update first spawns a batch when its timer is due, then ages and moves the particles, tests them
 * against walls and finally removes the dead. Walls use absolute coordinates that setPosition must
 * refresh, while the particle offset is read from the owning system at each update and draw.
 * Drawing also writes state, because a strip's frame counter is wrapped there.
 */
#include "effects/particle_system.h"

#include "base/logic_tick.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// Compares in double, since INT_MAX has no exact float value, and tests the range before the cast,
// because casting an out-of-range value to int is undefined. 2.5 gives 3 and -2.5 gives -3.
int roundToIntSaturating(float value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value)); // halves away from zero
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

namespace {

// r = rand() / 32767, 0..1.
float randomUnit() {
    // The result can be exactly 1, so code that turns it into an index has to clamp.
    return static_cast<float>(platform::Rand()) / static_cast<float>(platform::kRandMax);
}

// A ramp speed; a zero time span gives 0 rather than an infinity whose stage is never used
// (dtColor 0, dtAlpha 1, life 0) but whose NaN products could otherwise leak into a value.
float rampSpeed(float change, float span) {
    return span != 0 ? change / span : 0;
}

// Advances value by delta and stops it at limit in the direction it moves.
void rampTo(float& value, float delta, float limit) {
    // A delta of 0 leaves the value alone even when it lies beyond the limit. With value 0.9,
    // delta 0.2 and limit 1 the result is 1, not 1.1.
    value += delta;
    if (delta > 0 && value > limit)
        value = limit;
    else if (delta < 0 && value < limit)
        value = limit;
}

float cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

// Whether the step p0 → p1 crosses the wall a → b (both segment parameters in 0..1, ends
// included). A wall or step of zero length, or parallel ones, never cross.
bool crosses(float p0x, float p0y, float p1x, float p1y, float ax, float ay, float bx, float by) {
    // Solves p0 + t·r = a + u·s for t and u. For the step (0,0) → (2,0) and the wall (1,-1) →
    // (1,1), denom is 4 and t and u are both 0.5, so they cross.
    const float rx = p1x - p0x;
    const float ry = p1y - p0y;
    const float sx = bx - ax;
    const float sy = by - ay;
    if ((rx == 0 && ry == 0) || (sx == 0 && sy == 0)) return false;
    const float denom = cross(rx, ry, sx, sy);
    // A step running along the wall's own line also has denom 0 and counts as no crossing. The
    // finite test keeps infinite or NaN coordinates out of the divisions.
    if (denom == 0 || !std::isfinite(denom)) return false;
    const float qx = ax - p0x;
    const float qy = ay - p0y;
    const float t = cross(qx, qy, sx, sy) / denom;
    const float u = cross(qx, qy, rx, ry) / denom;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

} // namespace

// --- ParticleSystem --------------------------------------------------------------------------------

void ParticleSystem::setPosition(float x, float y) {
    // Posts the position by two routes: emitters read mX and mY through their owner pointer for
    // particles, and get x and y here for their walls. Changing only one of them would separate
    // the walls from the particles.
    mX = x;
    mY = y;
    for (auto& emitter : mEmitters)
        emitter->setPosition(x, y);
}

// Takes ownership and ignores null. The emitter's walls are moved here so that they are right
// before the first update. Its owner pointer is not changed, so it should have been built with
// this system as owner if it is to follow this position.
void ParticleSystem::addEmitter(std::unique_ptr<ParticleEmitter> emitter) {
    if (!emitter) return;
    emitter->setPosition(mX, mY);
    mEmitters.push_back(std::move(emitter));
}

void ParticleSystem::update(float t) {
    for (auto& emitter : mEmitters)
        emitter->update(t * Kit::kTickSeconds);
}

void ParticleSystem::draw(ParticleSystemAPI& api, bool force) {
    if (!force && !mMandatory) return;
    // Walking backwards paints the first emitter last, on top of the others.
    for (auto it = mEmitters.rbegin(); it != mEmitters.rend(); ++it)
        (*it)->draw(api);
}

// Each emitter is cloned with the new system as owner, otherwise the copy would follow the old
// one's position. The emitters are appended directly because their absolute wall points are copied
// along with the matching position.
std::unique_ptr<ParticleSystem> ParticleSystem::clone(ParticleSystemAPI& api) const {
    auto copy = std::make_unique<ParticleSystem>(mMandatory);
    copy->mX = mX;
    copy->mY = mY;
    for (const auto& emitter : mEmitters)
        copy->mEmitters.push_back(emitter->clone(api, copy.get()));
    return copy;
}

// --- ParticleEmitter: set-up ------------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(ParticleSystemAPI& api, ParticleSystem* owner) : mOwner(owner) {
    loadSpawnMask(api, "");
    // The default sprite sets the frame count; without it the emitter draws filled squares
    // until a sprite of its own loads.
    setSprite(api, mSpriteName);
}

ParticleEmitter::~ParticleEmitter() = default;

std::unique_ptr<ParticleEmitter> ParticleEmitter::clone(ParticleSystemAPI& api, ParticleSystem* owner) const {
    // Uses the private constructor, which loads nothing, so the default sprite is not fetched just
    // to be replaced. A setting added to the class must also be added to this list, or clones
    // silently get its default.
    std::unique_ptr<ParticleEmitter> copy(new ParticleEmitter(owner));
    copy->mName = mName;
    copy->mMaxParticles = mMaxParticles;
    copy->mTimeForGenerate = mTimeForGenerate;
    copy->mNumGenerateParticle = mNumGenerateParticle;
    // Copying the timer lets the clone spawn its next batch at the same point of the interval.
    copy->mSpawnTimer = mSpawnTimer;
    copy->mMinLifeTime = mMinLifeTime;
    copy->mMaxLifeTime = mMaxLifeTime;
    copy->mPartType = mPartType;
    copy->mPosX = mPosX;
    copy->mPosY = mPosY;
    copy->mStartSize0 = mStartSize0;
    copy->mStartSize1 = mStartSize1;
    copy->mEndSize = mEndSize;
    copy->mTypeResp = mTypeResp;
    copy->mQuadRespSizeX = mQuadRespSizeX;
    copy->mQuadRespSizeY = mQuadRespSizeY;
    copy->mSphereRespRad = mSphereRespRad;
    copy->mRespMaskName = mRespMaskName;
    copy->mSpawnPoints = mSpawnPoints;
    copy->mSpriteName = mSpriteName;
    // When the image does not load, the copied mPartType stays and mSprite is null; drawParticle
    // then falls back to squares for types 1 and 2.
    if (!mSpriteName.empty()) {
        std::unique_ptr<ParticleSystemAPI::Image> image = api.createImage(mSpriteName);
        if (api.isImageValid(image.get())) copy->mSprite = std::move(image);
    }
    // Copied rather than worked out again from the image, so a count that was set separately
    // survives.
    copy->mNumAnimFrame = mNumAnimFrame;
    copy->mAnimSpeed = mAnimSpeed;
    copy->mRndStartFrame = mRndStartFrame;
    copy->mBlendType = mBlendType;
    copy->mColor1 = mColor1;
    copy->mColor2 = mColor2;
    copy->mColor3 = mColor3;
    copy->mDtColor = mDtColor;
    copy->mDtAlpha = mDtAlpha;
    copy->mStartAngleMove0 = mStartAngleMove0;
    copy->mStartAngleMove1 = mStartAngleMove1;
    copy->mStartSpeed0 = mStartSpeed0;
    copy->mStartSpeed1 = mStartSpeed1;
    copy->mAcceleration0 = mAcceleration0;
    copy->mAcceleration1 = mAcceleration1;
    copy->mPosType = mPosType;
    copy->mSpeedRotation = mSpeedRotation;
    copy->mRotateMoveVector = mRotateMoveVector;
    copy->mGravityForce = mGravityForce;
    copy->mWindDirX = mWindDirX;
    copy->mWindDirY = mWindDirY;
    copy->mWindForce = mWindForce;
    copy->mCollisionLines = mCollisionLines;
    copy->mDestroyForCollision = mDestroyForCollision;
    return copy;
}

void ParticleEmitter::setSprite(ParticleSystemAPI& api, const std::string& name) {
    mSprite.reset();
    // The name is stored before loading, so it is kept after a failure and a later clone tries it
    // again.
    mSpriteName = name;
    std::unique_ptr<ParticleSystemAPI::Image> image = api.createImage(name);
    if (!api.isImageValid(image.get())) {
        mPartType = 0;
        return;
    }
    const int height = image->getHeight();
    // A 256 × 64 strip has 4 frames. The integer division drops an incomplete last frame.
    mNumAnimFrame = height > 0 ? image->getWidth() / height : 0;
    mSprite = std::move(image);
}

void ParticleEmitter::loadSpawnMask(ParticleSystemAPI& api, const std::string& name) {
    // Cleared before any early return, so a failed load leaves no points, and spawn then starts
    // type 2 particles at the emitter's origin.
    mSpawnPoints.clear();
    if (name.empty()) return;
    mRespMaskName = name;
    std::unique_ptr<ParticleSystemAPI::Image> image = api.createImage(name);
    if (!image) return;
    const int width = image->getWidth();
    const int height = image->getHeight();
    std::unique_ptr<std::uint32_t[]> pixels = image->copyPixels();
    if (!pixels || width <= 0 || height <= 0) return;
    // The whole pixel value is compared, so a transparent black pixel (0x00000000) does become a
    // spawn point. Coordinates count from the image's top left corner, unlike those of
    // setSpawnMask.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] != 0xFF000000u)
                mSpawnPoints.push_back({x, y});
}

void ParticleEmitter::setSpawnMask(const std::uint8_t* bytes, int step, int width, int height, int centreX,
                                   int centreY, int threshold) {
    // Unusable input still empties the list and selects type 2. The buffer must hold step × width
    // × height bytes.
    mSpawnPoints.clear();
    if (bytes && step > 0 && width > 0 && height > 0) {
        const std::size_t rowBytes = static_cast<std::size_t>(step) * static_cast<std::size_t>(width);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bytes + static_cast<std::size_t>(y) * rowBytes;
            // Only the first byte of each column is sampled: with step 4, column 3 reads byte 12
            // of the row. A sample at (12, 9) with centre (10, 10) is stored as (2, -1). A
            // negative threshold becomes a huge unsigned number and accepts nothing.
            for (int x = 0; x < width; ++x)
                if (static_cast<unsigned>(row[static_cast<std::size_t>(x) * static_cast<std::size_t>(step)]) >
                    static_cast<unsigned>(threshold))
                    mSpawnPoints.push_back({x - centreX, y - centreY});
        }
    }
    mTypeResp = 2;
}

void ParticleEmitter::setPosition(float x, float y) {
    // Must run again whenever relative points are added or changed, since collide reads only the
    // absolute ones. The emitter's own mPosX and mPosY do not enter.
    for (CollisionLine& line : mCollisionLines)
        for (CollisionPoint& point : line.points) {
            point.absX = x + point.relX;
            point.absY = y + point.relY;
        }
}

void ParticleEmitter::offset(float& x, float& y) const {
    if (mPosType == 0 && mOwner) {
        x = mPosX + mOwner->getX();
        y = mPosY + mOwner->getY();
    } else if (mPosType == 0) {
        x = mPosX;
        y = mPosY;
    } else {
        // spawn has already added the position to these particles; adding it again would count it
        // twice.
        x = 0;
        y = 0;
    }
}

// --- ParticleEmitter: update ---------------------------------------------------------------------------

void ParticleEmitter::update(float dt) {
    mSpawnTimer += dt;
    if (mTimeForGenerate <= mSpawnTimer) {
        // Restarts at 0: the overshoot is dropped, so an interval between two steps spawns on
        // every second step. A batch the cap cannot take whole is not spawned at all.
        mSpawnTimer = 0;
        // Summed in 64 bits so a large batch size cannot overflow. With the default batch of 3 and
        // cap of 1000, 997 live particles still allow a batch and 998 do not.
        const std::int64_t wanted = static_cast<std::int64_t>(mParticles.size()) + mNumGenerateParticle;
        if (mNumGenerateParticle > 0 && wanted <= mMaxParticles && wanted <= kMaxLiveParticles)
            for (int i = 0; i < mNumGenerateParticle; ++i)
                spawn();
    }
    float offsetX = 0;
    float offsetY = 0;
    offset(offsetX, offsetY);
    // Particles spawned above are included, so they have already aged and moved by one step when
    // they are first drawn.
    for (auto it = mParticles.rbegin(); it != mParticles.rend(); ++it)
        updateParticle(*it, dt, offsetX, offsetY);
    // Removal waits until the loop is over because erasing inside it would invalidate the
    // iterators.
    mParticles.erase(
        std::remove_if(mParticles.begin(), mParticles.end(), [](const Particle& p) { return !p.alive; }),
        mParticles.end());
}

void ParticleEmitter::spawn() {
    Particle p;
    p.alive = true;
    // With the default 2 and 3 seconds, a random value of 0.5 gives 2.5.
    p.life = mMinLifeTime + randomUnit() * (mMaxLifeTime - mMinLifeTime);
    p.age = 0;
    switch (mTypeResp) {
    case 0: {
        // The box has the full given size, centred on the emitter.
        const float rx = static_cast<float>(platform::Rand() - 16383) / 32767.0f;
        p.x = rx * mQuadRespSizeX;
        const float ry = static_cast<float>(platform::Rand() - 16383) / 32767.0f;
        p.y = ry * mQuadRespSizeY;
        break;
    }
    case 1: {
        // The constant 3.14, so a sliver below 2π never gets particles; the radius is uniform,
        // so they gather toward the centre.
        const float a = randomUnit() * 3.14f * 2.0f;
        const float d = randomUnit() * mSphereRespRad;
        p.x = d * std::cos(a);
        p.y = d * std::sin(a);
        break;
    }
    case 2:
        // With an empty list the particle stays at (0, 0) relative to the emitter.
        if (!mSpawnPoints.empty()) {
            const float n = static_cast<float>(mSpawnPoints.size());
            long i = static_cast<long>(randomUnit() * n);
            // A random value of 1 with 10 points gives index 10, which is lowered to 9, the last
            // valid one.
            i = std::clamp(i, 0L, static_cast<long>(mSpawnPoints.size()) - 1);
            p.x = static_cast<float>(mSpawnPoints[static_cast<std::size_t>(i)].x);
            p.y = static_cast<float>(mSpawnPoints[static_cast<std::size_t>(i)].y);
        }
        break;
    default:
        break;
    }
    // Fixes the birth position in screen coordinates, so later moves of the emitter leave living
    // particles where they are.
    if (mPosType == 1) {
        p.x += (mOwner ? mOwner->getX() : 0) + mPosX;
        p.y += (mOwner ? mOwner->getY() : 0) + mPosY;
    }
    p.size = mStartSize0 + randomUnit() * (mStartSize1 - mStartSize0);
    // Size 20, end size 4 and a life of 2 seconds give -8 per second, reaching the end size just
    // as the particle dies.
    p.sizeSpeed = rampSpeed(mEndSize - p.size, p.life);
    // The start can equal the frame count when the random value is 1; drawParticle wraps it to 0.
    p.animFrame = mRndStartFrame ? randomUnit() * static_cast<float>(mNumAnimFrame) : 0;

    p.red = mColor1.red;
    p.green = mColor1.green;
    p.blue = mColor1.blue;
    p.alpha = mColor1.alpha;
    // Colour and alpha change stage at separate moments. For a life of 2 seconds the defaults give
    // colour 1 and 1 seconds, alpha 0.6 and 1.4.
    const float span1 = p.life * mDtColor;
    const float span2 = p.life * (1 - mDtColor);
    const float alphaSpan1 = p.life * mDtAlpha;
    const float alphaSpan2 = p.life * (1 - mDtAlpha);
    p.redSpeed1 = rampSpeed(mColor2.red - mColor1.red, span1);
    p.greenSpeed1 = rampSpeed(mColor2.green - mColor1.green, span1);
    p.blueSpeed1 = rampSpeed(mColor2.blue - mColor1.blue, span1);
    p.alphaSpeed1 = rampSpeed(mColor2.alpha - mColor1.alpha, alphaSpan1);
    p.redSpeed2 = rampSpeed(mColor3.red - mColor2.red, span2);
    p.greenSpeed2 = rampSpeed(mColor3.green - mColor2.green, span2);
    p.blueSpeed2 = rampSpeed(mColor3.blue - mColor2.blue, span2);
    p.alphaSpeed2 = rampSpeed(mColor3.alpha - mColor2.alpha, alphaSpan2);

    // Angles count anticlockwise on screen, y downward.
    const float angle = mStartAngleMove0 + randomUnit() * mStartAngleMove1;
    p.dirX = std::cos(angle);
    // The minus sign turns a quarter turn (π/2) into (0, -1), which is up on screen.
    p.dirY = -std::sin(angle);
    const float length = std::sqrt(p.dirX * p.dirX + p.dirY * p.dirY);
    if (length > 0) {
        p.dirX /= length;
        p.dirY /= length;
    }
    p.speed = mStartSpeed0 + randomUnit() * mStartSpeed1;
    p.acceleration = mAcceleration0 + randomUnit() * mAcceleration1;
    p.rotationSpeed = mSpeedRotation;
    mParticles.push_back(p);
}

void ParticleEmitter::updateParticle(Particle& p, float dt, float offsetX, float offsetY) const {
    // Age is advanced first, so a particle with life 0 dies in its first update without moving.
    p.age += dt;
    if (p.life <= p.age) {
        p.alive = false;
        return;
    }
    // Taken before any movement, since collide needs the start of the step. Both ends use the same
    // offset, so a move of the system is not counted as part of the particle's step.
    const float prevX = p.x + offsetX;
    const float prevY = p.y + offsetY;

    // With life 2 and mDtColor 0.5 the first stage lasts until age 1. The limits in rampTo stop a
    // long step from overshooting the stage's target colour.
    if (mDtColor * p.life > p.age) {
        rampTo(p.red, dt * p.redSpeed1, mColor2.red);
        rampTo(p.green, dt * p.greenSpeed1, mColor2.green);
        rampTo(p.blue, dt * p.blueSpeed1, mColor2.blue);
    } else {
        rampTo(p.red, dt * p.redSpeed2, mColor3.red);
        rampTo(p.green, dt * p.greenSpeed2, mColor3.green);
        rampTo(p.blue, dt * p.blueSpeed2, mColor3.blue);
    }
    if (mDtAlpha * p.life > p.age)
        rampTo(p.alpha, dt * p.alphaSpeed1, mColor2.alpha);
    else
        rampTo(p.alpha, dt * p.alphaSpeed2, mColor3.alpha);

    // Grows in frames per second without wrapping; drawParticle resets it.
    p.animFrame += dt * mAnimSpeed;
    rampTo(p.size, dt * p.sizeSpeed, mEndSize);

    // Moves with the velocities from before this step and only then raises them. With
    // mGravityForce 1 and dt 0.01, the first step falls by 0 and leaves a gravity velocity of 0.1.
    p.x += p.dirX * (dt * p.speed);
    p.y += p.dirY * (dt * p.speed);
    p.x += mWindDirX * (dt * mWindForce);
    p.y += mWindDirY * (dt * mWindForce);
    p.y += dt * p.gravityVelocity; // gravity never moves x
    p.gravityVelocity += dt * 10.0f * mGravityForce;
    // Negative acceleration can take the speed below 0, after which the particle travels backwards
    // along its direction.
    p.speed += dt * 100.0f * p.acceleration;
    p.rotation -= dt * p.rotationSpeed;

    if (mRotateMoveVector) {
        const float a = dt * p.rotationSpeed;
        const float dirX = std::cos(a) * p.dirX - std::sin(a) * p.dirY;
        const float dirY = std::sin(a) * dirX + std::cos(a) * p.dirY; // the new x enters here
        // Rescaled to length 1 so that turning does not alter the distance p.speed produces.
        const float length = std::sqrt(dirX * dirX + dirY * dirY);
        if (length > 0) {
            p.dirX = dirX / length;
            p.dirY = dirY / length;
        }
    }

    if (!mDestroyForCollision) {
        // The rebound set by collide is played out here from the next update on. After 14 updates
        // about 49 percent of it is left.
        p.x += dt * p.bounceX;
        p.y += dt * p.bounceY;
        p.bounceX *= 0.95f; // once per update, whatever dt
        p.bounceY *= 0.95f;
    }

    // Comes last because it tests the complete step, with wind, gravity and rebound included, and
    // may take that step back.
    if (!mCollisionLines.empty()) collide(p, dt, prevX, prevY, offsetX, offsetY);
}

void ParticleEmitter::collide(Particle& p, float dt, float prevX, float prevY, float offsetX,
                              float offsetY) const {
    const float nextX = p.x + offsetX;
    const float nextY = p.y + offsetY;
    for (const CollisionLine& line : mCollisionLines) {
        // A line of n points has n - 1 walls, and a closed outline must repeat its first point.
        // Writing k + 1 < size avoids the unsigned wrap that size - 1 would give for an empty
        // line.
        for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
            const CollisionPoint& a = line.points[k];
            const CollisionPoint& b = line.points[k + 1];
            // Every wall is tested against the original step, even after a hit, so when several
            // are crossed the last one decides the rebound.
            if (!crosses(prevX, prevY, nextX, nextY, a.absX, a.absY, b.absX, b.absY)) continue;
            // Returns the particle to the start of the step, not to the point of contact, which
            // keeps it on the side it came from.
            p.x = prevX - offsetX;
            p.y = prevY - offsetY;
            if (mDestroyForCollision) {
                p.alive = false; // removed after this update; the other walls are still tested
                continue;
            }
            float wx = a.absX - b.absX;
            float wy = a.absY - b.absY;
            const float wallLength = std::sqrt(wx * wx + wy * wy);
            wx /= wallLength;
            wy /= wallLength;
            const float d = std::sqrt((nextX - prevX) * (nextX - prevX) + (nextY - prevY) * (nextY - prevY));
            const float mx = (nextX - prevX) / d;
            const float my = (nextY - prevY) / d;
            // Keeps the part of the motion along the wall and reverses the part across it. For a
            // wall direction (1, 0) and motion (0.6, 0.8), dot is 0.6 and the result is (0.6,
            // -0.8). Swapping the wall's ends changes nothing.
            const float dot = mx * wx + my * wy;
            float rx = 2 * dot * wx - mx;
            float ry = 2 * dot * wy - my;
            const float reflectedLength = std::sqrt(rx * rx + ry * ry);
            if (reflectedLength > 0) {
                rx /= reflectedLength;
                ry /= reflectedLength;
            }
            // Three quarters of the last step's speed; a step of zero length never crosses,
            // so d and dt are above 0 here.
            const float bounceSpeed = std::fabs(0.75f * d / dt);
            // A step of length 2 in 0.01 seconds gives 150 per second.
            p.bounceX = rx * bounceSpeed;
            p.bounceY = ry * bounceSpeed;
            // The rebound replaces the particle's own motion, so fall and speed start again from
            // 0; otherwise they would push it straight back into the wall.
            p.gravityVelocity = 0;
            p.speed = 0;
        }
    }
}

// --- ParticleEmitter: draw -------------------------------------------------------------------------------

void ParticleEmitter::draw(ParticleSystemAPI& api) {
    float offsetX = 0;
    float offsetY = 0;
    // Read afresh, so particles that follow the emitter appear at the system's present position
    // even if it moved after the last update.
    offset(offsetX, offsetY);
    // Goes from newest to oldest, so older particles are painted over newer ones.
    auto pass = [&] {
        for (auto it = mParticles.rbegin(); it != mParticles.rend(); ++it)
            drawParticle(api, *it, offsetX, offsetY);
    };
    switch (mBlendType) {
    case 0:
        api.setBlendMode(0);
        pass();
        break;
    case 1:
        api.setBlendMode(1);
        pass();
        // Additive mode is switched back so that it does not carry over into whatever is drawn
        // next.
        api.setBlendMode(0);
        break;
    // Both passes show the same frame: a counter reset to 0 in the first is still 0 in the second.
    case 2:
        api.setBlendMode(0);
        pass();
        api.setBlendMode(1);
        pass();
        api.setBlendMode(0);
        break;
    default:
        break;
    }
}

void ParticleEmitter::drawParticle(ParticleSystemAPI& api, Particle& p, float offsetX, float offsetY) {
    const int px = roundToIntSaturating(p.x + offsetX);
    const int py = roundToIntSaturating(p.y + offsetY);
    const int s = roundToIntSaturating(p.size);
    api.setColor(p.red, p.green, p.blue, p.alpha);
    // Frames are H × H squares side by side; a sprite without height counts as none.
    const int h = mSprite ? mSprite->getHeight() : 0;
    const bool hasSprite = mSprite && h > 0;
    // The halves are subtracted in 64 bits, as px may already be saturated at the int range. With
    // px 100 and s 9 the square starts at 96.
    const ParticleRect square{static_cast<int>(static_cast<std::int64_t>(px) - s / 2),
                              static_cast<int>(static_cast<std::int64_t>(py) - s / 2), s, s};
    // Squares ignore rotation.
    if (mPartType == 0 || ((mPartType == 1 || mPartType == 2) && !hasSprite)) {
        api.fillRect(square.x, square.y, s, s);
        return;
    }
    // Type 1 keeps this source, the leftmost H × H part of the image.
    ParticleRect source{0, 0, h, h};
    if (mPartType == 2) {
        int frame = p.animFrame >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(p.animFrame);
        // Restarts at 0 and drops the remainder: with 4 frames, 4.05 becomes 0, not 0.05. A frame
        // count of 0 holds the animation on frame 0.
        if (std::isnan(p.animFrame) || frame >= mNumAnimFrame) {
            p.animFrame = 0;
            frame = 0;
        }
        // The frame count may come from the file and exceed the strip: the source rectangle
        // is clipped to the sprite, and a frame wholly outside it draws nothing.
        const std::int64_t left = static_cast<std::int64_t>(h) * std::max(frame, 0);
        // With h 64 and a sprite 200 wide, frame 3 runs from 192 to 200, only 8 wide, and frame 4
        // is skipped.
        const std::int64_t right = std::min<std::int64_t>(left + h, mSprite->getWidth());
        if (right <= left) return;
        source = {static_cast<int>(left), 0, static_cast<int>(right - left), h};
    } else if (mPartType != 1) {
        return;
    }
    // The plain call stretches into the rounded square, while the rotated one takes the centre and
    // a scale from the unrounded size: size 32 with 64-high frames gives 0.5.
    if (p.rotation == 0)
        api.drawImageRect(mSprite.get(), square, source);
    else
        api.drawImageRotatedRect(mSprite.get(), px, py, p.rotation, p.size / static_cast<float>(h), source);
}
