#pragma once

// Things that wobble: a layer's graphic under the level effect "shake" (through its own
// effector) and the images an effect layer lists under "Shakers" (hanging signs, lamps). Both
// swing back and forth by π × A × sin(phase) radians, the phase driven by a random walk on the
// speed, so the motion never looks mechanically periodic. Randomness comes from the runtime
// library's rand (platform::Rand).

#include "scene/effector_effect.h"

#include "effects/effector.h"
#include "effects/time_modifiers.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace Kit {
class Graphics;
}

namespace ispy {

// The oscillator step shared by the shake effector and the shakers, R being their randomness:
// e = (rand() mod 200 − 100) ÷ 1000 (in [−0.1, 0.099]); jitter += e, held to
// [−speed × R, speed × R] (the upper bound tested first); phase += (dt + e × dt) × (speed +
// jitter).
void shakeOscillatorStep(float dt, float speed, float randomness, float& jitter, float& phase);

// Turns its target to an absolute rotation of π × A(t) × sin(phase). Forever is always set, so
// it ignores its window and counts as done wherever a graphic asks whether all its effectors
// are; it goes inactive only once maxTime has passed.
//   A(t) = amplitude                                        endless (maxTime < 0)
//          amplitude × t ÷ accTime                          t < accTime (the rise)
//          amplitude × (1 − modifier((t − accTime) ÷ (maxTime − accTime)))   the decay
// A decay interval of 0 or less (maxTime equal to accTime, or 0) counts as ended: A = 0.
class ShakeEffector : public graphic::Effector {
public:
    // Window (0, 1), forever; no end (maxTime −1); linear modifier.
    ShakeEffector();

    // Once maxTime (> 0) has passed: inactive and nothing else. Otherwise elapsed += dt, the
    // oscillator step, apply.
    void update(float dt) override;
    void apply() override;
    // maxTime ≥ 0, passed, and inactive.
    [[nodiscard]] bool isFinished() const override;
    [[nodiscard]] graphic::EffectorPtr clone() const override {
        return graphic::EffectorPtr(new ShakeEffector(*this));
    }

    // A(t) at the present elapsed time.
    [[nodiscard]] float currentAmplitude() const;

    float mAmplitude = 0; // in units of π radians
    float mPhase = 0;
    float mRand = 0;
    float mSpeed = 0; // mean phase speed, radians per second
    float mJitter = 0;
    float mMaxTime = -1;
    float mAccTime = 0;
    graphic::modifiers::ModifierPtr mModifier;
};

// "shake": "amp", "rand", "speed", "restart", "max_time", "acc_time", "func" ("inc", "dec" or
// "smooth"; anything else linear). "start" and "end" are not read.
class ShakeEffect : public EffectorEffect<ShakeEffector> {
public:
    void load(Object* owner, const XmlNode& node) override;
    // With "restart" and a maxTime above 0 the shake starts over even while it runs, 30 % into
    // its rise (elapsed 0.3 × accTime, then a step of 0 s); otherwise a running shake is not
    // restarted.
    void start() override;
    // Nothing: an endless shake has no end to run to.
    void finish() override {}

    bool mRestart = false;
};

// One image of an effect layer's "Shakers" list, swinging about its pivot. The stored values
// put the image's top-left at (X, Y) = the element's (x, y) + the level offset, turned about
// the pivot (px, py) in image pixels: x = X + px, y = Y + py, cx = width ÷ 2 − px,
// cy = height ÷ 2 − py (integer halves); draw translates by (cx, cy), rotates, and draws the
// image centred on (x, y).
class Shaker {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    Shaker() = default;
    virtual ~Shaker() = default;
    Shaker(const Shaker&) = delete;
    Shaker& operator=(const Shaker&) = delete;

    void update(float dt) { shakeOscillatorStep(dt, mSpeed, mRnd, mJitter, mPhase); }
    // Nothing without an image.
    void draw(Kit::Graphics* g) const;
    // The swing angle in radians.
    [[nodiscard]] float angle() const;

    ImagePtr mImage;
    int mX = 0;
    int mY = 0;
    int mCx = 0;
    int mCy = 0;
    float mAmplitude = 0.1f;
    float mPhase = 0;
    float mRnd = 1;
    float mSpeed = 1;
    float mJitter = 0;
};

using Shakers = std::vector<std::unique_ptr<Shaker>>;

// One shaker per "Shaker" child of the element, in document order: "path" (loadImageEx; no
// image when it does not load), "x", "y" (ints, the offset added and the sum truncated),
// "amp", "rnd", "speed", the pivot "cx"/"cy" (both read when "cx" exists; else the top-left
// corner) or the image centre with "rotate_by_center".
void loadShakers(Shakers& list, const XmlNode& element, float offsetX, float offsetY);
void updateShakers(Shakers& list, float dt);
void drawShakers(const Shakers& list, Kit::Graphics* g);

} // namespace ispy
