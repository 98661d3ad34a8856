/*
 * Keeps parsed systems in a map by path and hands out clones of them, so a file already kept is
 * not parsed again. A request turns its path into a key, looks that up under the lock, reads the
 * file with the lock released on a miss, then takes the lock again to store the result. The
 * storing step has to allow for another thread having stored the same key in between.
 */
#include "effects/particle_system_cache.h"

#include "effects/particle_kit_api.h"
#include "effects/particle_system.h"
#include "effects/particle_system_loader.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"

#include <mutex>

ParticleSystemCache::ParticleSystemCache(Kit::KitAppBase* app) : mApp(app) {}

ParticleSystemCache::~ParticleSystemCache() = default;

std::string ParticleSystemCache::cacheKey(const std::string& path) {
    // The search covers the whole string: "fire.ps" becomes "./fire.ps", while "../fire.ps"
    // already holds "./" from its second character and stays as it is.
    return path.find("./") == std::string::npos ? "./" + path : path;
}

std::size_t ParticleSystemCache::size() const {
    std::lock_guard<Kit::CriticalSection> lock(mLock);
    return mSystems.size();
}

bool ParticleSystemCache::isCachedSystem(const ParticleSystem* system) const {
    std::lock_guard<Kit::CriticalSection> lock(mLock);
    for (const auto& entry : mSystems)
        if (system && entry.second.get() == system) return true;
    return false;
}

ParticleSystem* ParticleSystemCache::loadParticleSystem(const std::string& path, bool cacheIt) {
    const std::string key = cacheKey(path);
    {
        std::lock_guard<Kit::CriticalSection> lock(mLock);
        auto found = mSystems.find(key);
        if (found != mSystems.end()) {
            // A failed load kept by an earlier call is a null entry, so the answer stays null
            // without another read until clear.
            if (!found->second) return nullptr;
            ParticleKitAPI api(mApp, nullptr);
            return found->second->clone(api).release();
        }
    }
    // Read outside the lock: a slow file must not hold up copies of other systems.
    std::unique_ptr<ParticleSystem> system;
    {
        ParticleKitAPI api(mApp, nullptr);
        system = LoadParticleSystem(key, api);
    }
    if (!cacheIt) return system.release();
    std::lock_guard<Kit::CriticalSection> lock(mLock);
    // When the key is already there, the system just read is discarded and the entry stays, so
    // pointers to it remain good.
    auto [entry, inserted] = mSystems.emplace(key, std::move(system));
    if (inserted || !entry->second) return entry->second.get();
    ParticleKitAPI api(mApp, nullptr);
    return entry->second->clone(api).release();
}

void ParticleSystemCache::preload(const std::string& path) {
    {
        std::lock_guard<Kit::CriticalSection> lock(mLock);
        if (mSystems.count(cacheKey(path)) != 0) return;
    }
    ParticleSystem* system = loadParticleSystem(path, true);
    // A racing load may have filled the entry first and handed back a copy, which is dropped.
    if (!isCachedSystem(system)) std::unique_ptr<ParticleSystem>{system}.reset();
}

void ParticleSystemCache::clear() {
    std::map<std::string, std::unique_ptr<ParticleSystem>> systems;
    {
        std::lock_guard<Kit::CriticalSection> lock(mLock);
        // Swapping keeps the lock short: the systems are destroyed with the local map, after the
        // lock is released.
        systems.swap(mSystems);
    }
}

std::unique_ptr<ParticleSystem> loadAppParticleSystem(const std::string& path) {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app && app->particleCache)
        return std::unique_ptr<ParticleSystem>(app->loadParticleSystem(path, false));
    ParticleKitAPI api(Kit::gAppBase, nullptr);
    return LoadParticleSystem(ParticleSystemCache::cacheKey(path), api);
}
