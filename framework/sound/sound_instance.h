#pragma once

// One playing copy of a loaded sound. The manager that hands it out keeps it in one of its 32
// channels and deletes it once it is released and has stopped; callers play it and never free
// it. Volumes are 0 to 1; pans are hundredths of a decibel, negative to the left.

namespace Kit {

class SoundInstance {
public:
    SoundInstance() = default;
    virtual ~SoundInstance() = default;
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;

    // Stops it; the manager deletes it at its next sweep.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    // Frequency = the sound's own × 2^(semitones / 12), clamped to 100..100,000 Hz.
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Plays from the start. autoRelease: released by itself once it has stopped.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops and rewinds.
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool IsPlaying() = 0;
    // Released, explicitly or (auto-release) because it played and stopped.
    [[nodiscard]] virtual bool IsReleased() = 0;
    [[nodiscard]] virtual double GetVolume() = 0;
};

} // namespace Kit
