/*
 * Models a sound system in maps and sets, without producing sound. Requests become log lines
 * through record, and those that change what is loaded, playing, looping or how loud it is also
 * update the state that the query methods read. All of it is guarded by mLock, which is separate
 * from the base's systemLock and not re-entrant, so a method that holds it must not call another
 * one that locks.
 */
#include "game/sound/recording_sound_system.h"

#include "base/data_number.h"

#include <utility>

RecordingSoundSystem::RecordingSoundSystem(bool valid) : mValid(valid) {}

RecordingSoundSystem::~RecordingSoundSystem() = default;

// Takes no lock itself, since one thread cannot take mLock twice. With 4096 lines stored, the
// oldest 2048 go and the new line makes 2049, so the costly shift comes once in 2048 calls and not
// on each one.
void RecordingSoundSystem::record(std::string line) {
    // Called with mLock held.
    if (mCalls.size() >= kMaxCalls) mCalls.erase(mCalls.begin(), mCalls.begin() + kMaxCalls / 2);
    mCalls.push_back(std::move(line));
}

bool RecordingSoundSystem::isValid() {
    std::lock_guard lock(mLock);
    return mValid;
}

// Not logged: at 100 ticks a second these calls would fill the 4096 lines in about 41 seconds.
void RecordingSoundSystem::update(float seconds) {
    std::lock_guard lock(mLock);
    ++mUpdateCount;
    mUpdateSeconds += seconds;
}

bool RecordingSoundSystem::isTrackPlaying(std::string id) {
    std::lock_guard lock(mLock);
    return mPlaying.count(id) != 0;
}

bool RecordingSoundSystem::isPlaying(std::string id) {
    // Forwards without locking, because isTrackPlaying takes mLock. Tracks and effects share
    // mPlaying, so both queries give the same answer for an id.
    return isTrackPlaying(std::move(id));
}

bool RecordingSoundSystem::loadSound(std::string path, std::string id, std::string group) {
    std::lock_guard lock(mLock);
    record("loadSound " + path + " " + id + " " + group);
    // The log line has to be built first, since path and group are moved from here. Loading an id
    // again replaces its entry but does not touch mPlaying. The group is only remembered;
    // addToGroup is not called.
    mLoaded[id] = Entry{std::move(path), std::move(group)};
    return true;
}

bool RecordingSoundSystem::loadTrack(std::string path, std::string id, std::string group) {
    std::lock_guard lock(mLock);
    record("loadTrack " + path + " " + id + " " + group);
    mLoaded[id] = Entry{std::move(path), std::move(group)};
    return true;
}

bool RecordingSoundSystem::hasSound(std::string id) {
    std::lock_guard lock(mLock);
    return mLoaded.count(id) != 0;
}

// Looping and volume entries stay, so volumeOf still gives the last value after an unload.
void RecordingSoundSystem::unloadSound(std::string id) {
    std::lock_guard lock(mLock);
    record("unloadSound " + id);
    mLoaded.erase(id);
    mPlaying.erase(id);
}

void RecordingSoundSystem::play(std::string id) {
    std::lock_guard lock(mLock);
    record("play " + id);
    if (mLoaded.count(id) != 0) mPlaying.insert(id);
}

void RecordingSoundSystem::stop(std::string id) {
    std::lock_guard lock(mLock);
    record("stop " + id);
    mPlaying.erase(id);
}

void RecordingSoundSystem::setLooping(std::string id, bool looping) {
    std::lock_guard lock(mLock);
    record("setLooping " + id + (looping ? " 1" : " 0"));
    mLooping[id] = looping;
}

void RecordingSoundSystem::setVolume(std::string id, float volume) {
    std::lock_guard lock(mLock);
    record("setVolume " + id + " " + Kit::FormatReal(volume));
    mVolumes[id] = volume;
}

// Logged only: getVolume keeps answering from setVolume calls.
void RecordingSoundSystem::setBaseVolume(std::string id, float volume) {
    std::lock_guard lock(mLock);
    record("setBaseVolume " + id + " " + Kit::FormatReal(volume));
}

void RecordingSoundSystem::setPan(std::string id, float pan) {
    std::lock_guard lock(mLock);
    record("setPan " + id + " " + Kit::FormatReal(pan));
}

float RecordingSoundSystem::getVolume(std::string id) {
    return volumeOf(id);
}

void RecordingSoundSystem::fadeIn(std::string id, float rate) {
    std::lock_guard lock(mLock);
    record("fadeIn " + id + " " + Kit::FormatReal(rate));
    // A loaded id counts as playing at once; no fade is simulated and the stored volume stays as
    // it was.
    if (mLoaded.count(id) != 0) mPlaying.insert(id);
}

// The id stays in mPlaying after this; stop, stopAll or unloadSound takes it out.
void RecordingSoundSystem::fadeOut(std::string id, float rate) {
    std::lock_guard lock(mLock);
    record("fadeOut " + id + " " + Kit::FormatReal(rate));
}

void RecordingSoundSystem::stopAll() {
    std::lock_guard lock(mLock);
    record("stopAll");
    mPlaying.clear();
}

void RecordingSoundSystem::setMasterVolume(float volume) {
    std::lock_guard lock(mLock);
    record("setMasterVolume " + Kit::FormatReal(volume));
    mMasterVolume = volume;
}

void RecordingSoundSystem::duckMusic(float amount, float seconds) {
    std::lock_guard lock(mLock);
    record("duckMusic " + Kit::FormatReal(amount) + " " + Kit::FormatReal(seconds));
}

std::vector<std::string> RecordingSoundSystem::calls() const {
    std::lock_guard lock(mLock);
    return mCalls;
}

std::vector<std::string> RecordingSoundSystem::takeCalls() {
    std::lock_guard lock(mLock);
    // Swaps in an empty log under the lock, so a line recorded by another thread lands either in
    // this result or in a later one.
    return std::exchange(mCalls, {});
}

std::vector<std::string> RecordingSoundSystem::loadedIds() const {
    std::lock_guard lock(mLock);
    std::vector<std::string> ids;
    for (const auto& [id, entry] : mLoaded)
        ids.push_back(id);
    return ids;
}

std::string RecordingSoundSystem::pathOf(const std::string& id) const {
    std::lock_guard lock(mLock);
    const auto it = mLoaded.find(id);
    return it != mLoaded.end() ? it->second.path : std::string();
}

// An empty result can mean an id that is not loaded or one loaded without a group; hasSound tells
// them apart.
std::string RecordingSoundSystem::groupOf(const std::string& id) const {
    std::lock_guard lock(mLock);
    const auto it = mLoaded.find(id);
    return it != mLoaded.end() ? it->second.group : std::string();
}

bool RecordingSoundSystem::isLooping(const std::string& id) const {
    std::lock_guard lock(mLock);
    const auto it = mLooping.find(id);
    return it != mLooping.end() && it->second;
}

float RecordingSoundSystem::volumeOf(const std::string& id) const {
    std::lock_guard lock(mLock);
    const auto it = mVolumes.find(id);
    return it != mVolumes.end() ? it->second : 1.0f;
}

float RecordingSoundSystem::masterVolume() const {
    std::lock_guard lock(mLock);
    return mMasterVolume;
}

int RecordingSoundSystem::updateCount() const {
    std::lock_guard lock(mLock);
    return mUpdateCount;
}

float RecordingSoundSystem::updateSeconds() const {
    std::lock_guard lock(mLock);
    return mUpdateSeconds;
}
