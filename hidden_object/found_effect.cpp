// The game's found-object flight: the prototype's settings, the copies, the flight's effectors
// and the trail that follows the picture.

#include "hidden_object/found_effect.h"

#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "framework/app/kit_app_base.h"
#include "game/xml_node.h"
#include "scene/layer.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>

namespace {

// Scale factors of the pop: small pictures double in size, large ones halve.
constexpr float kPopGrow = 2.0f;
constexpr float kPopShrink = 0.5f;
// One full turn in radians.
constexpr float kTurn = 6.2831855f;
// Alpha out of 255, so about 70 percent opaque during the flight.
constexpr float kHalfVisible = 180.0f;
// The pop, the dimming and the final shrink share these moments; the move starts at kMoveStart.
constexpr float kPopStart = 0.1f;
constexpr float kPopTop = 0.45f;
// The pop has returned to scale 1 by this moment, so the move and the shrink both begin from the
// natural size.
constexpr float kMoveStart = 0.8f;
constexpr float kShrinkEnd = 1.15f;
constexpr float kFadeOut = 0.0875f;
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// Each flight gets its own trail, so moving or stopping one leaves the prototype's alone; no
// prototype trail gives none.
ParticlesWrapperPtr cloneTrail(const ParticlesWrapperPtr& prototype) {
    return prototype ? prototype->clone() : ParticlesWrapperPtr();
}

} // namespace

C2FoundEffect::C2FoundEffect() : FoundData(nullptr, nullptr, ParticlesWrapperPtr()) {}

C2FoundEffect::C2FoundEffect(const C2FoundEffect& prototype, ispy::Object* object)
    : FoundData(object, object != nullptr ? object->getLevel() : nullptr, cloneTrail(prototype.mParticles)),
      mParticlesPath(prototype.mParticlesPath), mFlySize(prototype.mFlySize),
      mParticleDelay(prototype.mParticleDelay) {
    // A delayed trail is held from the start; update resumes it once the delay has run out.
    if (mParticles && mParticleDelay > 0) mParticles->stop();
}

C2FoundEffect::~C2FoundEffect() = default;

void C2FoundEffect::load(const XmlNode& node) {
    mParticlesPath = node.getString("particles");
    // Dropped before the path is tested, so loading settings without particles also clears an
    // earlier trail.
    mParticles.reset();
    if (!mParticlesPath.empty()) mParticles = ParticlesWrapperPtr(new ParticlesWrapper(mParticlesPath));
    mParticleDelay = node.getFloat("particle_delay");
    mFlySize = node.getFloat("fly_size");
}

C2FoundEffect::FlightAreas C2FoundEffect::loadFlightAreas(const XmlNode& node, int screenWidth,
                                                          int screenHeight) {
    FlightAreas areas;
    // Whole pixels: the last column and row reach the screen's edge, so that every point of
    // the screen lies in one area even when its size does not divide by three.
    for (int r = 0; r < 3; ++r) {
        // Multiplying before dividing spreads the remainder: a width of 1024 gives edges 0, 341,
        // 682 and 1024, so the columns are 341, 341 and 342 wide with no gap between them.
        const int top = r * screenHeight / 3;
        const int bottom = (r + 1) * screenHeight / 3;
        for (int c = 0; c < 3; ++c) {
            const int left = c * screenWidth / 3;
            const int right = (c + 1) * screenWidth / 3;
            areas[static_cast<std::size_t>(r * 3 + c)].rect =
                Kit::Rect(left, top, right - left, bottom - top);
        }
    }
    for (XmlNode spline = node.child("Spline"); spline.isValid(); spline.next()) {
        // Data names the area; one outside the grid would index past it.
        const int area = spline.getInt("area");
        if (area < 1 || area > 9) continue;
        // Areas are numbered from 1 along the rows: 1 to 3 on top, 7 to 9 at the bottom, so area 5
        // is index 4, the middle.
        FlightArea& entry = areas[static_cast<std::size_t>(area - 1)];
        entry.time = spline.getFloat("time");
        // Cleared so that a second element for the same area replaces the first one's points
        // instead of extending them.
        entry.spline.clear();
        entry.spline.loadFromFile(spline.getString("path"));
    }
    return areas;
}

// Takes the picture over from the scene and queues the whole flight as timed effectors: pop,
// shrink, move along a curve with one turn, fade. Without a layer or graphic nothing is queued,
// and isFinished is true at once.
void C2FoundEffect::buildFlight(Vec2f target, const FlightAreas& areas) {
    if (mLayer == nullptr || mLayer->getGraphic() == nullptr) return;
    mLayer->stopEffects(false);
    graphic::Graphic& graphic = *mLayer->getGraphic();

    // Read before the anchor and offset are reset, then set again as the centre, so the picture
    // stays where the player saw it.
    const Vec2f start = graphic.getAbsoluteCenter();
    graphic.mAnchor = Vec2f(0, 0);
    graphic.setOffset(0, 0);
    graphic.setCenter(start.x, start.y);

    // The record draws the picture from now on.
    mLayer->Visible = false;
    if (mObject != nullptr) mObject->fadeShadow();
    graphic.setAlpha(255);
    // Ends whatever was still animating the graphic, so that old effectors neither fight the new
    // ones nor delay isFinished.
    graphic.finishEffectors();

    const int width = graphic.getWidth();
    const int height = graphic.getHeight();
    // One side over the limit is enough to make the picture shrink instead of grow.
    const float pop = (width > kPopSizeLimit || height > kPopSizeLimit) ? kPopShrink : kPopGrow;
    graphic.addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(kPopStart, kPopTop, false, 1.0f, pop)));
    graphic.addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(kPopTop, kMoveStart, false, pop, 1.0f)));
    graphic.addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(kPopTop, kShrinkEnd, false, 255.0f, kHalfVisible)));

    const int largest = std::max(width, height);
    if (mFlySize < static_cast<float>(largest)) {
        // Scales the longer side to the fly size: a 160 × 80 picture with fly size 40 arrives at
        // 0.25, or 40 × 20. Smaller pictures keep their size, and a fly size of 0 adds no shrink.
        const float arrival = mFlySize / static_cast<float>(largest);
        if (arrival > 0)
            graphic.addEffector(graphic::EffectorPtr(
                new graphic::ScaleEffector(kMoveStart, kShrinkEnd, false, 1.0f, arrival)));
    }

    const int screenWidth = Kit::gAppBase != nullptr ? Kit::gAppBase->mWidth : kDefaultScreenWidth;
    const int screenHeight = Kit::gAppBase != nullptr ? Kit::gAppBase->mHeight : kDefaultScreenHeight;
    const int startX = static_cast<int>(start.x);
    const int startY = static_cast<int>(start.y);
    // An object whose centre lies off the screen still gets the nearest area: x = -20 looks up
    // column 0, and 1024 on a 1024-wide screen looks up 1023. The inner max keeps the clamp's
    // range valid for a zero-sized screen. The path itself starts from the unclamped point.
    const int areaX = std::clamp(startX, 0, std::max(screenWidth - 1, 0));
    const int areaY = std::clamp(startY, 0, std::max(screenHeight - 1, 0));
    const FlightArea* area = nullptr;
    for (const FlightArea& candidate : areas) {
        if (candidate.rect.Contains(areaX, areaY)) {
            area = &candidate;
            break;
        }
    }

    // Built anew for each flight: the object's position, then the area's points in their order,
    // then the target.
    mPath = im::NaturalCubicSpline();
    mPath.setGranularity(kSplineGranularity);
    mPath.setClosed(false);
    mPath.addPoint(startX, startY, false, true);
    if (area != nullptr) {
        for (const Kit::Point& point : area->spline.getPoints())
            mPath.addPoint(point.mX, point.mY, false, true);
    }
    const int targetX = static_cast<int>(target.x);
    const int targetY = static_cast<int>(target.y);
    // A curve needs three points: without the area's own, the flight goes straight through the
    // middle rather than jumping to the target.
    if (mPath.getPointCount() < 2)
        mPath.addPoint((startX + targetX) / 2, (startY + targetY) / 2, false, true);
    mPath.addPoint(targetX, targetY, false, true);
    // The move below runs to the path's length, so the curve has to be complete before that is
    // read.
    mPath.rebuild();

    // The area's time counts from the start of the move: 1.5 seconds gives an end at 2.3, with the
    // last fade from 2.2125.
    mFlightEnd = (area != nullptr ? area->time : 0.0f) + kMoveStart;
    graphic.addEffector(graphic::EffectorPtr(new graphic::MoveAlongSplineEffector(
        kMoveStart, mFlightEnd, false, {}, mPath, 0.0f, mPath.getLength())));
    graphic.addEffector(
        graphic::EffectorPtr(new graphic::RotateEffector(kMoveStart, mFlightEnd, false, 0.0f, kTurn)));
    // Starts from the alpha the earlier dimming ends on and reaches 0 as the picture arrives.
    graphic.addEffector(graphic::EffectorPtr(
        new graphic::AlphaEffector(mFlightEnd - kFadeOut, mFlightEnd, false, kHalfVisible, 0.0f)));
}

void C2FoundEffect::draw(Kit::Graphics* g) {
    // The trail is drawn first, so it lies beneath the picture.
    if (mParticles) mParticles->draw(g);
    if (mLayer != nullptr && mLayer->getGraphic() != nullptr) mLayer->draw(g);
}

bool C2FoundEffect::isFinished() {
    return mLayer == nullptr || mLayer->getGraphic() == nullptr || mLayer->getGraphic()->effectorsFinished();
}

void C2FoundEffect::update(float seconds) {
    if (mLayer != nullptr && mLayer->getGraphic() != nullptr) {
        // The layer moves before its centre is read, so the trail follows this frame's position
        // and not the last one's.
        mLayer->update(seconds);
        if (mParticles) {
            const Vec2f centre = mLayer->getGraphic()->getAbsoluteCenter();
            mParticles->setPosition(centre.x, centre.y);
        }
    }
    if (mParticleDelay > 0) {
        mParticleDelay -= seconds;
        // A delay used up exactly would otherwise leave the trail stopped for good.
        if (mParticleDelay <= 0 && mParticles) mParticles->resume();
    }
    if (mParticles) mParticles->update(seconds);
    if (!mFinishTold && isFinished()) {
        // Set before the handler is called, so the finish is told once even if the handler leads
        // back into update. The call is the last step, and no member is read after it.
        mFinishTold = true;
        if (mParticles) mParticles->stop();
        if (mFinishHandler != nullptr) mFinishHandler->foundEffectFinished(this);
    }
}
