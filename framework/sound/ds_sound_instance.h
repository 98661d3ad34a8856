#pragma once

// One channel's instance of a sound: a voice of the mixer over the slot's shared samples.
// Without a device it has no voice: every operation only keeps its values and it never plays.

#include "framework/sound/sound_instance.h"
#include "platform/audio_mixer.h"

#include <cstdint>

namespace Kit {

class DSoundManager;

class DSoundInstance final : public SoundInstance {
public:
    // samples: the slot's sound (null without device); the instance holds its own reference.
    DSoundInstance(DSoundManager* manager, platform::AudioMixer* mixer, platform::AudioSamplesRef samples,
                   const std::string& label);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    [[nodiscard]] bool IsPlaying() override;
    [[nodiscard]] bool IsReleased() override;
    [[nodiscard]] double GetVolume() override { return mVolume; }

    // The device volume follows volume × base volume × the manager's effects volume.
    void UpdateDeviceVolume();

    [[nodiscard]] bool IsLooping() const { return mLooping; }
    [[nodiscard]] bool GetAutoRelease() const { return mAutoRelease; }
    [[nodiscard]] bool HasVoice() const { return mVoice >= 0; }
    [[nodiscard]] int GetPan() const { return mPan; }
    [[nodiscard]] int GetBasePan() const { return mBasePan; }
    [[nodiscard]] double GetBaseVolume() const { return mBaseVolume; }
    [[nodiscard]] std::uint32_t GetDefaultFrequency() const { return mDefaultFrequency; }
    [[nodiscard]] int GetVoice() const { return mVoice; }

private:
    DSoundManager* mManager;
    platform::AudioMixer* mMixer; // null without device
    int mVoice = -1;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    bool mLooping = false;
    int mBasePan = 0;
    int mPan = 0;
    double mBaseVolume = 1.0;
    double mVolume = 1.0;
    std::uint32_t mDefaultFrequency = 44100;
};

} // namespace Kit
