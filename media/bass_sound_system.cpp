/*
 * Maps string track ids to song numbers and forwards playback to the music interface. loadTrack
 * creates an id's entries in the three maps and unloadSound erases them together; playback calls
 * go through songOf and do nothing when it answers 0. Ducking spans two methods: duckMusic lowers
 * the global volume and sets an end time on mClock, and update, the only place that advances that
 * clock, restores mMasterVolume.
 */
#include "media/bass_sound_system.h"

#include "base/data_number.h"
#include "framework/sound/music_interface.h"

#include <utility>

BassSoundSystem::BassSoundSystem(Kit::MusicInterface* music) : mMusic(music) {}

BassSoundSystem::~BassSoundSystem() = default;

int BassSoundSystem::songOf(const std::string& id) const {
    const auto it = mSongIds.find(id);
    return it != mSongIds.end() ? it->second : 0;
}

int BassSoundSystem::getSongNumber(const std::string& id) const {
    return songOf(id);
}

bool BassSoundSystem::isValid() {
    return mMusic != nullptr;
}

void BassSoundSystem::update(float seconds) {
    mClock += seconds;
    // Checked once per update, so a duck ends at the first update that reaches mDuckEnd, up to one
    // frame late.
    if (mDucking && mClock >= mDuckEnd) {
        mDucking = false;
        if (mMusic != nullptr) mMusic->SetMusicVolume(mMasterVolume);
    }
}

bool BassSoundSystem::isTrackPlaying(std::string id) {
    const int song = songOf(id);
    return song != 0 && mMusic != nullptr && mMusic->IsSongPlaying(song);
}

bool BassSoundSystem::loadSound(std::string path, std::string id, std::string group) {
    return loadTrack(std::move(path), std::move(id), std::move(group));
}

bool BassSoundSystem::loadTrack(std::string path, std::string id, std::string) {
    if (songOf(id) != 0) return true;
    // Incrementing first makes the first number 1, which keeps 0 free as songOf's answer for an
    // unknown id.
    const int song = ++mLastSongNumber;
    // An empty path is no music by intent (a level without a track, the movie list stopping the
    // menu's music): silence, with nothing to open and nothing to report.
    const bool named = !path.empty();
    const bool loaded = named && mMusic != nullptr && mMusic->LoadSong(song, path);
    // A track that does not load plays as silence; the log says which and why.
    if (named && mMusic != nullptr && !loaded)
        Kit::LogDataProblem("music \"" + path +
                            "\" not loaded: missing, not a regular file, too large or not playable");
    mSongIds[id] = song;
    // Overwrites a flag that setLooping stored before the load, so looping has to be set after
    // loading.
    mLoopFlags[id] = false;
    mVolumes[id] = 1.0f;
    return loaded;
}

bool BassSoundSystem::hasSound(std::string id) {
    return songOf(id) != 0;
}

void BassSoundSystem::unloadSound(std::string id) {
    const int song = songOf(id);
    if (song == 0) return;
    if (mMusic != nullptr) mMusic->UnloadSong(song);
    mSongIds.erase(id);
    mLoopFlags.erase(id);
    mVolumes.erase(id);
}

void BassSoundSystem::play(std::string id) {
    const int song = songOf(id);
    if (song == 0) return;
    // The stored flag means looping, while the argument is passed inverted.
    if (mMusic != nullptr) mMusic->PlaySong(song, 0, !mLoopFlags[id]);
    // The entry exists for every id with a song number, so this lookup never inserts a silent 0.
    setVolume(id, mVolumes[id]);
}

void BassSoundSystem::stop(std::string id) {
    if (const int song = songOf(id); song != 0 && mMusic != nullptr) mMusic->StopSong(song);
}

void BassSoundSystem::setLooping(std::string id, bool looping) {
    mLoopFlags[id] = looping;
}

void BassSoundSystem::setVolume(std::string id, float volume) {
    const int song = songOf(id);
    if (song == 0) return;
    if (mMusic != nullptr) mMusic->SetSongVolume(song, volume);
    mVolumes[id] = volume;
}

void BassSoundSystem::fadeIn(std::string id, float rate) {
    // Fades leave mVolumes alone: the next play starts at the stored volume again.
    if (const int song = songOf(id); song != 0 && mMusic != nullptr)
        mMusic->FadeInSong(song, -1, rate, false);
}

void BassSoundSystem::fadeOut(std::string id, float rate) {
    if (const int song = songOf(id); song != 0 && mMusic != nullptr) mMusic->FadeOutSong(song, true, rate);
}

void BassSoundSystem::setMasterVolume(float volume) {
    if (mMusic != nullptr) mMusic->SetMusicVolume(volume);
    mMasterVolume = volume;
}

void BassSoundSystem::duckMusic(float amount, float seconds) {
    mDucking = true;
    mDuckEnd = mClock + seconds;
    // Computed from mMasterVolume, not from the current level, so overlapping ducks do not
    // compound. With master 0.5, duckMusic(0.4, 2) at clock 10 sends 0.6 × 0.5 = 0.3 until the
    // clock reaches 12.
    if (mMusic != nullptr) mMusic->SetMusicVolume((1.0f - amount) * mMasterVolume);
}
