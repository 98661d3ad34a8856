#pragma once

// The sound-effect manager as the application, the resource manager and the game's sound
// system reach it: 256 sound ids (0 to 255), each holding at most one decoded sound with a
// base volume and pan, and 32 channels for playing instances.

#include "platform/window.h"

#include <string>

namespace Kit {

class SoundInstance;

class SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxInstances = 32;

    SoundManager() = default;
    virtual ~SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // An output device exists.
    [[nodiscard]] virtual bool IsInitialized() = 0;
    // The id already loaded from that name, else the highest free id loaded with it; -1 when
    // none is free or the load fails.
    virtual int LoadSoundByName(const std::string& fileName) = 0;
    // Releases what the id held and loads the sound named by the base name (no extension):
    // the decoded cache, then ".wav", ".ogg" and ".au" through the pak layer. False for an id
    // out of range or when no file could be read.
    virtual bool LoadSoundFile(int soundId, const std::string& baseName) = 0;
    // The id becomes free.
    virtual void ReleaseSound(int soundId) = 0;
    // Effects volume 0 to 1, applied to every playing instance.
    virtual void SetVolume(double volume) = 0;
    // What new instances of the sound start with; false for an id out of range.
    virtual bool SetBaseVolume(int soundId, double volume) = 0;
    virtual bool SetBasePan(int soundId, int pan) = 0;
    // A new instance of the sound in the id, owned by the manager; null for an id out of
    // range, an id without a sound (with a device), or when all 32 channels are busy.
    virtual SoundInstance* GetSoundInstance(int soundId) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    // The master gain that stands in for the system mixer, 0 to 1.
    [[nodiscard]] virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Flush() {}
    // The main window changed (screen-mode switch): nothing to do for our output.
    virtual void SetCooperativeWindow(platform::WindowHandle window, bool windowed) = 0;
    // Stops every held instance (they stay in their channels).
    virtual void StopAllSounds() = 0;
    // The lowest id that holds no sound, or -1 when all 256 are in use.
    [[nodiscard]] virtual int FindFreeSoundId() = 0;
    // How many of the 256 ids hold a sound.
    [[nodiscard]] virtual int GetNumSounds() = 0;
};

} // namespace Kit
