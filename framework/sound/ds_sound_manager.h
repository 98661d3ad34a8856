#pragma once

// The framework's sound manager over our mixer. It decodes WAV, Ogg Vorbis and Sun AU files
// into 256 slots, keeps compressed sounds decoded in a cache of WAV files under the
// application data folder, and plays them through 32 channels of DSoundInstance.
//
// Without an output device (no window, the no-sound switch, or no audio to be had) loads
// succeed without data and instances are silent: the game runs the same either way.
//
// The manager keeps its slots and channels under a lock of its own: the framework calls it
// from the main thread while sound loads run on the level-loading thread.

#include "framework/sound/ds_sound_instance.h"
#include "framework/sound/sound_manager.h"
#include "platform/audio_mixer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class AudioOutput;
}

namespace Kit {

struct DecodedSound;

// Told just before the manager deletes an instance, on the thread that ended it and after the
// manager has released its lock, so the handler may take locks of its own.
class DSoundInstanceDeletedHandler {
public:
    virtual ~DSoundInstanceDeletedHandler() = default;
    virtual void instanceDeleted(SoundInstance* instance) = 0;
};

class DSoundManager : public SoundManager {
public:
    // window: the main window, or None for no device. useFMod: the FMOD-style music interface
    // is in use (the MP3 step of a load is tried, and finds no decoder).
    DSoundManager(platform::WindowHandle window, bool useFMod);
    ~DSoundManager() override;

    bool IsInitialized() override;
    int LoadSoundByName(const std::string& fileName) override;
    bool LoadSoundFile(int soundId, const std::string& baseName) override;
    void ReleaseSound(int soundId) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int soundId, double volume) override;
    bool SetBasePan(int soundId, int pan) override;
    SoundInstance* GetSoundInstance(int soundId) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    [[nodiscard]] double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void SetCooperativeWindow(platform::WindowHandle window, bool windowed) override;
    void StopAllSounds() override;
    [[nodiscard]] int FindFreeSoundId() override;
    [[nodiscard]] int GetNumSounds() override;

    // Generated 16-bit mono samples under a name, found and placed as LoadSoundByName places a
    // file: the id already holding the name, else the highest free id. -1 when no id is free or
    // the samples cannot be taken. Without a device the id holds only the name.
    int LoadGeneratedSound(const std::string& name, const std::vector<std::int16_t>& samples, int rate);

    // The first free channel (a sweep every 1000 ms first; a released instance found on the
    // way is deleted and its channel reused), or -1.
    int FindFreeChannel();
    void ReleaseFreeChannels();
    // Releases every looping instance that is not released yet (level and screen changes).
    void ReleaseLoopingInstances();
    // When no channel is free, releases the quietest instance that does not loop.
    void MakeRoomForInstance();
    void SetInstanceDeletedHandler(DSoundInstanceDeletedHandler* handler);

    // The effects volume (masterVolume of the instances' volume product).
    [[nodiscard]] double GetVolume();
    [[nodiscard]] std::string GetSoundFileName(int soundId);
    [[nodiscard]] std::size_t GetDataLength(int soundId);
    // The channel's instance, or null.
    [[nodiscard]] DSoundInstance* GetChannel(int channel);
    // The mixer, or null without device.
    [[nodiscard]] platform::AudioMixer* Mixer() const;

    // The cache file of a base name, or empty when the name is absolute or the path would
    // leave the "cached" folder.
    [[nodiscard]] static std::string CachePathFor(const std::string& baseName);
    // hundredths of a decibel of a volume product: trunc((log10(9p + 1) - 1) × 2333), -10000
    // below -2000 and for p ≤ 0, 0 for anything above 0.
    [[nodiscard]] static int DeviceVolume(double product);

private:
    struct Slot {
        platform::AudioSamplesRef samples;
        std::string fileName;
        std::uint32_t dataLength = 0;
        double baseVolume = 1.0;
        int basePan = 0;
    };

    [[nodiscard]] static bool ValidId(int soundId) { return soundId >= 0 && soundId < kMaxSounds; }
    [[nodiscard]] bool SlotInUse(const Slot& slot) const;
    bool Install(int soundId, const DecodedSound& sound, const std::string& label);
    void WriteCache(const std::string& cachePath, const DecodedSound& sound, const std::string& sourceName);
    void DeleteChannel(int channel, const char* from);

    // Holds mLock. Channels deleted meanwhile wait in mRetired; when this thread's outermost hold
    // ends, the lock is released first and only then is the deleted-instance handler told and the
    // instances destroyed: the handler takes a lock of its own, which a caller of ours on another
    // thread may hold while it waits for mLock.
    class Hold {
    public:
        explicit Hold(DSoundManager& manager);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DSoundManager& mManager;
    };

    std::recursive_mutex mLock;
    int mHoldDepth = 0; // nested holds of the thread that has mLock
    std::vector<std::unique_ptr<DSoundInstance>> mRetired;
    std::shared_ptr<platform::AudioOutput> mOutput; // null without device
    // The MP3 step of a load belongs to it; no MP3 decoder is used, so nothing reads it yet.
    [[maybe_unused]] bool mUseFMod;
    std::array<Slot, kMaxSounds> mSlots{};
    std::array<std::unique_ptr<DSoundInstance>, kMaxInstances> mChannels{};
    double mMasterVolume = 1.0;
    double mSilentMasterVolume = 1.0; // the master gain kept without a device
    std::uint32_t mLastSweepTick = 0;
    DSoundInstanceDeletedHandler* mDeletedHandler = nullptr;
};

} // namespace Kit
