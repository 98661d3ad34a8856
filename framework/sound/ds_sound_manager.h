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
    void ReleaseSound(int soundId) override;
    bool SetBaseVolume(int soundId, double volume) override;
    bool SetBasePan(int soundId, int pan) override;

    [[nodiscard]] bool HasDevice() const { return mHasDevice; }
    [[nodiscard]] double GetVolume() const { return mVolume; }
    [[nodiscard]] const std::string& GetSoundFileName(int soundId) const;

private:
    struct Sound {
        bool loaded = false;
        std::string fileName;
        double baseVolume = 1.0;
        int basePan = 0;
    };

    [[nodiscard]] static bool ValidId(int soundId) { return soundId >= 0 && soundId < kMaxSounds; }

    platform::WindowHandle mWindow;
    // Read only once an output device exists to share with the music interface.
    [[maybe_unused]] bool mUseFMod;
    bool mHasDevice = false;
    double mVolume = 1.0;
    double mMasterVolume = 1.0;
    std::array<Sound, kMaxSounds> mSounds{};
    std::array<std::unique_ptr<SoundInstance>, kMaxInstances> mInstances{};
};

} // namespace Kit
