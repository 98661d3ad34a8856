#pragma once

// RecordingSoundSystem: a silent sound system that keeps what it was asked. It stands in for
// the music and sound-effect systems where no device is wanted (tests, and start-up until a
// real system is wired in): it remembers loaded ids with their path and group, looping,
// volumes, what plays and the master volume, and logs every call except update as one line
// ("play level_win", "fadeIn story 0.006").
//
// Unlike the plain silent system it answers from what it holds: hasSound is true only for
// loaded ids, isPlaying and isTrackPlaying only for ids that were played and not stopped,
// getVolume gives the last volume set. Safe to call from several threads.

#include "game/sound/abstract_sound_system.h"
#include "game/sound/music_controller.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class RecordingSoundSystem : public AbstractSoundSystem, public MusicController {
public:
    // The log keeps at most this many lines; past it the older half is dropped.
    static constexpr std::size_t kMaxCalls = 4096;

    // valid is what isValid answers (a system whose device did not open answers false).
    explicit RecordingSoundSystem(bool valid = true);
    ~RecordingSoundSystem() override;

    [[nodiscard]] bool isValid() override;
    void update(float seconds) override;
    [[nodiscard]] bool isTrackPlaying(std::string id) override;
    [[nodiscard]] bool isPlaying(std::string id) override;
    bool loadSound(std::string path, std::string id, std::string group) override;
    bool loadTrack(std::string path, std::string id, std::string group) override;
    [[nodiscard]] bool hasSound(std::string id) override;
    void unloadSound(std::string id) override;
    void play(std::string id) override;
    void stop(std::string id) override;
    void setLooping(std::string id, bool looping) override;
    void setVolume(std::string id, float volume) override;
    void setBaseVolume(std::string id, float volume) override;
    void setPan(std::string id, float pan) override;
    [[nodiscard]] float getVolume(std::string id) override;
    void fadeIn(std::string id, float rate) override;
    void fadeOut(std::string id, float rate) override;
    void stopAll() override;
    void setMasterVolume(float volume) override;
    void duckMusic(float amount, float seconds) override;

    // What it was asked, oldest first.
    [[nodiscard]] std::vector<std::string> calls() const;
    // The log, which is emptied.
    [[nodiscard]] std::vector<std::string> takeCalls();
    // Loaded ids in id order.
    [[nodiscard]] std::vector<std::string> loadedIds() const;
    // "" for an id that is not loaded.
    [[nodiscard]] std::string pathOf(const std::string& id) const;
    [[nodiscard]] std::string groupOf(const std::string& id) const;
    [[nodiscard]] bool isLooping(const std::string& id) const;
    // The last volume set for the id; 1 before any.
    [[nodiscard]] float volumeOf(const std::string& id) const;
    [[nodiscard]] float masterVolume() const;
    // Number of update calls and the sum of their steps.
    [[nodiscard]] int updateCount() const;
    [[nodiscard]] float updateSeconds() const;

private:
    struct Entry {
        std::string path;
        std::string group;
    };
    void record(std::string line);

    mutable std::mutex mLock;
    bool mValid;
    std::vector<std::string> mCalls;
    std::map<std::string, Entry> mLoaded;
    std::map<std::string, bool> mLooping;
    std::map<std::string, float> mVolumes;
    std::set<std::string> mPlaying;
    float mMasterVolume = 1.0f;
    int mUpdateCount = 0;
    float mUpdateSeconds = 0.0f;
};
