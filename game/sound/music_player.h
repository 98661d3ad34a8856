#pragma once

// MusicPlayer: the application's background music. One level track plays at a time; level
// tracks alternate between the track ids "bg_music1" and "bg_music2" so that the old one can
// fade out while the new one fades in. A separate track "story" plays during dialogs; story
// music nests (a dialog opened inside another keeps it playing until the outer one ends).
//
// The player drives a music system through the sound-system interface (tracks by id). The
// system is handed in, since the real one lives above the application layer.

#include "game/sound/abstract_sound_system.h"

#include <memory>
#include <string>

class MusicController;

class MusicPlayer {
public:
    static constexpr const char* kSlot1 = "bg_music1";
    static constexpr const char* kSlot2 = "bg_music2";
    static constexpr const char* kStoryTrack = "story";

    // Owns the music system; with null it makes a silent AbstractSoundSystem.
    explicit MusicPlayer(std::unique_ptr<AbstractSoundSystem> music);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Used when a level is left: nothing when track is the one playing (the same music goes
    // on into the next level); otherwise the active slot switches, the slot that was active
    // fades out at 0.01 per tick (and stops at silence), and no track is current. An empty
    // track fades out whatever plays.
    void stopLevelMusic(const std::string& track);
    // Used when a level starts: nothing when track is the one playing; otherwise the active
    // slot is unloaded, the track loaded into it, looping, volume 0.5, faded in at 0.002 per
    // tick unless story music plays (then it waits, silent, for the end of the story music).
    void playLevelMusic(const std::string& track);

    // Loads the file as the track "story" (no group), looping, volume 0.5.
    void loadStoryMusic(const std::string& path);
    // A dialog with story music begins. Only with a "story" track: at nesting depth 0 or less
    // the active level slot fades out and "story" in, both at 0.006 per tick; the depth grows.
    void beginStoryMusic();
    // Such a dialog ends. Only with a "story" track: the depth drops, not below 0; at 0
    // "story" fades out and the active level slot in, both at 0.006 per tick.
    void endStoryMusic();

    // The music system's master volume (0 while the player mutes music).
    void setMasterVolume(float volume);
    // Advances the music system by the step in seconds (every tick, 0.01).
    void update(float seconds);

    [[nodiscard]] AbstractSoundSystem& getMusicSystem() { return *mMusic; }
    // The music system as the sound-effect system's music controller, or null when it is not one.
    [[nodiscard]] MusicController* getMusicController();
    [[nodiscard]] const std::string& getCurrentTrack() const { return mCurrentTrack; }
    [[nodiscard]] const std::string& getActiveSlot() const { return mActiveSlot; }
    [[nodiscard]] int getStoryDepth() const { return mStoryDepth; }

private:
    [[nodiscard]] const char* otherSlot() const;

    std::unique_ptr<AbstractSoundSystem> mMusic;
    std::string mCurrentTrack;
    std::string mActiveSlot = kSlot1;
    int mStoryDepth = 0;
};
