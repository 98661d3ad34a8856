#pragma once

// The FMOD-style music interface, chosen by the application's FMOD switch: songs are tracker
// modules (libxmp, any file name) or samples loaded whole from the decoded cache or an Ogg
// file, optionally joined from an intro and a loop part, played on a mixer voice.

#include "framework/sound/music_interface.h"
#include "framework/sound/song_fade.h"
#include "platform/audio_mixer.h"

#include <map>
#include <memory>

namespace platform {
class AudioOutput;
}

namespace Kit {

struct DecodedSound;

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(std::shared_ptr<platform::AudioOutput> output);
    ~FModMusicInterface() override;

    bool LoadSong(int songId, const std::string& fileName) override;
    void PlaySong(int songId, int offset, bool noLoop) override;
    void StopSong(int songId) override;
    void PauseSong(int songId) override;
    void ResumeSong(int songId) override;
    void StopAllSongs() override;
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsSongPlaying(int songId) override;
    void SetMusicVolume(double volume) override;
    void UpdateMusic() override;

    // name: without extension; the decoded cache first, then name + ".ogg" (written to the
    // cache as a plain WAV file).
    virtual bool LoadJoinedSample(int songId, const std::string& introName, const std::string& loopName,
                                  bool looping);
    virtual bool LoadSample(int songId, const std::string& name, bool looping);

    [[nodiscard]] double GetSongVolume(int songId) const;
    [[nodiscard]] int GetSongStream(int songId) const;
    [[nodiscard]] int GetSongVoice(int songId) const;
    [[nodiscard]] platform::AudioMixer& Mixer() const;

    // The plain cache file of a sample: data folder + "cached\" + the name's file part + ".wav".
    [[nodiscard]] static std::string SampleCachePath(const std::string& name);

private:
    struct Song : SongFade {
        int stream = -1; // a module
        int voice = -1;  // a sample
        bool looping = false;
    };

    Song* Find(int songId);
    void ApplyVolume(const Song& song);
    void StartModule(Song& song, int offset, bool noLoop, bool onlyWhenStopped);
    void Stop(Song& song);
    void Forget(int songId);
    bool LoadSampleData(const std::string& name, DecodedSound& out);
    bool Install(int songId, const DecodedSound& sound, std::size_t loopStart, bool looping,
                 const std::string& label);

    std::shared_ptr<platform::AudioOutput> mOutput;
    std::map<int, Song> mSongs;
    double mGlobalVolume = 1.0;
    int mModuleVolumeScale = 100;
    int mSampleVolumeScale = 100;
};

} // namespace Kit
