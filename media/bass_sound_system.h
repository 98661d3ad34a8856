#pragma once

// BassSoundSystem: music tracks through the sound-system interface. Track ids map to song
// numbers of the framework's music interface (numbers are handed out once and never reused in
// a run); looping and volume are kept per track. As the MusicController it lowers (ducks) the
// music for a while when the sound-effect system starts a marked sound.
//
// Main thread only (the duck requests come from the effect system's play, also on the main
// thread).

#include "game/sound/abstract_sound_system.h"
#include "game/sound/music_controller.h"

#include <map>
#include <string>

namespace Kit {
class MusicInterface;
}

class BassSoundSystem : public AbstractSoundSystem, public MusicController {
public:
    // music: the application's music interface, not owned (null: isValid is false and the
    // tracks only get numbers).
    explicit BassSoundSystem(Kit::MusicInterface* music);
    ~BassSoundSystem() override;

    [[nodiscard]] bool isValid() override;
    // Advances the clock; a duck that has run its time gives the music its master volume back.
    void update(float seconds) override;
    [[nodiscard]] bool isTrackPlaying(std::string id) override;
    // loadSound and loadTrack are one operation; the group is ignored. An id with a song
    // number answers true at once; otherwise the next number is the id's whatever LoadSong
    // answers (later calls then reach an interface that ignores a number it does not hold),
    // looping off and volume 1. The answer of LoadSong is returned.
    bool loadSound(std::string path, std::string id, std::string group) override;
    bool loadTrack(std::string path, std::string id, std::string group) override;
    [[nodiscard]] bool hasSound(std::string id) override;
    void unloadSound(std::string id) override;
    // From the start, looping as the id's flag says, at the id's volume.
    void play(std::string id) override;
    void stop(std::string id) override;
    // Stored also for an id without a song number.
    void setLooping(std::string id, bool looping) override;
    void setVolume(std::string id, float volume) override;
    void fadeIn(std::string id, float rate) override;
    // Fades out and stops at silence.
    void fadeOut(std::string id, float rate) override;
    // The music interface's global volume, also what the end of a duck restores.
    void setMasterVolume(float volume) override;
    // The music plays at (1 − amount) × master volume until seconds from now; a newer duck
    // replaces the end time of a running one.
    void duckMusic(float amount, float seconds) override;

    // The song number of the id, or 0 for none (the first track gets 1).
    [[nodiscard]] int getSongNumber(const std::string& id) const;
    [[nodiscard]] bool isDucking() const { return mDucking; }
    [[nodiscard]] float getMasterVolume() const { return mMasterVolume; }

private:
    // The id's song number, or 0.
    [[nodiscard]] int songOf(const std::string& id) const;

    Kit::MusicInterface* mMusic;
    std::map<std::string, int> mSongIds;
    std::map<std::string, bool> mLoopFlags;
    std::map<std::string, float> mVolumes;
    int mLastSongNumber = 0;
    float mMasterVolume = 1.0f;
    float mClock = 0.0f;
    float mDuckEnd = 0.0f;
    bool mDucking = false;
};
