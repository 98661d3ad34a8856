/*
 * Runs one particle system for the game, turning emission on and off by rewriting each emitter's
 * particle cap: stopping sets the caps to 0, resuming writes back the ones saved at construction.
 * Copies are made by cloning the system, then taking over the saved caps and resuming, so they
 * start out running whatever state the source is in. The auto-stop wrapper compares elapsed time
 * with a limit after each update, and the vector at the end uses its wrappers as templates, cloned
 * by name.
 */
#include "effects/particles_wrapper.h"

#include "effects/particle_kit_api.h"
#include "effects/particle_system.h"
#include "effects/particle_system_cache.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/xml_node.h"
#include "render/images/memory_image.h"

#include <algorithm>

void ParticlesWrapperDeleter::operator()(ParticlesWrapper* wrapper) const {
    if (wrapper) wrapper->destroyAndDelete();
}

void deleteParticlesWrapper(ParticlesWrapperPtr& holder) {
    holder.reset();
}

// --- ParticlesWrapper ------------------------------------------------------------------------------

ParticlesWrapper::ParticlesWrapper(const std::string& path) : ParticlesWrapper(loadAppParticleSystem(path)) {
    if (!mSystem) return;
    for (const auto& emitter : mSystem->emitters())
        for (CollisionLine& line : emitter->mCollisionLines)
            for (CollisionPoint& point : line.points) {
                // A point at (600, 300) in the editor becomes (88, -84) relative to the system.
                point.relX -= 512.0f;
                point.relY -= 384.0f;
            }
}

// Caps are saved as the system arrives, one per emitter at the same index. Nothing is shifted
// here, because clone comes this way with points the path constructor has already shifted.
ParticlesWrapper::ParticlesWrapper(std::unique_ptr<ParticleSystem> system) : mSystem(std::move(system)) {
    if (mSystem)
        for (const auto& emitter : mSystem->emitters())
            mSavedCaps.push_back(emitter->mMaxParticles);
}

ParticlesWrapper::~ParticlesWrapper() = default;

void ParticlesWrapper::destroyAndDelete() {
    if (mSystem) mSystem->clear();
    delete this; // the one way a wrapper is deleted
}

std::unique_ptr<ParticleSystem> ParticlesWrapper::cloneSystem() const {
    if (!mSystem) return nullptr;
    ParticleKitAPI api(Kit::gAppBase, nullptr);
    return mSystem->clone(api);
}

void ParticlesWrapper::copyInto(ParticlesWrapper& copy) const {
    copy.mSavedCaps = mSavedCaps;
    copy.mElapsed = 0;
    // resume does nothing on a running wrapper, so the copy is marked stopped first; resume then
    // puts the caps just copied into the emitters.
    copy.mStopped = true;
    copy.resume();
}

ParticlesWrapperPtr ParticlesWrapper::clone() const {
    ParticlesWrapperPtr copy(new ParticlesWrapper(cloneSystem()));
    copyInto(*copy);
    return copy;
}

void ParticlesWrapper::update(float dt) {
    // Seconds to hundredths: a dt of 0.5 advances the system by 50. Elapsed time also runs on
    // while stopped or without a system.
    if (mSystem) mSystem->update(dt * 100.0f);
    mElapsed += dt;
}

bool ParticlesWrapper::isFinished() const {
    if (!mStopped) return false;
    if (!mSystem) return true;
    return std::none_of(mSystem->emitters().begin(), mSystem->emitters().end(),
                        [](const auto& emitter) { return emitter->liveCount() > 0; });
}

void ParticlesWrapper::stop() {
    if (mStopped) return;
    setSpawnCount(0);
    mStopped = true;
}

void ParticlesWrapper::resume() {
    // Leaving here keeps a cap set on a running wrapper: after setSpawnCount(5) resume changes
    // nothing, while stop and then resume brings back the saved caps, not 5.
    if (!mStopped) return;
    if (mSystem) {
        const auto& emitters = mSystem->emitters();
        // Both lengths are checked, since the system can be reached through getSystem and the two
        // lists could come to differ; an emitter without a saved cap keeps its own.
        for (std::size_t i = 0; i < emitters.size() && i < mSavedCaps.size(); ++i)
            emitters[i]->mMaxParticles = mSavedCaps[i];
    }
    mStopped = false;
}

void ParticlesWrapper::setSpawnCount(int n) {
    if (mSystem)
        for (const auto& emitter : mSystem->emitters())
            emitter->mMaxParticles = n;
    if (n == 0) mStopped = true;
}

void ParticlesWrapper::killParticles() {
    if (mSystem)
        for (const auto& emitter : mSystem->emitters())
            emitter->killParticles();
}

void ParticlesWrapper::restart() {
    killParticles();
    resume();
    // Without this reset an auto-stop wrapper past its time would stop again at the next update.
    mElapsed = 0;
}

void ParticlesWrapper::setPosition(float x, float y) {
    if (mSystem) mSystem->setPosition(x, y);
}

void ParticlesWrapper::moveByHalfScreen() {
    if (!mSystem || !Kit::gAppBase) return;
    // On a 1024 × 768 screen (0, 0) becomes (512, 384). The shift adds to the current position, so
    // a second call moves the system again.
    mSystem->setPosition(mSystem->getX() + static_cast<float>(Kit::gAppBase->mWidth) * 0.5f,
                         mSystem->getY() + static_cast<float>(Kit::gAppBase->mHeight) * 0.5f);
}

void ParticlesWrapper::draw(Kit::Graphics* graphics) {
    if (!mSystem) return;
    ParticleKitAPI api(Kit::gAppBase, graphics);
    // Drawing stays forced when there is no BaseApp, no profile list or no active profile to ask.
    bool force = true;
    if (auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase))
        if (GameProfiles* profiles = app->getProfiles())
            if (GameProfile* profile = profiles->getActive()) force = !profile->disableEyeCandies;
    mSystem->draw(api, force);
}

void ParticlesWrapper::setSpawnMaskFromImage(Kit::MemoryImage* image, int threshold) {
    if (!image) return;
    const std::uint32_t* bits = image->GetBits();
    if (!bits) return;
    // The alpha byte of each 0xAARRGGBB pixel, four bytes apart.
    const auto* alpha = reinterpret_cast<const std::uint8_t*>(bits) + 3;
    setSpawnMask(alpha, 4, image->GetWidth(), image->GetHeight(), threshold);
}

void ParticlesWrapper::setSpawnMask(const std::uint8_t* bytes, int step, int width, int height,
                                    int threshold) {
    setSpawnMask(bytes, step, width, height, width / 2, height / 2, threshold);
}

void ParticlesWrapper::setSpawnMask(const std::uint8_t* bytes, int step, int width, int height, int centreX,
                                    int centreY, int threshold) {
    if (mSystem)
        for (const auto& emitter : mSystem->emitters())
            emitter->setSpawnMask(bytes, step, width, height, centreX, centreY, threshold);
}

// --- ParticlesAutoStopWrapper ------------------------------------------------------------------------

ParticlesAutoStopWrapper::ParticlesAutoStopWrapper(const std::string& path, float stopTime)
    : ParticlesWrapper(path), mStopTime(stopTime) {}

ParticlesAutoStopWrapper::ParticlesAutoStopWrapper(std::unique_ptr<ParticleSystem> system, float stopTime)
    : ParticlesWrapper(std::move(system)), mStopTime(stopTime) {}

std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter>
ParticlesAutoStopWrapper::constructFromXml(const XmlNode& node) {
    return std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter>(
        new ParticlesAutoStopWrapper(node.getString("path"), node.getFloat("stop")));
}

// The override carries the stop time over; the base clone would give a plain wrapper that does not
// stop by itself.
ParticlesWrapperPtr ParticlesAutoStopWrapper::clone() const {
    ParticlesWrapperPtr copy(new ParticlesAutoStopWrapper(cloneSystem(), mStopTime));
    copyInto(*copy);
    return copy;
}

void ParticlesAutoStopWrapper::update(float dt) {
    ParticlesWrapper::update(dt);
    // Tested after the time is added: with a stop time of 2 and steps of 0.5, the fourth update
    // stops it.
    if (mStopTime <= mElapsed && !mStopped) {
        setSpawnCount(0);
        mStopped = true;
    }
}

// --- TDifferentParticlesWrapperVector ------------------------------------------------------------------

template <class Wrapper>
TDifferentParticlesWrapperVector<Wrapper>::TDifferentParticlesWrapperVector(
    const XmlNode& node, const std::vector<std::string>* names)
    : mNames(names) {
    for (XmlNode explosion = node.child("explosion"); explosion.isValid(); explosion.next())
        this->mWrappers.push_back(
            new ParticlesAutoStopWrapper(explosion.getString("path"), explosion.getFloat("autostop")));
}

template <class Wrapper>
ParticlesWrapperPtr TDifferentParticlesWrapperVector<Wrapper>::spawn(const std::string& typeName, float x,
                                                                     float y) const {
    // With the names red and blue, "blue" picks 1 and "green" falls back to 0, as does a vector
    // without a names list.
    std::size_t index = 0;
    if (mNames) {
        auto found = std::find(mNames->begin(), mNames->end(), typeName);
        if (found != mNames->end()) index = static_cast<std::size_t>(found - mNames->begin());
    }
    // The names list may be longer than the wrapper list, or the vector empty.
    if (index >= this->mWrappers.size()) return nullptr;
    ParticlesWrapperPtr copy = this->mWrappers[index]->clone();
    copy->setPosition(x, y);
    copy->restart();
    return copy;
}

// The template bodies live in this file, so another Wrapper type needs its own line here and an
// extern one in the header.
template class TDifferentParticlesWrapperVector<ParticlesWrapper>;
template class TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>;
