/*
 * Opens one shared output on demand and keeps only a weak reference, so its lifetime rests with
 * the callers. One lock covers the factory and that reference, so simultaneous first callers get
 * the same object.
 */
#include "platform/audio_output.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex gOutputLock;
AudioOutputFactory gFactory;
std::weak_ptr<AudioOutput> gOutput;

} // namespace

NullAudioOutput::NullAudioOutput() : mMixer(AudioMixer::Feeder::Synchronous, true) {
    mMixer.SetRecording(true);
}

AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory) {
    std::lock_guard<std::mutex> guard(gOutputLock);
    return std::exchange(gFactory, std::move(factory));
}

AudioOutputFactory NoAudioDevice() {
    return [] { return std::unique_ptr<AudioOutput>(); };
}

std::shared_ptr<AudioOutput> AcquireAudioOutput() {
    std::lock_guard<std::mutex> guard(gOutputLock);
    if (std::shared_ptr<AudioOutput> open = gOutput.lock()) return open;
    // The factory runs with the lock held, so it must not call back into these functions. A null
    // result leaves gOutput empty, and the next call tries again.
    std::unique_ptr<AudioOutput> made = gFactory ? gFactory() : std::make_unique<NullAudioOutput>();
    std::shared_ptr<AudioOutput> output(std::move(made));
    gOutput = output;
    return output;
}

std::shared_ptr<AudioOutput> CurrentAudioOutput() {
    std::lock_guard<std::mutex> guard(gOutputLock);
    return gOutput.lock();
}

} // namespace platform
