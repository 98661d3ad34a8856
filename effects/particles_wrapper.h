#pragma once

// ParticlesWrapper: what the game holds of a particle system. One running copy of a system
// read through the application's cache, with start, stop, restart, position, update in
// seconds, drawing and a finished test. ParticlesAutoStopWrapper stops emitting by itself after
// a set time. The vectors hold lists of wrappers; the "different" one spawns copies by name.
//
// A wrapper whose file did not load has no system: every operation then does nothing, and it
// counts as finished once stopped. Wrappers are deleted through destroyAndDelete (or the
// ParticlesWrapperPtr deleter).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {
class Graphics;
class MemoryImage;
} // namespace Kit
class ParticleSystem;
class XmlNode;

class ParticlesWrapper;

struct ParticlesWrapperDeleter {
    void operator()(ParticlesWrapper* wrapper) const;
};
using ParticlesWrapperPtr = std::unique_ptr<ParticlesWrapper, ParticlesWrapperDeleter>;

class ParticlesWrapper {
public:
    // The system of the file from the application (not cached); each emitter's cap saved; the
    // collision points shifted by (−512, −384), from the editor's 1024 × 768 screen to the
    // system position (absolute points follow at the next setPosition).
    explicit ParticlesWrapper(const std::string& path);
    ParticlesWrapper(const ParticlesWrapper&) = delete;
    ParticlesWrapper& operator=(const ParticlesWrapper&) = delete;

    // A copy of the system (no particles) and the saved caps, elapsed 0, emitting even when
    // this one is stopped.
    [[nodiscard]] virtual ParticlesWrapperPtr clone() const;
    // The system by dt × 100 hundredths; elapsed += dt.
    virtual void update(float dt);
    // Stopped and no emitter has a live particle.
    [[nodiscard]] virtual bool isFinished() const;

    // Once: spawn count 0 and stopped.
    void stop();
    // When stopped: every emitter's cap back to its saved value, not stopped.
    void resume();
    // Every emitter's cap = n (the saved caps stay). 0 also marks the wrapper stopped, so a
    // later resume starts it again.
    void setSpawnCount(int n);
    void killParticles();
    // killParticles, resume, elapsed 0.
    void restart();
    void setPosition(float x, float y);
    void setPosition(int x, int y) { setPosition(static_cast<float>(x), static_cast<float>(y)); }
    // Position += half the application's screen: screen-centred to screen coordinates.
    void moveByHalfScreen();
    // Forced unless the active profile has eye candies disabled; then only a mandatory
    // system draws.
    void draw(Kit::Graphics* graphics);
    // Every emitter spawns from the pixels of the image whose alpha exceeds threshold, centred
    // on the system position.
    void setSpawnMaskFromImage(Kit::MemoryImage* image, int threshold);
    // Every emitter spawns from the samples above threshold (step bytes per column), centred
    // on (centreX, centreY), or on the middle of the mask in the first form.
    void setSpawnMask(const std::uint8_t* bytes, int step, int width, int height, int threshold);
    void setSpawnMask(const std::uint8_t* bytes, int step, int width, int height, int centreX, int centreY,
                      int threshold);
    // Deletes the system and the wrapper.
    void destroyAndDelete();

    [[nodiscard]] bool isStopped() const { return mStopped; }
    void setStopped(bool stopped) { mStopped = stopped; }
    [[nodiscard]] float getElapsed() const { return mElapsed; }
    // Null when the file did not load.
    [[nodiscard]] ParticleSystem* getSystem() const { return mSystem.get(); }
    [[nodiscard]] const std::vector<int>& savedCaps() const { return mSavedCaps; }

protected:
    // Over an existing system (or none): caps saved from it, nothing shifted.
    explicit ParticlesWrapper(std::unique_ptr<ParticleSystem> system);
    virtual ~ParticlesWrapper();
    // What clone gives, for a subclass's own clone to start from: the copy, stopped and resumed.
    void copyInto(ParticlesWrapper& copy) const;
    [[nodiscard]] std::unique_ptr<ParticleSystem> cloneSystem() const;

    std::unique_ptr<ParticleSystem> mSystem;
    std::vector<int> mSavedCaps;
    float mElapsed = 0;
    bool mStopped = false;
};

// Delete the held wrapper (destroyAndDelete) and null the holder.
void deleteParticlesWrapper(ParticlesWrapperPtr& holder);

class ParticlesAutoStopWrapper : public ParticlesWrapper {
public:
    ParticlesAutoStopWrapper(const std::string& path, float stopTime);
    // "path" (text) and "stop" (seconds) of the element.
    [[nodiscard]] static std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter>
    constructFromXml(const XmlNode& node);

    [[nodiscard]] ParticlesWrapperPtr clone() const override;
    // As the plain update; then, once elapsed reaches the stop time, spawn count 0 and stopped.
    void update(float dt) override;

    [[nodiscard]] float getStopTime() const { return mStopTime; }

private:
    ParticlesAutoStopWrapper(std::unique_ptr<ParticleSystem> system, float stopTime);

    float mStopTime = 0;
};

// A list of wrappers it owns, updated and drawn in order.
template <class Wrapper> class TParticlesWrapperVector {
public:
    TParticlesWrapperVector() = default;
    TParticlesWrapperVector(const TParticlesWrapperVector&) = delete;
    TParticlesWrapperVector& operator=(const TParticlesWrapperVector&) = delete;
    virtual ~TParticlesWrapperVector() {
        for (Wrapper* wrapper : mWrappers)
            wrapper->destroyAndDelete();
    }

    // Takes ownership.
    void push_back(std::unique_ptr<Wrapper, ParticlesWrapperDeleter> wrapper) {
        if (wrapper) mWrappers.push_back(wrapper.release());
    }
    [[nodiscard]] std::size_t size() const { return mWrappers.size(); }
    [[nodiscard]] bool empty() const { return mWrappers.empty(); }
    [[nodiscard]] Wrapper* operator[](std::size_t i) const { return mWrappers[i]; }

    void update(float dt) {
        for (Wrapper* wrapper : mWrappers)
            wrapper->update(dt);
    }
    void draw(Kit::Graphics* graphics) {
        for (Wrapper* wrapper : mWrappers)
            wrapper->draw(graphics);
    }

protected:
    std::vector<Wrapper*> mWrappers;
};

using ParticlesWrapperVector = TParticlesWrapperVector<ParticlesWrapper>;

// Wrappers made from "explosion" children, one name per wrapper in the same order; copies are
// spawned by name (fireworks, explosions).
template <class Wrapper> class TDifferentParticlesWrapperVector : public TParticlesWrapperVector<Wrapper> {
public:
    // For each child "explosion" of node in order: an auto-stop wrapper of its "path" stopping
    // after its "autostop" seconds. The names list stays the caller's.
    TDifferentParticlesWrapperVector(const XmlNode& node, const std::vector<std::string>* names);

    // A copy of the wrapper at the index of the first name equal to typeName (the first
    // wrapper when none matches), moved to (x, y) and restarted; the caller's. None when the
    // vector holds no wrapper at that index.
    [[nodiscard]] ParticlesWrapperPtr spawn(const std::string& typeName, float x, float y) const;

private:
    const std::vector<std::string>* mNames;
};

using DifferentParticlesWrapperVector = TDifferentParticlesWrapperVector<ParticlesWrapper>;

extern template class TDifferentParticlesWrapperVector<ParticlesWrapper>;
extern template class TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>;
