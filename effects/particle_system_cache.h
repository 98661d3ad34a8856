#pragma once

// The application's cache of particle systems read from files, handed out as private copies.
// The application owns one (through its wiring) from construction to destruction; the late
// data on the loading thread fills it while the main thread may already copy from it, so the
// map is guarded by a lock and copies are made under it.

#include "base/critical_section.h"
#include "game/app_wiring.h"

#include <map>
#include <memory>
#include <string>

namespace Kit {
class KitAppBase;
}
class ParticleSystem;

class ParticleSystemCache final : public ParticleSystemCacheService {
public:
    // Images of loaded and copied systems come from the application's shared images (none
    // without an application).
    explicit ParticleSystemCache(Kit::KitAppBase* app);
    ~ParticleSystemCache() override;

    // A path without "./" anywhere is served under "./" + path. A cached path gives a copy the
    // caller owns (none for an entry that did not load). Otherwise the file is read: with
    // cacheIt the system is kept under the path and the cache's own system is returned (the
    // caller must not delete it); without, it is the caller's and nothing is kept. When two
    // threads fill the same path at once, the first kept wins and the other gets a copy of it.
    [[nodiscard]] ParticleSystem* loadParticleSystem(const std::string& path, bool cacheIt) override;
    void preload(const std::string& path) override;
    void clear() override;

    [[nodiscard]] static std::string cacheKey(const std::string& path);
    // Whether the system is one the cache keeps (not the caller's to delete).
    [[nodiscard]] bool isCachedSystem(const ParticleSystem* system) const;
    [[nodiscard]] std::size_t size() const;

private:
    Kit::KitAppBase* mApp;
    mutable Kit::CriticalSection mLock;
    std::map<std::string, std::unique_ptr<ParticleSystem>> mSystems;
};

// The application's particle system of the file without caching (BaseApp::loadParticleSystem
// with caching off), the caller's; read directly without an application. Null when it does
// not load.
[[nodiscard]] std::unique_ptr<ParticleSystem> loadAppParticleSystem(const std::string& path);
