#pragma once

// The framework's sound manager. Without an audio output device (no window, or none to be
// had) every sound stays silent, but ids, base values and instances behave as with one, so
// the game runs the same either way.

#include "framework/sound/sound_instance.h"
#include "framework/sound/sound_manager.h"

#include <array>
#include <memory>
#include <string>

namespace Kit {

// Told just before the manager deletes one of its instances, so that whoever kept the pointer
// forgets it.
class DSoundInstanceDeletedHandler {
public:
    virtual ~DSoundInstanceDeletedHandler() = default;
    virtual void instanceDeleted(SoundInstance* instance) = 0;
};

class DSoundManager : public SoundManager {
public:
    // window: the main window, or 0 for none (sound off). useFMod: the music interface in use
    // plays through FMOD and shares the device.
    DSoundManager(platform::WindowHandle window, bool useFMod);
    ~DSoundManager() override;

    void SetVolume(double volume) override;
    SoundInstance* GetSoundInstance(int soundId) override;
    [[nodiscard]] double GetMasterVolume() override { return mMasterVolume; }
    void SetMasterVolume(double volume) override { mMasterVolume = volume; }
    void SetWindow(platform::WindowHandle window, bool windowed) override;
    void StopAllSounds() override;
    [[nodiscard]] int GetNumSounds() override;

    [[nodiscard]] int FindFreeSoundId() override;
    bool LoadSound(int soundId, const std::string& path) override;
    bool LoadSoundFile(int soundId, const std::string& baseName) override;
    void ReleaseSound(int soundId) override;
    bool SetBaseVolume(int soundId, double volume) override;
    bool SetBasePan(int soundId, int pan) override;

    // The handler told before an instance is deleted; null removes it.
    void SetInstanceDeletedHandler(DSoundInstanceDeletedHandler* handler) { mDeletedHandler = handler; }
    // Called when no channel was free: frees the channels of finished instances.
    void MakeRoomForInstance();
    // Every looping instance is released (a level or screen change); then the finished ones
    // leave their channels.
    void ReleaseLoopingInstances();

    [[nodiscard]] bool HasDevice() const { return mHasDevice; }
    [[nodiscard]] double GetVolume() const { return mVolume; }
    [[nodiscard]] const std::string& GetSoundFileName(int soundId) const;

protected:
    // Makes the instance GetSoundInstance puts in a channel (a silent one here).
    [[nodiscard]] virtual std::unique_ptr<SoundInstance> NewInstance(int soundId, double baseVolume, int basePan);

private:
    struct Sound {
        bool loaded = false;
        std::string fileName;
        double baseVolume = 1.0;
        int basePan = 0;
    };

    [[nodiscard]] static bool ValidId(int soundId) { return soundId >= 0 && soundId < kMaxSounds; }
    // Deletes the channel's instance, telling the handler first.
    void DeleteInstance(std::unique_ptr<SoundInstance>& channel);

    platform::WindowHandle mWindow;
    // Read only once an output device exists to share with the music interface.
    [[maybe_unused]] bool mUseFMod;
    bool mHasDevice = false;
    double mVolume = 1.0;
    double mMasterVolume = 1.0;
    std::array<Sound, kMaxSounds> mSounds{};
    std::array<std::unique_ptr<SoundInstance>, kMaxInstances> mInstances{};
    DSoundInstanceDeletedHandler* mDeletedHandler = nullptr;
};

} // namespace Kit
