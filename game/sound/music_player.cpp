/*
 * Turns level and story changes into load, unload and fade calls on the one music system it owns.
 * mActiveSlot and mCurrentTrack tie the level methods together: stopLevelMusic moves to the other
 * slot and playLevelMusic fills it. mStoryDepth links the level and story halves, as it decides
 * which of the two is faded in.
 */
#include "game/sound/music_player.h"

#include "game/sound/music_controller.h"

#include <utility>

namespace {

// Volume change per update tick (100 ticks a second).
constexpr float kLevelFadeOutRate = 0.01f; // one second from full volume
constexpr float kLevelFadeInRate = 0.002f; // 0.5 to 1.0 in 2.5 seconds
constexpr float kStoryFadeRate = 0.006f;
constexpr float kStartVolume = 0.5f;

} // namespace

MusicPlayer::MusicPlayer(std::unique_ptr<AbstractSoundSystem> music) : mMusic(std::move(music)) {
    if (!mMusic) mMusic = std::make_unique<AbstractSoundSystem>();
}

MusicPlayer::~MusicPlayer() = default;

const char* MusicPlayer::otherSlot() const {
    return mActiveSlot == kSlot1 ? kSlot2 : kSlot1;
}

MusicController* MusicPlayer::getMusicController() {
    return dynamic_cast<MusicController*>(mMusic.get());
}

void MusicPlayer::stopLevelMusic(const std::string& track) {
    if (track == mCurrentTrack) return;
    // Copied before the switch, because the fade must go to the slot being left: with bg_music1
    // active, bg_music2 becomes active and bg_music1 fades.
    const std::string previous = mActiveSlot;
    mActiveSlot = otherSlot();
    mMusic->fadeOut(previous, kLevelFadeOutRate);
    mCurrentTrack.clear();
}

void MusicPlayer::playLevelMusic(const std::string& track) {
    if (track == mCurrentTrack) return;
    // The slot can still hold an older track. Without a preceding stopLevelMusic it holds the
    // current one, which is then dropped with no fade.
    mMusic->unloadSound(mActiveSlot);
    mMusic->loadTrack(track, mActiveSlot, "");
    mMusic->setLooping(mActiveSlot, true);
    mMusic->setVolume(mActiveSlot, kStartVolume);
    // While story music plays the level track stays loaded but silent; the end of the story
    // music fades it in.
    if (mStoryDepth < 1) mMusic->fadeIn(mActiveSlot, kLevelFadeInRate);
    mCurrentTrack = track;
}

void MusicPlayer::loadStoryMusic(const std::string& path) {
    mMusic->loadTrack(path, kStoryTrack, "");
    mMusic->setLooping(kStoryTrack, true);
    mMusic->setVolume(kStoryTrack, kStartVolume);
}

void MusicPlayer::beginStoryMusic() {
    if (!mMusic->hasSound(kStoryTrack)) return;
    // Only the outermost dialog swaps the music: two nested begins take the depth from 0 to 2 and
    // fade once, at the first.
    if (mStoryDepth <= 0) {
        mMusic->fadeOut(mActiveSlot, kStoryFadeRate);
        mMusic->fadeIn(kStoryTrack, kStoryFadeRate);
    }
    ++mStoryDepth;
}

void MusicPlayer::endStoryMusic() {
    if (!mMusic->hasSound(kStoryTrack)) return;
    if (mStoryDepth > 0) --mStoryDepth;
    if (mStoryDepth == 0) {
        mMusic->fadeOut(kStoryTrack, kStoryFadeRate);
        mMusic->fadeIn(mActiveSlot, kStoryFadeRate);
    }
}

void MusicPlayer::setMasterVolume(float volume) {
    mMusic->setMasterVolume(volume);
}

void MusicPlayer::update(float seconds) {
    mMusic->update(seconds);
}
