#pragma once

// Test doubles of the framework's sound side: a manager that records loads and hands out
// instances that "play" until a test finishes them, a music interface that keeps the song
// records of the playing interfaces (volume, step, cap, stop at silence) and logs every call,
// and a logger whose rows a test can read back.

#include "base/logger.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_instance.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace media_test {

class RecordingInstance final : public Kit::SoundInstance {
public:
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    void Release() override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override { mBasePan = pan; }
    void AdjustPitch(double semitones) override { pitches.push_back(semitones); }
    bool IsPlaying() override { return mPlaying; }
    bool IsReleased() override;
    double GetVolume() override { return mVolume; }
    // The sound ran out.
    void finish() { mPlaying = false; }
    [[nodiscard]] double GetBaseVolume() const { return mBaseVolume; }
    [[nodiscard]] int GetPan() const { return mPan; }
    [[nodiscard]] bool GetReleaseWhenDone() const { return mReleaseWhenDone; }

    bool looping = false;
    bool hasPlayed = false;
    bool released = false;
    int stops = 0;
    std::vector<double> volumes; // every SetVolume
    std::vector<int> pans;
    std::vector<double> pitches;

private:
    double mVolume = 1.0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    int mBasePan = 0;
    bool mPlaying = false;
    bool mReleaseWhenDone = false;
};

// Instances are kept for the whole test (the manager never deletes them), so a test may keep
// looking at them.
class RecordingManager final : public Kit::DSoundManager {
public:
    RecordingManager() : DSoundManager(platform::WindowHandle::None, false) {}

    int FindFreeSoundId() override;
    bool LoadSoundFile(int soundId, const std::string& baseName) override;
    void ReleaseSound(int soundId) override;
    Kit::SoundInstance* GetSoundInstance(int soundId) override;
    void SetMasterVolume(double volume) override { master = volume; }
    void StopAllSounds() override;

    std::map<int, std::string> loaded; // slot → base name
    std::vector<std::string> loads;    // base names asked for, in order
    std::vector<int> released;         // slots released, in order
    std::set<std::string> missing;     // base names that fail to load
    int refuseInstances = 0;           // the next n instance requests get null
    std::vector<std::unique_ptr<RecordingInstance>> instances;
    double master = 1.0;
    int stopAllCount = 0;
};

// The song records of a playing interface, as the music interfaces keep them.
class RecordingMusic final : public Kit::MusicInterface {
public:
    struct Song {
        std::string file;
        double volume = 0.0;
        double step = 0.0;
        double cap = 1.0;
        bool stopWhenSilent = false;
        bool playing = false;
        bool noLoop = false;
    };

    bool LoadSong(int songId, const std::string& fileName) override;
    void PlaySong(int songId, int offset, bool noLoop) override;
    void StopSong(int songId) override;
    void UnloadSong(int songId) override;
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int songId, bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    [[nodiscard]] bool IsSongPlaying(int songId) override;
    void SetMusicVolume(double volume) override;
    void UpdateMusic() override;

    [[nodiscard]] const Song* song(int songId) const;
    std::vector<std::string> takeCalls();

    std::map<int, Song> songs;
    std::vector<std::string> calls;
    std::vector<double> musicVolumes; // every SetMusicVolume
    // Files whose name holds this text fail to load.
    std::string failing = "missing";
};

// A logger on a file of its own; rows() closes it and gives the rows as
// "category|level|message".
class CapturedLog {
public:
    explicit CapturedLog(const std::string& file);
    ~CapturedLog();
    Kit::Logger* logger() { return mLogger.get(); }
    std::vector<std::string> rows();

private:
    std::string mFile;
    std::unique_ptr<Kit::Logger> mLogger;
};

} // namespace media_test
