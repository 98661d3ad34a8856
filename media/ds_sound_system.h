#pragma once

// DSoundSoundSystem: the sound-effect system over the framework's sound manager. Ids map to the
// manager's sound slots; each id keeps its playback state (looping, volume, pan, a running
// fade, the instance of its last play). An optional parameter file per sound (the sound's path
// + ".xml", element "params": "v" base volume in percent, "lp" forced looping, "m" and "t" a
// duck of the music by m percent for t seconds when the sound starts) is read at load.
//
// One re-entrant lock (the base's systemLock) guards the sound table, the parameter records,
// the groups and the lock counts, so the loading thread may load sounds while the main thread
// plays them. The manager calls instanceDeleted, possibly inside a locked operation of ours on
// the same thread.

#include "framework/sound/ds_sound_manager.h"
#include "game/sound/abstract_sound_system.h"

#include <map>
#include <memory>
#include <string>

namespace Kit {
class Logger;
class SoundInstance;
class SoundManager;
} // namespace Kit
class MusicController;

class DSoundSoundSystem : public AbstractSoundSystem, public Kit::DSoundInstanceDeletedHandler {
public:
    // The playback state of one loaded id.
    struct Sound {
        virtual ~Sound() = default;
        int managerSoundId = -1; // the manager's slot, 0..255
        bool looping = false;
        float volume = 0.0f; // also what the next play starts with
        float pan = 0.0f;    // the device receives pan × 100 (hundredths of a decibel)
        // The instance of the last play while it plays; the manager owns it.
        Kit::SoundInstance* instance = nullptr;
        float fadeTarget = 0.0f;
        float fadeStep = 0.0f; // added per update; negative when fading out
        bool fadingUp = false;
    };

    // What a sound's parameter file gives.
    struct SoundParams {
        float baseVolume = 0.0f;  // "v" / 100
        float duckAmount = 0.0f;  // "m" / 100
        float duckSeconds = 0.0f; // "t"
        bool looping = false;     // "lp" != 0
    };

    // music: the controller that receives the duck requests (may be null). manager: the
    // application's sound manager (null: isValid is false). When it is the DirectSound manager
    // the system registers itself as its instance-deleted handler. logger: where the
    // "DSoundSoundSystem" lines go; null for the game's HTML log.
    DSoundSoundSystem(MusicController* music, Kit::SoundManager* manager, Kit::Logger* logger = nullptr);
    ~DSoundSoundSystem() override;

    [[nodiscard]] bool isValid() override;
    // Drops finished instances, then advances fades (the elapsed time is not used: one step
    // per call).
    void update(float seconds) override;
    [[nodiscard]] bool isPlaying(std::string id) override;
    bool loadSound(std::string path, std::string id, std::string group) override;
    [[nodiscard]] bool hasSound(std::string id) override;
    // With unloading allowed and the id loaded: the slot is released, the record deleted and
    // the id removed from every group; its parameter record stays.
    void unloadSound(std::string id) override;
    void play(std::string id) override;
    void stop(std::string id) override;
    void setLooping(std::string id, bool looping) override;
    // Reaches a playing instance at the next update.
    void setVolume(std::string id, float volume) override;
    void setBaseVolume(std::string id, float volume) override;
    void setPan(std::string id, float pan) override;
    [[nodiscard]] float getVolume(std::string id) override;
    void fadeIn(std::string id, float rate) override;
    void fadeOut(std::string id, float rate) override;
    void stopAll() override;
    // The manager's master gain.
    void setMasterVolume(float volume) override;

    void instanceDeleted(Kit::SoundInstance* instance) override;

    // The manager's ReleaseLoopingInstances, under this system's lock: the lock is taken
    // before the manager's, as every load and play takes them, so the two never cross.
    void releaseLoopingInstances();

    // The parameter record of the id, if its file was read (a copy).
    [[nodiscard]] bool getParams(const std::string& id, SoundParams& params) const;
    // The manager slot of a loaded id, or -1.
    [[nodiscard]] int getManagerSoundId(const std::string& id) const;

protected:
    // Forgets every instance that no longer plays or was released.
    void prune();
    void stopLocked(Sound& sound);
    [[nodiscard]] Sound* findSound(const std::string& id);
    [[nodiscard]] Kit::Logger& logger();

    Kit::SoundManager* mManager;
    // Set when mManager is the DirectSound manager: making room and the deleted handler.
    Kit::DSoundManager* mDSoundManager;
    MusicController* mMusicController;
    Kit::Logger* mLogger;
    std::map<std::string, SoundParams> mParams;
    std::map<std::string, std::unique_ptr<Sound>> mSounds;
};
