/*
 * Simulates a rope as a chain of bodies and draws it as a textured strip. setup builds the world
 * and comes first; until then update runs only the effectors, and drawing and hit tests find no
 * bodies. setStart and setEnd store targets, which update hands to the end joints before each
 * step, so a moved end acts on the chain at the next update. Drawing and hit tests read the body
 * positions afresh: stripSamples turns them into a centre line, and draw widens that line into
 * triangles.
 */
#include "effects/rope.h"

#include "effects/natural_cubic_spline.h"
#include "game/app_images.h"
#include "render/graphics/graphics.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace graphic {

namespace {

constexpr float kGravityY = 1000.0f;
constexpr int kIterations = 4;
// The links between bodies are ten times lower in frequency than the pull on a held end, so the
// chain gives while its ends follow their targets closely.
constexpr float kSpringHz = 10.0f;
constexpr float kMouseHz = 100.0f;
// High enough that the pull on a held end is in practice not limited by force.
constexpr float kMaxMouseForce = 1.0e10f;
constexpr int kGranularity = 24;

// Vectors no longer than this normalise to zero.
Vec2f normalised(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    // Without this, two samples at the same place would divide 0 by 0 and carry NaN into the
    // vertices.
    if (length <= 0.00001f) return Vec2f(0, 0);
    return Vec2f(x / length, y / length);
}

} // namespace

Rope::Rope(const std::string& imagePath) {
    if (!imagePath.empty()) mImage = loadImageEx(imagePath, true);
}

Rope::Rope(boost::intrusive_ptr<Kit::Image> image) : mImage(std::move(image)) {}

Rope::~Rope() = default;

void Rope::setup(float segmentLength, int segmentCount, bool startFree, bool endFree, float startX,
                 float startY, float endX, float endY) {
    // The ids belong to the world about to be replaced and mean nothing in the new one. mStart and
    // mEnd are not written in setup, so once update runs, a held end is pulled to whatever
    // setStart and setEnd last stored.
    mBodies.clear();
    mJoints.clear();
    mStartJoint = physics::kNone;
    mEndJoint = physics::kNone;
    mSegmentLength = segmentLength;
    mSegmentCount = segmentCount;
    mStartFree = startFree;
    mEndFree = endFree;
    // The bounds are read only here; a change to mLowerBound or mUpperBound takes effect at the
    // next setup.
    mWorld = std::make_unique<physics::World>(physics::Vec{0.0f, kGravityY}, true,
                                              physics::Vec{mLowerBound.x, mLowerBound.y},
                                              physics::Vec{mUpperBound.x, mUpperBound.y});

    // The fixed partner of both end joints. It is kept out of mBodies, so it is neither drawn nor
    // hit.
    mGround = mWorld->createBody(physics::Vec{0.0f, 0.0f}, false, true);
    mWorld->addCircle(mGround, physics::CircleDef{});

    physics::CircleDef segment;
    // Bodies are laid one segment length apart, so neighbours just touch: a length of 20 gives
    // radius 10 and centres 20 apart.
    segment.radius = segmentLength / 2.0f;
    segment.density = 200.0f;
    segment.friction = 100.0f;
    segment.restitution = 1.0f;
    for (int i = 0; i < segmentCount; ++i) {
        const physics::Vec at{startX + static_cast<float>(i) * segmentLength, startY};
        const physics::BodyId body = mWorld->createBody(at, true, true);
        mWorld->addCircle(body, segment);
        // The first body has no neighbour yet, so n bodies get n - 1 joints, each anchored at the
        // two centres.
        if (!mBodies.empty()) {
            const physics::BodyId previous = mBodies.back();
            mJoints.push_back(mWorld->createSoftDistanceJoint(previous, body, mWorld->position(previous), at,
                                                              kSpringHz, 1.0f, false));
        }
        mBodies.push_back(body);
    }
    // front() and back() below need at least one body; a segmentCount of 0 or less ends here with
    // an empty world.
    if (mBodies.empty()) return;
    // The joint is made at the body's present place, and the real target arrives with the next
    // update. A free end keeps kNone as its joint.
    if (!startFree)
        mStartJoint = mWorld->createMouseJoint(mGround, mBodies.front(), mWorld->position(mBodies.front()),
                                               kMaxMouseForce, kMouseHz, 1.0f);
    if (!endFree)
        mEndJoint = mWorld->createMouseJoint(mGround, mBodies.back(), mWorld->position(mBodies.back()),
                                             kMaxMouseForce, kMouseHz, 1.0f);
}

void Rope::setStart(float x, float y) {
    mStart = Vec2f(x, y);
    setCenter((mStart.x + mEnd.x) / 2.0f, (mStart.y + mEnd.y) / 2.0f);
}

void Rope::setEnd(float x, float y) {
    mEnd = Vec2f(x, y);
    setCenter((mStart.x + mEnd.x) / 2.0f, (mStart.y + mEnd.y) / 2.0f);
}

void Rope::update(float dt) {
    // Runs before the alpha test, so an alpha changed by an effector already decides whether this
    // update steps the world.
    updateEffectors(dt);
    // While the rope is invisible the simulation stands still and resumes where it stopped.
    if (mColor.mAlpha == 0 || !mWorld) return;
    // For a free end the id passed is kNone, so the world has to accept that value.
    mWorld->setMouseTarget(mStartJoint, physics::Vec{mStart.x, mStart.y});
    mWorld->setMouseTarget(mEndJoint, physics::Vec{mEnd.x, mEnd.y});
    mWorld->step(dt, kIterations);
}

std::vector<Vec2f> Rope::bodyPositions() const {
    std::vector<Vec2f> positions;
    if (!mWorld) return positions;
    positions.reserve(mBodies.size());
    for (physics::BodyId body : mBodies) {
        const physics::Vec p = mWorld->position(body);
        positions.emplace_back(p.x, p.y);
    }
    return positions;
}

std::vector<Vec2f> Rope::stripSamples() const {
    std::vector<Vec2f> samples;
    // The image width is also the sampling step below; a width of 0 would keep the loop from ever
    // advancing.
    if (mImage == nullptr || mImage->mWidth <= 0 || mBodies.size() < 2) return samples;
    // The last body is left out of the curve: a held end's target stands in for it.
    im::NaturalCubicSpline spline;
    spline.setClosed(false);
    spline.setGranularity(kGranularity);
    const std::vector<Vec2f> positions = bodyPositions();
    for (std::size_t i = 0; i + 1 < positions.size(); ++i)
        spline.addPoint(static_cast<int>(positions[i].x), static_cast<int>(positions[i].y), true, true);
    // Five bodies give four points, plus the target as a fifth when the end is held. Coordinates
    // are cut to whole pixels.
    if (!mEndFree) spline.addPoint(static_cast<int>(mEnd.x), static_cast<int>(mEnd.y), true, true);

    const float step = static_cast<float>(mImage->mWidth);
    const float length = spline.getLength();
    // The bound lets the last sample fall at or past the end of the curve: a length of 100 with a
    // step of 30 samples at 0, 30, 60, 90 and 120.
    for (float s = 0.0f; s < length + step; s += step) {
        const im::NaturalCubicSpline::PointD p = spline.pointAtF(s);
        samples.emplace_back(static_cast<float>(p.first), static_cast<float>(p.second));
    }
    return samples;
}

void Rope::draw(Kit::Graphics* g) {
    if (g == nullptr) return;
    const std::vector<Vec2f> samples = stripSamples();
    const std::size_t count = samples.size();
    if (count < 2) return;

    // Inner normals: the sum of the perpendiculars of the directions into and out of the
    // sample; the two ends get none, so the strip narrows to a point there.
    std::vector<Vec2f> normals(count, Vec2f(0, 0));
    for (std::size_t j = 1; j + 1 < count; ++j) {
        const Vec2f in = normalised(samples[j].x - samples[j - 1].x, samples[j].y - samples[j - 1].y);
        const Vec2f out = normalised(samples[j + 1].x - samples[j].x, samples[j + 1].y - samples[j].y);
        // On a stretch running right, both directions are (1, 0) and the normal is (0, -1), so the
        // plus side is the upper one on screen. Directions that cancel give a zero normal and the
        // strip pinches there.
        normals[j] = normalised(in.y + out.y, -in.x - out.x);
    }

    g->SetColorizeImages(true);
    g->SetColor(Kit::Color(255, 255, 255, drawColor().mAlpha));
    const float n = static_cast<float>(count);
    for (std::size_t j = 0; j + 1 < count; ++j) {
        // Half the width of this piece, moving from the start width towards the end width: 4 and 8
        // over four samples give 2, 2.5 and 3.
        const float half = (mStartWidth + (mEndWidth - mStartWidth) * static_cast<float>(j) / n) / 2.0f;
        const Vec2f& a = samples[j];
        const Vec2f& b = samples[j + 1];
        const Vec2f& na = normals[j];
        const Vec2f& nb = normals[j + 1];
        // Each piece spans the whole image: u runs from 0 to 1 along the rope, and v from 0 on the
        // plus side to 1 on the minus side.
        const Kit::TriVertex aPlus(a.x + na.x * half, a.y + na.y * half, 0.0f, 0.0f);
        const Kit::TriVertex aMinus(a.x - na.x * half, a.y - na.y * half, 0.0f, 1.0f);
        const Kit::TriVertex bPlus(b.x + nb.x * half, b.y + nb.y * half, 1.0f, 0.0f);
        const Kit::TriVertex bMinus(b.x - nb.x * half, b.y - nb.y * half, 1.0f, 1.0f);
        // The two triangles share the diagonal from aMinus to bPlus and together fill the piece.
        g->DrawTriangleTex(mImage.get(), aPlus, aMinus, bPlus);
        g->DrawTriangleTex(mImage.get(), aMinus, bMinus, bPlus);
    }
}

bool Rope::hitTest(int x, int y, bool checkAlpha, int alphaThreshold) {
    const std::vector<Vec2f> positions = bodyPositions();
    // Squares are compared, which saves the root. The limit is strict: with radius 20, a point
    // exactly 20 away misses.
    const float limit = mHitRadius * mHitRadius;
    // Written as i + 1 < size because size() - 1 would wrap to a huge number when there are no
    // bodies.
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        const float dx = positions[i].x - static_cast<float>(x);
        const float dy = positions[i].y - static_cast<float>(y);
        if (dx * dx + dy * dy < limit) return true;
    }
    return false;
}

bool Rope::hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) {
    const std::vector<Vec2f> positions = bodyPositions();
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        const int left = static_cast<int>(positions[i].x - mHitRadius);
        const int top = static_cast<int>(positions[i].y - mHitRadius);
        const int right = static_cast<int>(positions[i].x + mHitRadius);
        const int bottom = static_cast<int>(positions[i].y + mHitRadius);
        // Edges that only touch do not count: a body at 100 with radius 20 covers 80 to 120, and a
        // rectangle starting at 120 misses it.
        if (x < right && left < x + w && y < bottom && top < y + h) return true;
    }
    return false;
}

} // namespace graphic
