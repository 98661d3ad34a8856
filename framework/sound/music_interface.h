#pragma once

// The music interface the application and the game's music system drive: numbered songs
// (ids chosen by the caller) with per-song volume fades advanced once per update tick. This
// base is the silent one, used when sound is off or no device could be had; the playing
// interfaces (BassMusicInterface, FModMusicInterface) derive from it. Volumes are 0 to 1;
// fade speeds are volume change per update.

#include <string>

namespace Kit {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadSong(int songId, const std::string& fileName) { return false; }
    // offset: a module's order, a stream's byte position; -1 for "as it stands".
    virtual void PlaySong(int songId, int offset, bool noLoop) {}
    virtual void StopSong(int songId) {}
    virtual void PauseSong(int songId) {}
    virtual void ResumeSong(int songId) {}
    virtual void StopAllSongs() {}
    virtual void UnloadSong(int songId) {}
    virtual void UnloadAllSongs() {}
    virtual void PauseAllSongs() {}
    virtual void ResumeAllSongs() {}
    virtual void FadeInSong(int songId, int offset, double speed, bool noLoop) {}
    virtual void FadeOutSong(int songId, bool stopWhenSilent, double speed) {}
    virtual void FadeOutAllSongs(bool stopWhenSilent, double speed) {}
    virtual void SetSongVolume(int songId, double volume) {}
    virtual void SetSongMaxVolume(int songId, double volume) {}
    [[nodiscard]] virtual bool IsSongPlaying(int songId) { return false; }
    virtual void SetMusicVolume(double volume) {}
    virtual void SetSongAmplify(int songId, double amplify) {}
    // Advances every fade by its step.
    virtual void UpdateMusic() {}
};

} // namespace Kit
