#pragma once

// The process's audio output: one mixer and the sink that pulls it. The sound manager and the
// music interface share it; it closes when the last of them lets go.
//
// The default sink is the null one: it mixes as the active clock advances (voices end and
// streams move as they would on a device) and records every request. The SDL2 back end
// installs a factory that opens the sound card. A factory that answers null means "no device":
// the callers then run silently.

#include "platform/audio_mixer.h"

#include <functional>
#include <memory>

namespace platform {

class AudioOutput {
public:
    AudioOutput() = default;
    virtual ~AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    [[nodiscard]] virtual AudioMixer& Mixer() = 0;
    // True for the null sink.
    [[nodiscard]] virtual bool IsNull() const = 0;
    // Rests while nothing can be heard and nobody looks (the game hidden and muted): a sound
    // card's sink stops pulling and lets its threads sleep, and the mixer's feeder renders
    // nothing ahead. Voices and streams stay where they were and go on from there when the
    // rest ends. The null sink keeps mixing by the clock.
    virtual void SetResting(bool resting) { Mixer().SetResting(resting); }
    [[nodiscard]] bool IsResting() { return Mixer().IsResting(); }
};

// The null sink: a clock-driven mixer with a synchronous feeder and its record switched on.
class NullAudioOutput final : public AudioOutput {
public:
    NullAudioOutput();
    AudioMixer& Mixer() override { return mMixer; }
    [[nodiscard]] bool IsNull() const override { return true; }

private:
    AudioMixer mMixer;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// Replaces the factory used when the output is next opened (null restores the null sink) and
// returns the previous one. An output already open stays as it is.
AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory);
// A factory that always fails: no device.
[[nodiscard]] AudioOutputFactory NoAudioDevice();

// The open output, opened through the factory on first use; null when there is no device.
[[nodiscard]] std::shared_ptr<AudioOutput> AcquireAudioOutput();
// The output while someone holds it, else null (tests read the null sink's record through it).
[[nodiscard]] std::shared_ptr<AudioOutput> CurrentAudioOutput();

} // namespace platform
