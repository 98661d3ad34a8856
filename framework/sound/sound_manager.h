#pragma once

// The sound-effect manager as the application and the resource manager reach it: 256 sound
// ids (0 to 255), each holding at most one loaded sound with a base volume and pan, and 32
// slots for playing instances.

#include "platform/window.h"

#include <cstdint>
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

    // Effects volume 0 to 1, applied to every playing instance.
    virtual void SetVolume(double volume) = 0;
    // A new instance of the sound in the id, owned by the manager; null for an id out of
    // range or when all playing slots are busy.
    virtual SoundInstance* GetSoundInstance(int soundId) = 0;
    // The master gain that stands in for the system mixer, 0 to 1.
    [[nodiscard]] virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    // The main window changed (screen-mode switch).
    virtual void SetWindow(platform::WindowHandle window, bool windowed) = 0;
    // Stops every held instance, keeping its release-when-done setting.
    virtual void StopAllSounds() = 0;
    // How many of the 256 ids hold a loaded sound.
    [[nodiscard]] virtual int GetNumSounds() = 0;

    // The lowest id that holds no sound, or -1 when all 256 are in use.
    [[nodiscard]] virtual int FindFreeSoundId() = 0;
    // Releases what the id held and loads the file into it (through the pak layer); false for
    // an id out of range or a file that cannot be read.
    virtual bool LoadSound(int soundId, const std::string& path) = 0;
    // Releases what the id held and loads the sound whose file name is the base name plus one
    // of the manager's extensions (".wav", ".ogg", ".au"); false for an id out of range or
    // when no such file can be read.
    virtual bool LoadSoundFile(int soundId, const std::string& baseName) = 0;
    // The id becomes free.
    virtual void ReleaseSound(int soundId) = 0;
    // What new instances of the sound start with; false for an id out of range.
    virtual bool SetBaseVolume(int soundId, double volume) = 0;
    virtual bool SetBasePan(int soundId, int pan) = 0;
};

} // namespace Kit
