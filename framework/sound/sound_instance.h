#pragma once

// One playing copy of a loaded sound. The manager that hands it out keeps it in one of its
// playing slots and deletes it once it has finished; callers play it and never free it.

namespace Kit {

class SoundInstance {
public:
    SoundInstance(double baseVolume, int basePan) : mVolume(baseVolume), mPan(basePan) {}
    virtual ~SoundInstance() = default;
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;

    // Pan in hundredths of decibels, negative to the left.
    virtual void SetPan(int pan) { mPan = pan; }
    // Volume 0 to 1.
    virtual void SetVolume(double volume) { mVolume = volume; }
    // Without an output device the sound ends as soon as it starts: an instance played with
    // release-when-done has then finished and its slot can be reused.
    virtual bool Play(bool looping, bool releaseWhenDone);
    virtual void Stop() { mPlaying = false; }
    // Lets the manager reclaim the instance once it is not playing.
    virtual void Release() { mReleaseWhenDone = true; }
    [[nodiscard]] virtual bool IsPlaying() const { return mPlaying; }
    // Base volume of the sound it plays (0 to 1), multiplied into the volume.
    virtual void SetBaseVolume(double volume) { mBaseVolume = volume; }
    // Released: the manager may delete it at its next sweep. An instance played with
    // release-when-done counts as released once it has stopped.
    [[nodiscard]] virtual bool IsReleased() { return IsFinished(); }
    // Finished: released (by Release or by a play with release-when-done) and not playing.
    [[nodiscard]] bool IsFinished() const { return mReleaseWhenDone && !IsPlaying(); }

    [[nodiscard]] double GetVolume() const { return mVolume; }
    [[nodiscard]] int GetPan() const { return mPan; }
    [[nodiscard]] double GetBaseVolume() const { return mBaseVolume; }
    // Its last play loops.
    [[nodiscard]] bool IsLooping() const { return mLooping; }
    [[nodiscard]] bool GetReleaseWhenDone() const { return mReleaseWhenDone; }

protected:
    double mVolume;
    double mBaseVolume = 1.0;
    int mPan;
    bool mPlaying = false;
    bool mLooping = false;
    bool mReleaseWhenDone = false;
};

} // namespace Kit
