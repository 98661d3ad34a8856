#pragma once

// What the sound-effect system asks of the music: lower it for a while (a voice starts).

class MusicController {
public:
    virtual ~MusicController() = default;
    // Plays the music at (1 - amount) of its master volume for the given seconds; a newer
    // request replaces the end time of a running one.
    virtual void duckMusic(float amount, float seconds) = 0;
};
