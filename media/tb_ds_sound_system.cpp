/*
 * Adds a lock count per id to the base system's loading and unloading, with the sound and its
 * count changed together under systemLock.
 */
#include "media/tb_ds_sound_system.h"

#include <mutex>

namespace tb {

TbDSoundSoundSystem::~TbDSoundSoundSystem() {
    // A load still running on another thread finishes before the records go.
    std::lock_guard lock(systemLock());
}

bool TbDSoundSoundSystem::loadSound(std::string path, std::string id, std::string group) {
    std::lock_guard lock(systemLock());
    // id is copied, not moved, because lockSound still needs it.
    const bool loaded = DSoundSoundSystem::loadSound(std::move(path), id, std::move(group));
    if (loaded) lockSound(id);
    return loaded;
}

void TbDSoundSoundSystem::unloadSound(std::string id) {
    std::lock_guard lock(systemLock());
    if (findSound(id) == nullptr) return;
    unlockSound(id);
    // Takes systemLock again while it is held here, so the same thread must be allowed to lock it
    // twice.
    unloadIfUnlocked(id);
}

void TbDSoundSoundSystem::play(std::string id) {
    DSoundSoundSystem::play(std::move(id));
}

void TbDSoundSoundSystem::unloadIfUnlocked(std::string id) {
    std::lock_guard lock(systemLock());
    if (getLockCount(id) > 0) return;
    DSoundSoundSystem::unloadSound(id);
    forgetLockCount(id);
}

} // namespace tb
