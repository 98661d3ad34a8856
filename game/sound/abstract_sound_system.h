#pragma once

// AbstractSoundSystem: the one interface through which game code plays sounds. Sounds are
// addressed by a string id, loaded from a path, put into named groups whose volume and mute
// state the player controls, and locked against unloading.
//
// The class is usable as it is: an instance of the base is the silent system "sfx" that the
// application installs when no sound device opens. Every sound operation of it succeeds or
// does nothing, so callers never test which system they hold. The group table, the lock
// counts and the unload switch live here once and are shared by every system.

#include <map>
#include <mutex>
#include <string>
#include <vector>

// One named group of sounds. A new group has no members, volume 1 and is not muted.
struct SoundGroup {
    std::vector<std::string> members; // in the order they were added; duplicates possible
    float volume = 1.0f;              // 0..1
    bool muted = false;
};

class AbstractSoundSystem {
public:
    // The silent system: name "sfx", no groups, no lock counts, both switches off.
    AbstractSoundSystem();
    virtual ~AbstractSoundSystem();
    AbstractSoundSystem(const AbstractSoundSystem&) = delete;
    AbstractSoundSystem& operator=(const AbstractSoundSystem&) = delete;

    // --- sound operations; the base answers as a silent system ---------------------------------
    // Volumes are 0..1; rates are volume change per update tick (one tick is 0.01 s).

    // The system has a working device. Base: true.
    [[nodiscard]] virtual bool isValid();
    // Advances fades and timed effects by the elapsed seconds; called every tick.
    virtual void update(float seconds);
    // A music track is audible. Base: true.
    [[nodiscard]] virtual bool isTrackPlaying(std::string id);
    // A sound effect's current instance is playing. Base: false.
    [[nodiscard]] virtual bool isPlaying(std::string id);
    // Loads a sound effect from the path under the id. Base: true, nothing loaded.
    virtual bool loadSound(std::string path, std::string id, std::string group);
    // Loads a music track under the id; only a music system loads anything. Base: true.
    virtual bool loadTrack(std::string path, std::string id, std::string group);
    // The id is loaded. Base: true.
    [[nodiscard]] virtual bool hasSound(std::string id);
    // Forgets the id and frees its data.
    virtual void unloadSound(std::string id);
    // Starts the id from its beginning.
    virtual void play(std::string id);
    virtual void stop(std::string id);
    virtual void setLooping(std::string id, bool looping);
    virtual void setVolume(std::string id, float volume);
    // The id's base volume from its parameter record.
    virtual void setBaseVolume(std::string id, float volume);
    // Stereo position, -1 (left) .. 1 (right).
    virtual void setPan(std::string id, float pan);
    // The id's current volume. Base: 0.
    [[nodiscard]] virtual float getVolume(std::string id);
    // Kept for the layout of the interface; nothing implements or calls it. Base: 0.
    [[nodiscard]] virtual float reservedQuery(std::string id);
    // Fades the id from silence up to its volume / down to silence, by rate per tick.
    virtual void fadeIn(std::string id, float rate);
    virtual void fadeOut(std::string id, float rate);
    virtual void stopAll();
    // Overall volume of the system.
    virtual void setMasterVolume(float volume);

    // --- groups, lock counts and the unload switch: shared by every system ---------------------
    // The volume of a member is always set through the system's own setVolume, so a derived
    // system decides what a volume change does to a playing sound. Every one of these takes
    // the system's one re-entrant lock (systemLock), the same lock a derived system holds
    // around its own sound table: the loading thread adds sounds to groups inside a load while
    // the options dialog changes groups on the main thread.

    // The group of that name, or null. The record stays valid as long as the system.
    [[nodiscard]] virtual SoundGroup* findGroup(std::string group);
    // Stores v; unless all groups are muted or this one is, every member gets volume v.
    // A name without a group is ignored.
    virtual void setGroupVolume(std::string group, float volume);
    // setGroupVolume for every group in name order.
    virtual void setAllGroupsVolume(float volume);
    // Only a change, and an unmute only while allMuted is clear: stores the flag and sets
    // every member to 0 (muted) or the group volume. A name without a group is ignored.
    virtual void setGroupMuted(std::string group, bool muted);
    // Stores allMuted; every group gets the flag muted and its members 0 or the group volume,
    // whether or not the flag changed. While allMuted is set, group volumes are stored but not
    // applied, groups cannot be unmuted, and a group that gets a new member becomes muted.
    virtual void setAllGroupsMuted(bool muted, bool allMuted);
    // The group's muted flag; a name without a group creates one (defaults) and answers false.
    [[nodiscard]] virtual bool isGroupMuted(std::string group);
    // True when every group is muted, and when there is no group.
    [[nodiscard]] virtual bool areAllGroupsMuted();
    // Only stores the switch; a system that unloads reads it.
    virtual void setUnloadAllowed(bool allowed);
    // Count 1 for an id without entry, else one more.
    virtual void lockSound(std::string id);
    // Count 0 for an id without entry, else one less (it may become negative).
    virtual void unlockSound(std::string id);
    // An id without entry gets count 0; below 1 the id is unloaded (unloadSound).
    virtual void unloadIfUnlocked(std::string id);
    // unloadIfUnlocked for every id with an entry, in id order (over a copy of the ids, since
    // an unload may remove entries).
    virtual void unloadAllUnlocked();
    // Creates the group when missing, appends the id, mutes the group while allMuted is set,
    // then sets the id's volume to 0 (muted group) or the group volume.
    virtual void addToGroup(std::string id, std::string group);

    [[nodiscard]] const std::string& getName() const { return mName; }
    [[nodiscard]] bool isUnloadAllowed() const;
    // The id's lock count; 0 for an id without entry (no entry is made).
    [[nodiscard]] int getLockCount(const std::string& id) const;

protected:
    // Removes the id's lock-count entry (for systems that forget an id when they unload it).
    void forgetLockCount(const std::string& id);
    // Removes every occurrence of the id from every group's member list.
    void removeFromAllGroups(const std::string& id);
    // The system's one critical section (re-entrant): it guards the group table, the lock
    // counts, the switches and a derived system's sound table alike.
    [[nodiscard]] std::recursive_mutex& systemLock() const { return mTableLock; }

    std::string mName;

private:
    // (member, volume) pairs that a group change sets, gathered under the lock.
    using VolumeChanges = std::vector<std::pair<std::string, float>>;
    void applyVolumes(const VolumeChanges& changes);

    // See systemLock.
    mutable std::recursive_mutex mTableLock;
    bool mAllMuted = false;
    std::map<std::string, SoundGroup> mGroups;
    std::map<std::string, int> mLockCounts;
    bool mUnloadAllowed = false;
};

// Fades over a time in seconds rather than at a rate: rate = getVolume (id) / (seconds × 100),
// since there are 100 update ticks a second. With seconds ≤ 0 or a rate that is not above 0
// (a silent sound, or a system whose getVolume answers 0) the volume jumps instead: to 0 for
// fadeSoundOut, to getVolume (id) again for fadeSoundIn.
void fadeSoundOut(const std::string& id, float seconds, AbstractSoundSystem& system);
void fadeSoundIn(const std::string& id, float seconds, AbstractSoundSystem& system);
