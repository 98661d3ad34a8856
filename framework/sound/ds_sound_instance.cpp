/*
 * Plays one sound through a mixer voice that the constructor creates and the destructor destroys.
 * Volume and pan each combine a base value with the instance's own, and their setters send the
 * combined result at once. Nothing reports the end of a sound: an auto-release instance is marked
 * as released only when IsReleased is called.
 */
#include "framework/sound/ds_sound_instance.h"

#include "framework/sound/ds_sound_manager.h"

#include <algorithm>
#include <cmath>

namespace Kit {

DSoundInstance::DSoundInstance(DSoundManager* manager, platform::AudioMixer* mixer,
                               platform::AudioSamplesRef samples, const std::string& label)
    : mManager(manager), mMixer(mixer) {
    if (mMixer != nullptr && samples) {
        // The rate has to be read before samples is moved into CreateVoice.
        mDefaultFrequency = static_cast<std::uint32_t>(samples->Rate());
        mVoice = mMixer->CreateVoice(std::move(samples), 0, label);
    }
}

DSoundInstance::~DSoundInstance() {
    if (mVoice >= 0) mMixer->DestroyVoice(mVoice);
}

void DSoundInstance::Release() {
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume) {
    mBaseVolume = volume;
    UpdateDeviceVolume();
}

void DSoundInstance::SetBasePan(int pan) {
    mBasePan = pan;
    if (mVoice >= 0) mMixer->SetVoicePan(mVoice, mBasePan + mPan);
}

void DSoundInstance::AdjustPitch(double semitones) {
    if (mVoice < 0) return;
    // Counted from the default rate, so calls do not add up: at 44100, 12 semitones give about
    // 88200, and 24 give about 176400, which is cut to 100000.
    const double hz = mDefaultFrequency * std::pow(1.0594630943592953, semitones);
    mMixer->SetVoiceFrequency(mVoice, static_cast<int>(std::clamp(hz, 100.0, 100000.0)));
}

void DSoundInstance::SetVolume(double volume) {
    mVolume = volume;
    UpdateDeviceVolume();
}

void DSoundInstance::SetPan(int pan) {
    mPan = pan;
    if (mVoice >= 0) mMixer->SetVoicePan(mVoice, mBasePan + mPan);
}

bool DSoundInstance::Play(bool looping, bool autoRelease) {
    Stop();
    mLooping = looping;
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (mVoice >= 0) mMixer->PlayVoice(mVoice, looping);
    return true;
}

void DSoundInstance::Stop() {
    if (mVoice >= 0) mMixer->StopVoice(mVoice);
}

bool DSoundInstance::IsPlaying() {
    return mHasPlayed && mVoice >= 0 && mMixer->IsVoicePlaying(mVoice);
}

bool DSoundInstance::IsReleased() {
    // mHasPlayed keeps an instance that has not started from being released. Without a voice, an
    // auto-release instance is released at the first call after Play.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying()) Release();
    return mReleased;
}

// Has to be called again when the manager's volume changes, since that value is read only here.
void DSoundInstance::UpdateDeviceVolume() {
    if (mVoice >= 0)
        mMixer->SetVoiceVolume(mVoice,
                               DSoundManager::DeviceVolume(mVolume * mBaseVolume * mManager->GetVolume()));
}

} // namespace Kit
