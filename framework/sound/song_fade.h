#pragma once

// The volume record of one song of a playing music interface: its volume, the step a fade
// moves it by at each UpdateMusic call, the cap it never rises above, and whether reaching
// silence stops it.

namespace Kit {

struct SongFade {
    double volume = 0;
    double volumeStep = 0;
    double volumeCap = 1.0;
    bool stopWhenSilent = false;

    enum class Step { Still, Moved, Silenced };

    // One update of the fade: the volume moves by its step; at the cap or at 0 the fade ends.
    // Silenced: it reached 0 and the song is to stop.
    Step advance() {
        if (volumeStep == 0) return Step::Still;
        volume += volumeStep;
        if (volume > volumeCap) {
            volume = volumeCap;
            volumeStep = 0;
        } else if (volume < 0) {
            volume = 0;
            volumeStep = 0;
            if (stopWhenSilent) return Step::Silenced;
        }
        return Step::Moved;
    }

    // A fade toward silence by `speed` an update.
    void fadeOut(bool stop, double speed) {
        stopWhenSilent = stop;
        volumeStep = -speed;
    }
};

} // namespace Kit
