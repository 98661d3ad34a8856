/*
 * A layer that adds scrolling pictures, shakers and a particle system to the ordinary layer
 * graphic. Loading creates only the extras named in the element; the others stay null, and drawing
 * and updating test for them. In an update the extras advance first, then the base layer, and
 * finally the particle system is moved to the graphic's centre, so that graphic decides where the
 * particles are. Scrollers move on each axis separately and jump back at the end of their range.
 */
#include "scene/effect_layer.h"

#include "base/geometry.h"
#include "effects/graphic.h"
#include "effects/particle_system.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ispy {

namespace {

// The first tile position of a cycling axis: pos moved by whole tiles into (−size, 0], so the
// tiles drawn are those from the first one reaching the screen (however far pos is).
float firstTile(float pos, float size) {
    // fmod keeps the sign of pos, so a positive remainder is moved back by one tile. With size 50,
    // pos 130 gives 30 and then -20, while pos -130 gives -30 at once. The size must not be zero.
    float first = std::fmod(pos, size);
    if (first > 0) first -= size;
    return first;
}

// Whole pixels, so neighbouring tiles meet without a seam; held to the int range.
int pixel(double value) {
    // Flooring rounds the same way on both sides of zero: -0.5 becomes -1, where truncation would
    // give 0 and make the tile step uneven there.
    return Kit::truncToInt32(std::floor(value));
}

// Per axis: below from with a negative speed to to; beyond to with a positive speed to from.
void wrap(float& pos, float speed, float from, float to) {
    // Only the bound in the direction of travel is tested, so a picture that starts outside the
    // other bound can move into its range. A speed of zero never wraps. The position is set
    // exactly to the opposite bound and any overshoot is dropped.
    if (speed < 0 && pos < from)
        pos = to;
    else if (speed > 0 && pos > to)
        pos = from;
}

} // namespace

void EffectLayer::Scroller::update(float dt) {
    mPosX += mSpeedX * dt;
    mPosY += mSpeedY * dt;
    wrap(mPosX, mSpeedX, mFromX, mToX);
    wrap(mPosY, mSpeedY, mFromY, mToY);
}

void EffectLayer::Scroller::draw(Kit::Graphics* g) const {
    if (!mImage) return;
    const int w = mImage->mWidth;
    const int h = mImage->mHeight;
    // A picture without size on a cycling axis would never leave the tiling loop.
    if ((mCycleX && w <= 0) || (mCycleY && h <= 0)) return;
    const double right = Kit::AppScreenWidth();
    const double bottom = Kit::AppScreenHeight();
    // Positions are stepped in doubles from a start near the screen, so the loops end.
    const double startX = mCycleX ? firstTile(mPosX, static_cast<float>(w)) : mPosX;
    const double startY = mCycleY ? firstTile(mPosY, static_cast<float>(h)) : mPosY;
    const double stepX = mCycleX ? w : 0;
    const double stepY = mCycleY ? h : 0;
    // A cycling axis repeats up to the screen edge: with width 64, position 10 and a screen 200
    // wide, tiles start at -54, 10, 74 and 138. A fixed axis has step 0 and relies on the break to
    // end after one pass; the extra loop condition lets that pass run even when the position lies
    // beyond the edge.
    for (double y = startY; y < bottom || !mCycleY; y += stepY) {
        for (double x = startX; x < right || !mCycleX; x += stepX) {
            g->DrawImage(mImage.get(), pixel(x), pixel(y));
            if (!mCycleX) break;
        }
        if (!mCycleY) break;
    }
}

void EffectLayer::draw(Kit::Graphics* g) {
    // The base layer is painted first, so the scrollers, shakers and particles lie over it in that
    // order. They use the parent's transform, not one of this layer's own.
    Layer::draw(g);
    Kit::Graphics* context = mParent != nullptr ? mParent->transformGraphics(g) : g;
    if (mScrollers)
        for (const std::unique_ptr<Scroller>& scroller : *mScrollers)
            scroller->draw(context);
    if (mShakers) drawShakers(*mShakers, context);
    if (mEffectParticles) mEffectParticles->draw(context);
}

bool EffectLayer::update(float dt) {
    if (mShakers) updateShakers(*mShakers, dt);
    if (mEffectParticles) mEffectParticles->update(dt);
    if (mScrollers)
        for (const std::unique_ptr<Scroller>& scroller : *mScrollers)
            scroller->update(dt);
    Layer::update(dt);
    // This follows the base update so that the system takes the centre the graphic has after this
    // step. It relies on the graphic existing, which loading ensures for particles.
    if (mEffectParticles) {
        const Vec2f centre = Graphic->getAbsoluteCenter();
        mEffectParticles->setPosition(centre.x, centre.y);
    }
    return true;
}

void EffectLayer::load(const XmlNode& node, float offsetX, float offsetY) {
    mName = node.getString("name");
    if (node.hasAttribute("visible")) Visible = node.getBool("visible");
    if (node.hasAttribute("particles")) {
        // The new graphic serves as the anchor of the particles: update and setOffset read its
        // centre to place the system.
        Graphic = graphic::GraphicPtr(new graphic::Graphic());
        mEffectParticles = ParticlesWrapperPtr(new ParticlesWrapper(node.getString("particles")));
        Vec2f at(node.getFloat("x") + offsetX, node.getFloat("y") + offsetY);
        // Here the coordinates count from the middle of the screen. On a 1024 by 768 screen, x 10
        // and y 0 with no offset give (522, 384).
        if (node.getBool("screen")) {
            at.x += static_cast<float>(Kit::AppScreenWidth()) * 0.5f;
            at.y += static_cast<float>(Kit::AppScreenHeight()) * 0.5f;
        }
        // The layer, the particle system and the graphic all start from the same point, because
        // later steps read the position from different ones of them.
        mPosition = at;
        mCenter = at;
        mEffectParticles->setPosition(at.x, at.y);
        Graphic->setCenter(at.x, at.y);
    }
    const XmlNode shakers = node.child("Shakers");
    if (shakers.isValid()) {
        mShakers = std::make_unique<ispy::Shakers>();
        loadShakers(*mShakers, shakers, offsetX, offsetY);
    }
    const XmlNode scrollers = node.child("Scrollers");
    if (scrollers.isValid()) {
        mScrollers = std::make_unique<Scrollers>();
        for (XmlNode child = scrollers.child("Scroller"); child.isValid(); child.next())
            mScrollers->push_back(loadScroller(child, offsetX, offsetY));
    }
}

std::unique_ptr<EffectLayer::Scroller> EffectLayer::loadScroller(const XmlNode& node, float offsetX,
                                                                 float offsetY) {
    auto scroller = std::make_unique<Scroller>();
    if (node.hasAttribute("path")) scroller->mImage = loadImage(node.getString("path"));
    scroller->mPosX = node.getFloat("pos_x") + offsetX;
    scroller->mPosY = node.getFloat("pos_y") + offsetY;
    scroller->mSpeedX = node.getFloat("speed_x");
    scroller->mSpeedY = node.getFloat("speed_y");
    scroller->mFromX = node.getFloat("from_x") + offsetX;
    scroller->mFromY = node.getFloat("from_y") + offsetY;
    scroller->mToX = node.getFloat("to_x") + offsetX;
    scroller->mToY = node.getFloat("to_y") + offsetY;
    // A true "cycle" turns on both axes and the single-axis attributes are not read; when it is
    // false or absent they decide.
    if (node.hasAttribute("cycle") && node.getBool("cycle")) {
        scroller->mCycleX = true;
        scroller->mCycleY = true;
    } else {
        scroller->mCycleX = node.getBool("cycle_x");
        scroller->mCycleY = node.getBool("cycle_y");
    }
    const float width = scroller->mImage ? static_cast<float>(scroller->mImage->mWidth) : 0.0f;
    const float height = scroller->mImage ? static_cast<float>(scroller->mImage->mHeight) : 0.0f;
    // A cycling axis ignores the loaded range and uses one picture size instead. A jump of exactly
    // one tile leaves the pattern looking the same. The division into tiles when drawing covers
    // the rest of the screen.
    if (scroller->mCycleX) {
        scroller->mFromX = 0;
        scroller->mToX = scroller->mSpeedX != 0 ? -width : 0;
    }
    if (scroller->mCycleY) {
        scroller->mFromY = 0;
        scroller->mToY = scroller->mSpeedY != 0 ? -height : 0;
    }
    // wrap needs the lower bound in from, so reversed bounds are exchanged here. For a cycling
    // picture 200 wide, 0 and -200 become -200 and 0: moving right it jumps from past 0 to -200,
    // and moving left from below -200 to 0.
    if (scroller->mToX < scroller->mFromX) std::swap(scroller->mFromX, scroller->mToX);
    if (scroller->mToY < scroller->mFromY) std::swap(scroller->mFromY, scroller->mToY);
    return scroller;
}

void EffectLayer::setOffset(float x, float y) {
    Graphic->setOffset(x, y);
    ParticleSystem* system = mEffectParticles ? mEffectParticles->getSystem() : nullptr;
    if (system == nullptr) return;
    // The system goes where the next update puts it (the graphic's centre + the new offset);
    // particles that live in screen coordinates shift with it, the others follow it anyway.
    const Vec2f centre = Graphic->getAbsoluteCenter();
    // The shift has to be measured before setPosition moves the system. A system at x 100 with a
    // new centre at 130 gives 30, which is then added to each affected particle.
    const float dx = centre.x - system->getX();
    const float dy = centre.y - system->getY();
    mEffectParticles->setPosition(centre.x, centre.y);
    for (const std::unique_ptr<ParticleEmitter>& emitter : system->emitters()) {
        if (emitter->mPosType == 0) continue;
        for (int i = 0; i < emitter->liveCount(); ++i) {
            Particle& particle = emitter->particleFromFront(i);
            particle.x += dx;
            particle.y += dy;
        }
    }
}

void EffectLayer::moveBy(float dx, float dy) {
    Layer::moveBy(dx, dy);
    if (mEffectParticles) {
        // The position is read after the base move, so the particles follow at once and do not
        // wait for the next update.
        const Vec2f at = getPosition();
        mEffectParticles->setPosition(at.x, at.y);
    }
}

// The base version is not called: only the particles are affected, while shakers and scrollers
// keep running. Without particles nothing happens.
void EffectLayer::stopEffects(bool finish) {
    if (!mEffectParticles) return;
    if (finish)
        mEffectParticles->stop();
    else
        mEffectParticles->killParticles();
}

// The extent shrinks to the single x of the particle system. Without a system both values stay as
// the caller set them, so they must be initialised beforehand.
void EffectLayer::getHorizontalExtent(int& left, int& right) {
    const ParticleSystem* system = mEffectParticles ? mEffectParticles->getSystem() : nullptr;
    if (system == nullptr) return;
    left = right = Kit::truncToInt32(system->getX());
}

// Shakers and scrollers are not counted, so a layer that still scrolls can report itself idle.
bool EffectLayer::isIdle() {
    return Graphic->effectorsFinished() && (!mEffectParticles || mEffectParticles->isFinished());
}

} // namespace ispy
