#pragma once

// The idle timing of an object's effects: a bottle glints now and then, a cat twitches its
// tail for a few seconds, again after a while. ispy::EffectIdleWrapper repeats one effect:
// wait, run it until it ends or its lifetime runs out, wait again. ispy::GroupIdleWrapper does
// the same for effects that start together and count as done when all of them are. Once
// started, a wrapper lives on the target layer of each of its effects and never finishes.
//
// A wrapped effect usually attaches itself (or its effector) to its layer when started, so
// the layer advances it as well as the wrapper: it is advanced twice per frame, and one that
// draws itself is drawn twice. That is how these wrappers have always behaved; level data is
// timed for it.

#include "scene/effect.h"

#include <memory>
#include <vector>

namespace quendal::ser {
struct Access;
}

namespace ispy {

class EffectIdleWrapper : public Effect {
public:
    // Wraps (and owns) `effect`. A ttl below 0.01 means no limit (−1); a delay below 0 (−1)
    // starts the first run at the first update.
    EffectIdleWrapper(std::unique_ptr<Effect> effect, float timeout, float timeoutRand, float ttl,
                      float ttlRand, float delay);
    // Takes the wrapper off the layers it is attached to, then deletes the effects.
    ~EffectIdleWrapper() override;

    void draw(Kit::Graphics* g) override;
    // The timing machine:
    // 1. running: the effects update; when they have all ended the pause begins (delay =
    //    timeout + jitter(timeoutRand) when timeout > 0, else −1) and running stops; then,
    //    with a ttl, the remaining time runs down, and once it is used up the effects finish
    //    and the pause begins as above (also right after a run that just ended);
    // 2. waiting with no delay left: the effects start and update once, the run begins with
    //    remaining = ttl + jitter(ttlRand) (−1 without ttl);
    // 3. otherwise the delay runs down.
    // jitter(s) = (rand() mod 20000 − 10000) × s × 0.0001, in [−s, s).
    void update(float dt) override;
    [[nodiscard]] bool isFinished() override { return false; }
    // The common start; the wrapper attaches itself to the target layer of each effect;
    // remaining = −1 (running and delay keep their values).
    void start() override;
    // The effects stop; then the wrapper starts again.
    void stop() override;
    // The effects finish; then the wrapper detaches.
    void finish() override;
    void terminate(bool finish, graphic::Graphic* graphic) override;
    // Takes the wrapper off the target layer of each effect.
    virtual void detach();

    [[nodiscard]] Effect* getWrapped() const { return mWrapped.get(); }

    std::unique_ptr<Effect> mWrapped;
    bool mRunning = false;
    float mTimeout = 0;
    float mTimeoutRand = 0;
    float mDelay = -1;
    float mTtl = -1;
    float mTtlRand = 0;
    float mRemaining = -1;

protected:
    friend struct quendal::ser::Access;

    // For the group: no wrapped effect and no timing yet.
    EffectIdleWrapper() = default;

    // The wrapped effect, or every effect of a group, in order.
    [[nodiscard]] virtual std::vector<Effect*> members() const;
    // Whether the current run has ended (every effect finished).
    [[nodiscard]] bool runEnded() const;
    // Reads the timing attributes of an `Idle` or `Group` element: "timeout", "timeoutrand",
    // "ttl" (below 0.01: −1) and "ttlrand" when any of "timeout", "ttl", "ttlrand" is
    // present; "delay" when present.
    void readTiming(const XmlNode& node);

private:
    // The pause after a run begins.
    void endRun();
};

class GroupIdleWrapper : public EffectIdleWrapper {
public:
    // The effects of the `Group` element (owner `owner`, the owner level's offset) and its
    // timing.
    GroupIdleWrapper(const XmlNode& group, Object* owner);
    // A group of no effects and no timing yet (what a restore starts from).
    GroupIdleWrapper() = default;
    ~GroupIdleWrapper() override;

    [[nodiscard]] const EffectList& getEffects() const { return mEffects; }

    EffectList mEffects;

protected:
    [[nodiscard]] std::vector<Effect*> members() const override;
};

// A random spread in [−s, s) from the runtime's 15-bit generator.
[[nodiscard]] float idleJitter(float s);

} // namespace ispy
