#pragma once

// The music interface the application drives: stop all, volume, one update per logic tick.
// This base is the silent one, used when sound is off; the playing interfaces derive from it.

#include <string>

namespace Kit {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Numbered songs with per-song volume fades, in the order of the interface's table. The
    // silent base loads nothing (LoadSong answers false) and does nothing; speeds are volume
    // change per UpdateMusic call; offset is an order (modules) or a byte position (streams),
    // -1 for "from where it is".
    virtual bool LoadSong(int songId, const std::string& fileName) { return false; }
    virtual void PlaySong(int songId, int offset, bool noLoop) {}
    virtual void StopSong(int songId) {}
    virtual void PauseSong(int songId) {}
    virtual void ResumeSong(int songId) {}
    virtual void UnloadSong(int songId) {}
    virtual void UnloadAllSongs() {}
    virtual void PauseAllSongs() {}
    virtual void ResumeAllSongs() {}
    virtual void FadeInSong(int songId, int offset, double speed, bool noLoop) {}
    virtual void FadeOutSong(int songId, bool stopWhenSilent, double speed) {}
    virtual void FadeOutAllSongs(bool stopWhenSilent, double speed) {}
    virtual void SetSongVolume(int songId, double volume) {}
    // Lowers the song's volume cap; a louder song is lowered at once.
    virtual void SetSongMaxVolume(int songId, double volume) {}
    [[nodiscard]] virtual bool IsSongPlaying(int songId) { return false; }
    // Global volume of all music, 0 to 1.
    virtual void SetMusicVolume(double volume) {}
    virtual void SetSongAmplify(int songId, double amplify) {}

    // Stops every loaded piece of music.
    virtual void StopAllMusic() {}
    // Volume of all music, 0 to 1.
    virtual void SetVolume(double volume) {}
    // Advances fades; called once per logic update.
    virtual void Update() {}
};

} // namespace Kit
