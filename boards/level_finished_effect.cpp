/*
 * Plays the banner and particles that end a level, and moves particle effects attached to a point.
 * start queues the banner's effectors and launches the particles, update advances both until the
 * effectors finish and then tells the handler, and draw shows them only in between. The attached
 * particles are independent of this: attachParticlesAt fills a caller's record, and
 * updateAttachedParticles must then be called with each time step.
 */
#include "boards/level_finished_effect.h"

#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"

#include <cmath>
#include <utility>

namespace {

constexpr const char* kBannerImage = "interface/level_finished";
constexpr const char* kBannerParticles = "ps/level_finished.ps";
// 0.6 turns a second, in radians.
constexpr float kCirclingSpeed = 3.7699115f;
constexpr float kCirclingRadius = 45.0f;

} // namespace

namespace graphic {

ParticleGraphicHolder::ParticleGraphicHolder(boost::intrusive_ptr<ImageGraphic> graphic)
    : mGraphic(std::move(graphic)) {}

} // namespace graphic

LevelFinishedEffect::LevelFinishedEffect(LevelFinishedEffectHandler* handler)
    : LevelFinishedEffectBase(handler) {
    // The middle of the screen is the default. setPosition only stores a new point, which start
    // hands to the banner, so it has to be called before start.
    mX = static_cast<float>(boards::screenWidth()) * 0.5f;
    mY = static_cast<float>(boards::screenHeight()) * 0.5f;
    mHolder = std::make_unique<graphic::ParticleGraphicHolder>(
        boost::intrusive_ptr<graphic::ImageGraphic>(new graphic::ImageGraphic(std::string(kBannerImage))));
}

LevelFinishedEffect::~LevelFinishedEffect() = default;

void LevelFinishedEffect::setPosition(float x, float y) {
    mX = x;
    mY = y;
}

void LevelFinishedEffect::start() {
    mStarted = true;
    graphic::ImageGraphic* banner = mHolder->mGraphic.get();
    banner->setCenter(mX, mY);
    banner->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, 1.0f, false, 0.0f, 255.0f)));
    banner->addEffector(graphic::EffectorPtr(
        new graphic::ScaleAdvEffector(0.0f, 1.0f, false, 0.5f, 1.0f, false, 0.5f, 1.0f, false,
                                      graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
    // This fade-out spans 2.5 to 3.5 seconds, after the fade-in and scaling of the first second.
    // As the last effector to end, it sets the length of the whole effect.
    banner->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(2.5f, 3.5f, false, 255.0f, 0.0f)));

    ParticlesWrapperPtr particles(new ParticlesAutoStopWrapper(kBannerParticles, 1.0f));
    const Vec2f at = banner->getAbsoluteCenter();
    particles->setPosition(at.x, at.y);
    particles->restart();
    mHolder->mParticles.push_back(std::move(particles));
}

void LevelFinishedEffect::update(float seconds) {
    if (!mStarted) return;
    graphic::ImageGraphic* banner = mHolder->mGraphic.get();
    banner->updateEffectors(seconds);
    // The particles are put back on the banner's centre in every step, before their own update, so
    // that they follow it.
    const Vec2f at = banner->getAbsoluteCenter();
    for (std::size_t i = 0; i < mHolder->mParticles.size(); ++i) {
        ParticlesWrapper* particles = mHolder->mParticles[i];
        particles->setPosition(at.x, at.y);
        particles->update(seconds);
    }
    if (banner->effectorsFinished()) {
        // The flag is cleared before the handler is called, so a handler that calls start again is
        // not undone. Nothing after the call touches the effect's members.
        mStarted = false;
        if (mHandler != nullptr) mHandler->onLevelFinishedEffectDone();
    }
}

void LevelFinishedEffect::draw(Kit::Graphics* g) {
    if (!mStarted) return;
    mHolder->mGraphic->draw(g);
    mHolder->mParticles.draw(g);
}

// Ends on the first update after the start, whatever the step, so the handler is told without
// waiting for a banner.
void TbLevelFinishedEffect::update(float seconds) {
    if (!mStarted) return;
    mStarted = false;
    if (mHandler != nullptr) mHandler->onLevelFinishedEffectDone();
}

void attachParticlesAt(ParticlesWrapperPtr wrapper, CirclingParticles& record, bool circling, float x,
                       float y) {
    record.elapsed = 0.0f;
    record.circling = circling;
    record.wrapper = std::move(wrapper);
    if (record.wrapper) {
        record.wrapper->restart();
        // A still effect is placed here because updateAttachedParticles moves only circling ones.
        if (!circling) record.wrapper->setPosition(x, y);
    }
    record.centerX = x;
    record.centerY = y;
    // The centre must be stored before this call, which reads it. With a step of 0 the angle is 0,
    // so a circling effect starts 45 to the right of the centre.
    updateAttachedParticles(record, 0.0f);
}

void updateAttachedParticles(CirclingParticles& record, float dt) {
    if (!record.wrapper) return;
    if (record.wrapper->isFinished()) {
        // A finished effect gives up its wrapper, and later calls then return at once.
        record.wrapper.reset();
        return;
    }
    if (record.circling) {
        record.elapsed += dt;
        // After 0.5 seconds the angle is about 1.885 radians (108 degrees), which puts the wrapper
        // about 13.9 left of the centre and 42.8 further along y.
        const float angle = record.elapsed * kCirclingSpeed;
        record.wrapper->setPosition(record.centerX + kCirclingRadius * std::cos(angle),
                                    record.centerY + kCirclingRadius * std::sin(angle));
    }
    record.wrapper->update(dt);
}
