/*
 * Provides a sound system that plays nothing, together with the group and lock-count bookkeeping
 * that derived systems build on. Group operations work out a volume and push it to the members
 * through the virtual setVolume, and unloading ends in the virtual unloadSound, so a derived
 * system supplies the audible effect. The bookkeeping is guarded by one lock, which stays held
 * while those virtuals run. Two free functions turn fade times in seconds into rates per tick.
 */
#include "game/sound/abstract_sound_system.h"

#include <utility>

AbstractSoundSystem::AbstractSoundSystem() : mName("sfx") {}

AbstractSoundSystem::~AbstractSoundSystem() = default;

// --- the silent system ---------------------------------------------------------------------------

bool AbstractSoundSystem::isValid() {
    return true;
}
void AbstractSoundSystem::update(float) {}
// Answers true although nothing plays, so code that waits for a track to end will not see it end
// here.
bool AbstractSoundSystem::isTrackPlaying(std::string) {
    return true;
}
bool AbstractSoundSystem::isPlaying(std::string) {
    return false;
}
// Reports success without storing anything, in line with hasSound, which answers true for any id.
bool AbstractSoundSystem::loadSound(std::string, std::string, std::string) {
    return true;
}
bool AbstractSoundSystem::loadTrack(std::string, std::string, std::string) {
    return true;
}
bool AbstractSoundSystem::hasSound(std::string) {
    return true;
}
void AbstractSoundSystem::unloadSound(std::string) {}
void AbstractSoundSystem::play(std::string) {}
void AbstractSoundSystem::stop(std::string) {}
void AbstractSoundSystem::setLooping(std::string, bool) {}
void AbstractSoundSystem::setVolume(std::string, float) {}
void AbstractSoundSystem::setBaseVolume(std::string, float) {}
void AbstractSoundSystem::setPan(std::string, float) {}
// This 0 makes both fade functions below skip the fade and call setVolume.
float AbstractSoundSystem::getVolume(std::string) {
    return 0.0f;
}
float AbstractSoundSystem::reservedQuery(std::string) {
    return 0.0f;
}
void AbstractSoundSystem::fadeIn(std::string, float) {}
void AbstractSoundSystem::fadeOut(std::string, float) {}
void AbstractSoundSystem::stopAll() {}
void AbstractSoundSystem::setMasterVolume(float) {}

// --- groups --------------------------------------------------------------------------------------
// Each operation holds the system's lock for its whole body, the setVolume calls included: the
// lock is re-entrant, and a derived system's setVolume takes the same one.

void AbstractSoundSystem::applyVolumes(const VolumeChanges& changes) {
    // Takes no lock itself: setAllGroupsMuted calls it with the lock held.
    for (const auto& [id, volume] : changes)
        setVolume(id, volume);
}

// Does not create a missing group, unlike addToGroup and isGroupMuted.
SoundGroup* AbstractSoundSystem::findGroup(std::string group) {
    std::lock_guard lock(mTableLock);
    const auto it = mGroups.find(group);
    return it != mGroups.end() ? &it->second : nullptr;
}

void AbstractSoundSystem::addToGroup(std::string id, std::string group) {
    std::lock_guard lock(mTableLock);
    // The first sound added creates the group. Duplicates are not filtered, so an id added twice
    // is listed twice.
    SoundGroup& entry = mGroups[group];
    entry.members.push_back(id);
    // A sound that joins while everything is muted must start silent, so its group takes on the
    // mute here.
    if (mAllMuted) entry.muted = true;
    setVolume(std::move(id), entry.muted ? 0.0f : entry.volume);
}

void AbstractSoundSystem::setGroupVolume(std::string group, float volume) {
    std::lock_guard lock(mTableLock);
    const auto it = mGroups.find(group);
    if (it == mGroups.end()) return;
    SoundGroup& entry = it->second;
    // Stored even during a mute, because unmuting restores this value: 0.4 set while muted is
    // applied once the group is unmuted.
    entry.volume = volume;
    if (mAllMuted || entry.muted) return;
    // A copy: a derived setVolume may not change the list, but it must not be able to
    // invalidate the walk either.
    const std::vector<std::string> members = entry.members;
    for (const std::string& member : members)
        setVolume(member, volume);
}

void AbstractSoundSystem::setAllGroupsVolume(float volume) {
    std::lock_guard lock(mTableLock);
    // Names are collected first because setGroupVolume runs derived code, which should not be able
    // to disturb a walk over the table.
    std::vector<std::string> names;
    for (const auto& [name, entry] : mGroups)
        names.push_back(name);
    for (const std::string& name : names)
        setGroupVolume(name, volume);
}

void AbstractSoundSystem::setGroupMuted(std::string group, bool muted) {
    std::lock_guard lock(mTableLock);
    const auto it = mGroups.find(group);
    if (it == mGroups.end()) return;
    SoundGroup& entry = it->second;
    // While every group is muted, a request to unmute one is ignored.
    if (entry.muted == muted || (mAllMuted && !muted)) return;
    entry.muted = muted;
    // The group's own volume survives a mute, so a group at 0.7 goes to 0 and back to 0.7.
    const float volume = muted ? 0.0f : entry.volume;
    const std::vector<std::string> members = entry.members;
    for (const std::string& member : members)
        setVolume(member, volume);
}

// The first argument is written into every existing group and replaces their individual mutes. The
// second is a lasting switch: while it is set, groups that gain a sound become muted and single
// unmutes are ignored. With true and false, all groups fall silent but can be unmuted one by one.
void AbstractSoundSystem::setAllGroupsMuted(bool muted, bool allMuted) {
    std::lock_guard lock(mTableLock);
    mAllMuted = allMuted;
    // Changes are gathered first and applied after the walk, so setVolume is not called while the
    // groups are being iterated.
    VolumeChanges changes;
    for (auto& [name, entry] : mGroups) {
        entry.muted = muted;
        const float volume = muted ? 0.0f : entry.volume;
        for (const std::string& member : entry.members)
            changes.emplace_back(member, volume);
    }
    applyVolumes(changes);
}

bool AbstractSoundSystem::isGroupMuted(std::string group) {
    std::lock_guard lock(mTableLock);
    // operator[] adds an unknown group with default values, so this query can grow the table.
    return mGroups[group].muted;
}

bool AbstractSoundSystem::areAllGroupsMuted() {
    std::lock_guard lock(mTableLock);
    for (const auto& [name, entry] : mGroups)
        if (!entry.muted) return false;
    // Also the answer when there are no groups.
    return true;
}

// --- lock counts and unloading -------------------------------------------------------------------

void AbstractSoundSystem::setUnloadAllowed(bool allowed) {
    std::lock_guard lock(mTableLock);
    // The unload methods below do not consult this flag; it is kept for callers of
    // isUnloadAllowed.
    mUnloadAllowed = allowed;
}

bool AbstractSoundSystem::isUnloadAllowed() const {
    std::lock_guard lock(mTableLock);
    return mUnloadAllowed;
}

void AbstractSoundSystem::lockSound(std::string id) {
    std::lock_guard lock(mTableLock);
    // A new entry starts at 0, so one more makes the 1 a first lock gives.
    ++mLockCounts[id];
}

void AbstractSoundSystem::unlockSound(std::string id) {
    std::lock_guard lock(mTableLock);
    // An unknown id is entered at 0 rather than -1. A known count has no lower limit, and
    // unloadIfUnlocked treats negative values like 0.
    const auto [it, inserted] = mLockCounts.try_emplace(id, 0);
    if (!inserted) --it->second;
}

int AbstractSoundSystem::getLockCount(const std::string& id) const {
    std::lock_guard lock(mTableLock);
    const auto it = mLockCounts.find(id);
    return it != mLockCounts.end() ? it->second : 0;
}

void AbstractSoundSystem::forgetLockCount(const std::string& id) {
    std::lock_guard lock(mTableLock);
    // Without an entry the id counts as 0 again and is no longer visited by unloadAllUnlocked.
    mLockCounts.erase(id);
}

// Removes every copy of the id, but keeps groups that become empty, with their volume and mute.
void AbstractSoundSystem::removeFromAllGroups(const std::string& id) {
    std::lock_guard lock(mTableLock);
    for (auto& [name, entry] : mGroups)
        std::erase(entry.members, id);
}

void AbstractSoundSystem::unloadIfUnlocked(std::string id) {
    std::lock_guard lock(mTableLock);
    // An id without an entry reads as 0, so a sound that was never locked is unloaded too.
    if (mLockCounts[id] < 1) unloadSound(std::move(id));
}

// Reaches only ids that have a lock-count entry; a loaded sound that never got one is left alone.
void AbstractSoundSystem::unloadAllUnlocked() {
    std::lock_guard lock(mTableLock);
    // A copy of the ids: an unload may remove the entry it walks over.
    std::vector<std::string> ids;
    for (const auto& [id, count] : mLockCounts)
        ids.push_back(id);
    for (std::string& id : ids)
        unloadIfUnlocked(std::move(id));
}

// --- fades in seconds ----------------------------------------------------------------------------

void fadeSoundOut(const std::string& id, float seconds, AbstractSoundSystem& system) {
    if (seconds > 0.0f) {
        // 100 update ticks a second: the fade lasts the given time.
        const float rate = system.getVolume(id) / (seconds * 100.0f);
        // A volume of 0.8 over 2 seconds gives 0.8 / 200 = 0.004 per tick. A silent sound gives 0
        // and goes straight to setVolume.
        if (rate > 0.0f) {
            system.fadeOut(id, rate);
            return;
        }
    }
    system.setVolume(id, 0.0f);
}

// The rate comes from the volume the system reports at the call, so that volume has to be set
// beforehand: 1.0 over half a second gives 1.0 / 50 = 0.02.
void fadeSoundIn(const std::string& id, float seconds, AbstractSoundSystem& system) {
    if (seconds > 0.0f) {
        const float rate = system.getVolume(id) / (seconds * 100.0f);
        if (rate > 0.0f) {
            system.fadeIn(id, rate);
            return;
        }
    }
    // Without a usable rate the current volume is set again, which keeps the number but still
    // sends the call to the system.
    system.setVolume(id, system.getVolume(id));
}
