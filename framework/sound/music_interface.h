#pragma once

// The music interface the application drives: stop all, volume, one update per logic tick.
// This base is the silent one, used when sound is off; the playing interfaces derive from it.

namespace Kit {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Stops every loaded piece of music.
    virtual void StopAllMusic() {}
    // Volume of all music, 0 to 1.
    virtual void SetVolume(double volume) {}
    // Advances fades; called once per logic update.
    virtual void Update() {}
};

} // namespace Kit
