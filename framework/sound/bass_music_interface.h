#pragma once

// The normal music interface: songs are music streams of our mixer. WAV and Ogg files are
// decoded as they play; anything else is a tracker module (libxmp), read whole through the pak
// layer so that modules inside the archive work too. MP3 is not decoded: such a song fails to
// load with a warning.

#include "framework/sound/music_interface.h"
#include "framework/sound/song_fade.h"

#include <map>
#include <memory>

namespace platform {
class AudioMixer;
class AudioOutput;
} // namespace platform

namespace Kit {

class BassMusicInterface : public MusicInterface {
public:
    // output: the shared audio output (not null).
    explicit BassMusicInterface(std::shared_ptr<platform::AudioOutput> output);
    ~BassMusicInterface() override;

    bool LoadSong(int songId, const std::string& fileName) override;
    void PlaySong(int songId, int offset, bool noLoop) override;
    void StopSong(int songId) override;
    void PauseSong(int songId) override;
    void ResumeSong(int songId) override;
    void StopAllSongs() override;
    void UnloadSong(int songId) override;
    void UnloadAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double volume) override;
    bool IsSongPlaying(int songId) override;
    void SetMusicVolume(double volume) override;
    void SetSongAmplify(int songId, double amplify) override;
    void UpdateMusic() override;

    // The song's volume (0 when unknown) and its mixer stream (-1).
    [[nodiscard]] double GetSongVolume(int songId) const;
    [[nodiscard]] int GetSongStream(int songId) const;
    [[nodiscard]] platform::AudioMixer& Mixer() const;

private:
    struct Song : SongFade {
        int stream = -1;
        bool module = false;
    };

    Song* Find(int songId);
    void ApplyVolume(const Song& song);
    void Start(Song& song, int offset, bool noLoop, bool fadeIn);

    std::shared_ptr<platform::AudioOutput> mOutput;
    std::map<int, Song> mSongs;
};

} // namespace Kit
