#pragma once

// The effect a board plays when its level is won, and small particle holders.
//
// A board keeps one effect (made by its createLevelFinishedEffect), starts it on a win, updates
// it by 0.01 s and draws it every tick; the effect calls its LevelFinishedEffectHandler once
// when it has ended. LevelFinishedEffect is the animated banner of the base board (about 1 s of
// fade and grow, visible until 2.5 s, faded out at 3.5 s); TbLevelFinishedEffect, which the
// game's own boards make, shows nothing and ends on the first update after its start.
// Main thread only (construction may run on the level-loading thread with the board).

#include "boards/board_handlers.h"
#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"

#include <boost/intrusive_ptr.hpp>

namespace Kit {
class Graphics;
}

namespace graphic {

// A graphic paired with particle systems; deleting the holder deletes both.
class ParticleGraphicHolder {
public:
    // Takes the graphic (may be null).
    explicit ParticleGraphicHolder(boost::intrusive_ptr<ImageGraphic> graphic);
    virtual ~ParticleGraphicHolder() = default;
    ParticleGraphicHolder(const ParticleGraphicHolder&) = delete;
    ParticleGraphicHolder& operator=(const ParticleGraphicHolder&) = delete;

    boost::intrusive_ptr<ImageGraphic> mGraphic;
    ParticlesWrapperVector mParticles; // owns its wrappers
};

} // namespace graphic

class LevelFinishedEffectBase {
public:
    // The handler is not owned (the board, which owns the effect) and may be null.
    explicit LevelFinishedEffectBase(LevelFinishedEffectHandler* handler) : mHandler(handler) {}
    virtual ~LevelFinishedEffectBase() = default;
    LevelFinishedEffectBase(const LevelFinishedEffectBase&) = delete;
    LevelFinishedEffectBase& operator=(const LevelFinishedEffectBase&) = delete;

    virtual void start() {}
    virtual void update(float seconds) {}
    virtual void draw(Kit::Graphics* g) {}
    virtual void setPosition(float x, float y) {}

    // Started and not ended yet.
    [[nodiscard]] bool isStarted() const { return mStarted; }
    [[nodiscard]] float positionX() const { return mX; }
    [[nodiscard]] float positionY() const { return mY; }
    [[nodiscard]] graphic::ParticleGraphicHolder* holder() const { return mHolder.get(); }

protected:
    LevelFinishedEffectHandler* mHandler;
    bool mStarted = false;
    std::unique_ptr<graphic::ParticleGraphicHolder> mHolder;
    float mX = 0.0f;
    float mY = 0.0f;
};

// The base board's banner: "interface/level_finished" with "ps/level_finished.ps" particles,
// centred on the screen (a hidden-object board moves it to its own centre with setPosition).
class LevelFinishedEffect : public LevelFinishedEffectBase {
public:
    explicit LevelFinishedEffect(LevelFinishedEffectHandler* handler);
    ~LevelFinishedEffect() override;

    // Centres the graphic on the position, adds the fade-in, grow and fade-out effectors and
    // one more set of particles (stopping after 1 s). A second start restarts the sequence.
    void start() override;
    // The effectors and particles advance; once every effector has finished the effect ends
    // and the handler is called (the particles are not waited for).
    void update(float seconds) override;
    // The graphic, then the particles, while started.
    void draw(Kit::Graphics* g) override;
    void setPosition(float x, float y) override;
};

// Shows nothing; ends on the first update after its start.
class TbLevelFinishedEffect : public LevelFinishedEffectBase {
public:
    using LevelFinishedEffectBase::LevelFinishedEffectBase;

    void start() override { mStarted = true; }
    void update(float seconds) override;
    void draw(Kit::Graphics* g) override {}
    void setPosition(float x, float y) override {
        mX = x;
        mY = y;
    }
};

// A particle system fixed to a point, or circling it (found-object feedback).
struct CirclingParticles {
    ParticlesWrapperPtr wrapper; // may be null
    float centerX = 0.0f;
    float centerY = 0.0f;
    float elapsed = 0.0f;
    bool circling = false;
};

// The record takes the wrapper (replacing and deleting its previous one), restarted from
// nothing; a fixed one is placed at (x, y), a circling one goes round (x, y) from angle 0.
void attachParticlesAt(ParticlesWrapperPtr wrapper, CirclingParticles& record, bool circling, float x,
                       float y);
// Advances the record by dt: a finished wrapper is deleted; a circling one turns 0.6 times a
// second on a 45-pixel circle round the centre; then the wrapper updates.
void updateAttachedParticles(CirclingParticles& record, float dt);
