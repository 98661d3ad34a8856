/*
 * Runs effects in repeated cycles of waiting and playing, stepped by update: mRunning picks the
 * phase, mDelay counts down the pause and mRemaining the run. The shared code reaches the effects
 * through the virtual members(), so a group reuses it by overriding that method. start puts the
 * wrapper on its effects' target layers; finish, terminate and destruction take it off again.
 */
#include "scene/idle_wrappers.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "platform/crt_random.h"

#include <utility>

namespace ispy {

namespace {

// No limit below this.
constexpr float kMinTtl = 0.01f;

float ttlFromData(float ttl) {
    return ttl < kMinTtl ? -1.0f : ttl;
}

} // namespace

// The random factor lies in -10000 to 9999, so s = 2 gives -2 up to 1.9998.
float idleJitter(float s) {
    return static_cast<float>(platform::Rand() % 20000 - 10000) * s * 0.0001f;
}

EffectIdleWrapper::EffectIdleWrapper(std::unique_ptr<Effect> effect, float timeout, float timeoutRand,
                                     float ttl, float ttlRand, float delay)
    : mWrapped(std::move(effect)), mTimeout(timeout), mTimeoutRand(timeoutRand), mDelay(delay),
      mTtl(ttlFromData(ttl)), mTtlRand(ttlRand) {}

EffectIdleWrapper::~EffectIdleWrapper() {
    detach();
}

std::vector<Effect*> EffectIdleWrapper::members() const {
    if (!mWrapped) return {};
    return {mWrapped.get()};
}

// An empty member list counts as ended, so a group without effects ends its run at the next
// update.
bool EffectIdleWrapper::runEnded() const {
    for (Effect* effect : members())
        if (!effect->isFinished()) return false;
    return true;
}

void EffectIdleWrapper::readTiming(const XmlNode& node) {
    // Any of these three attributes replaces all four values, including those the element leaves
    // out; timeoutrand alone changes nothing.
    if (node.hasAttribute("timeout") || node.hasAttribute("ttl") || node.hasAttribute("ttlrand")) {
        mTimeout = node.getFloat("timeout");
        mTimeoutRand = node.getFloat("timeoutrand");
        mTtl = ttlFromData(node.getFloat("ttl"));
        mTtlRand = node.getFloat("ttlrand");
    }
    if (node.hasAttribute("delay")) mDelay = node.getFloat("delay");
}

void EffectIdleWrapper::draw(Kit::Graphics* g) {
    for (Effect* effect : members())
        effect->draw(g);
}

void EffectIdleWrapper::endRun() {
    // With timeout 5 and timeoutRand 1 the pause is 4 to just under 6.
    mDelay = mTimeout > 0 ? mTimeout + idleJitter(mTimeoutRand) : -1.0f;
    mRunning = false;
    mRemaining = -1;
}

void EffectIdleWrapper::update(float dt) {
    if (mRunning) {
        for (Effect* effect : members())
            effect->update(dt);
        if (runEnded()) endRun();
        // Also right after a run that just ended (remaining was reset): finishing an effect
        // that has ended leaves it as it is.
        if (mTtl > 0) {
            // The limit is tested before the subtraction: with 1 remaining and dt 0.5, two updates
            // bring it to 0 and the third finishes the effects.
            if (mRemaining > 0) {
                mRemaining -= dt;
            } else {
                for (Effect* effect : members())
                    effect->finish();
                endRun();
            }
        }
    } else if (mDelay <= 0) {
        for (Effect* effect : members())
            effect->start();
        for (Effect* effect : members())
            effect->update(dt);
        mRunning = true;
        mRemaining = mTtl > 0 ? mTtl + idleJitter(mTtlRand) : -1.0f;
    } else {
        mDelay -= dt;
    }
}

void EffectIdleWrapper::start() {
    Effect::start();
    for (Effect* effect : members())
        if (Layer* layer = effect->getTargetLayer()) layer->attachEffect(this);
    // mRunning is kept, so restarting in the middle of a run with a ttl makes the next update
    // finish that run.
    mRemaining = -1;
}

void EffectIdleWrapper::stop() {
    for (Effect* effect : members())
        effect->stop();
    start();
}

void EffectIdleWrapper::finish() {
    for (Effect* effect : members())
        effect->finish();
    detach();
}

void EffectIdleWrapper::terminate(bool finish, graphic::Graphic* graphic) {
    for (Effect* effect : members())
        effect->terminate(finish, graphic);
    detach();
}

void EffectIdleWrapper::detach() {
    for (Effect* effect : members())
        if (Layer* layer = effect->getTargetLayer()) layer->detachEffect(this);
}

GroupIdleWrapper::GroupIdleWrapper(const XmlNode& group, Object* owner) {
    mOwner = owner;
    const Level* level = owner != nullptr ? owner->getLevel() : nullptr;
    const Vec2f offset = level != nullptr ? level->getOffset() : Vec2f();
    loadEffects(mEffects, owner, group, offset.x, offset.y);
    // A group's ttl is 0 (no limit) until its element gives timing.
    mTtl = 0;
    readTiming(group);
}

// The effects go with the members: leave the layers while they can still be found.
GroupIdleWrapper::~GroupIdleWrapper() {
    // The base destructor's own detach cannot do this: there members() resolves to the base
    // version, which sees only mWrapped, null for a group.
    detach();
}

std::vector<Effect*> GroupIdleWrapper::members() const {
    std::vector<Effect*> effects;
    effects.reserve(mEffects.size());
    for (const auto& effect : mEffects)
        effects.push_back(effect.get());
    return effects;
}

} // namespace ispy
