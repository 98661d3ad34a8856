#pragma once

// Ambient sounds: background sounds (wind, birds, water) described per scene in a
// private-profile (.ini) file. Each section names one sound (sounds folder + section + ".ogg",
// id sounds folder + section, group "amb") and gives random ranges for its keys "volume",
// "delay", "pause", "loop", "pan" and "fade". A set plays its sounds at random times while it
// is active; a holder per board keeps sets by name and activates one at a time.
//
// A range list is "a/b,c": the pair (a, b) or the single value (c, c); a random value picks a
// pair with the runtime-style 15-bit generator, then min + (rand() mod 10000) × (max − min) ×
// 0.0001.
//
// Sets are loaded and first activated on the level-loading thread before the board is shown,
// then updated and switched on the main thread only: neither class takes a lock of its own;
// every sound call goes through the sound-effect system, whose lock covers it.

#include "base/data_number.h"
#include "scene/ambient_holder_service.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AbstractSoundSystem;

namespace Ambients {

using RangeList = std::vector<std::pair<float, float>>;

// Parses "0.3/0.6,0.9" into {(0.3, 0.6), (0.9, 0.9)}; text that is no number reads as 0.
// Numbers are held inside the data range (base/data_number.h); `where` names the value in
// the log line of a clamped one.
[[nodiscard]] RangeList parseRangeList(const std::string& text,
                                       const Kit::DataSource& where = {"ambient value", {}});
// A random value of the list (0 for an empty one).
[[nodiscard]] float randomValue(const RangeList& list);

// One section of an ambient file.
struct AmbientSound {
    std::string id;
    RangeList volume, delay, pause, loop, pan, fade;
    float timer = 0.0f;     // seconds since the last play (non-looping) or since the start
    float nextDelay = 0.0f; // wait before the next play of a non-looping sound
    bool started = false;   // a looping sound has been started

    // Loops when the loop list is not empty and its first pair's min is not 0.
    [[nodiscard]] bool isLooping() const { return !loop.empty() && loop.front().first != 0.0f; }
};

class AmbientSounds {
public:
    explicit AmbientSounds(AbstractSoundSystem* system);
    virtual ~AmbientSounds();
    AmbientSounds(const AmbientSounds&) = delete;
    AmbientSounds& operator=(const AmbientSounds&) = delete;

    // Reads the ini file: 0 loaded; 1 no sections (also a missing file); 2 the section list
    // does not fit the 1024-byte buffer. Every section's sound is loaded into the system.
    int load(const std::string& iniPath, const std::string& soundsFolder);
    // Nothing while paused; otherwise starts looping sounds once (with their fade-in) and
    // replays the others when their delay has passed.
    void update(float seconds);
    // The first pause stops every sound and resets its timer; pauses nest.
    void pause();
    // One pause less (never below 0).
    void resume();

    [[nodiscard]] int getPauseCount() const { return mPauseCount; }
    [[nodiscard]] const std::vector<std::unique_ptr<AmbientSound>>& getSounds() const { return mSounds; }

private:
    std::vector<std::unique_ptr<AmbientSound>> mSounds;
    AbstractSoundSystem* mSystem;
    int mPauseCount = 0;
};

class AmbientsHolder : public ispy::AmbientHolderService {
public:
    AmbientsHolder();
    ~AmbientsHolder() override;
    AmbientsHolder(const AmbientsHolder&) = delete;
    AmbientsHolder& operator=(const AmbientsHolder&) = delete;

    // The system the sets play through, the prefix of the ini names and the prefix of the sound
    // paths and ids.
    void setup(AbstractSoundSystem* system, const std::string& settingsFolder,
               const std::string& soundsFolder);
    // 0 loaded (paused until activated); 1 empty name; 2 a set of that name is held already;
    // 3 the file gave no set (nothing kept).
    int loadAmbient(const std::string& name) override;
    // When enabled: the named set resumes once, every other playing set pauses.
    void activate(const std::string& name);
    [[nodiscard]] bool contains(const std::string& name) const;
    [[nodiscard]] bool hasAmbient(const std::string& name) const override { return contains(name); }
    // When enabled: every set's update, in name order.
    void update(float seconds);

    void setEnabled(bool enabled) { mEnabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return mEnabled; }
    // The set of that name, or null.
    [[nodiscard]] AmbientSounds* find(const std::string& name) const;

private:
    AbstractSoundSystem* mSystem = nullptr;
    std::map<std::string, std::unique_ptr<AmbientSounds>> mSets;
    std::string mSettingsFolder;
    std::string mSoundsFolder;
    bool mEnabled = true;
};

// The application's two ambient folders (the "environmentals" and "ambients" attributes of
// "./globals.xml" `Ambients`): stored at start-up, read by every board that makes a holder.
void setAmbientFolders(const std::string& settingsFolder, const std::string& soundsFolder);
// A holder set up with the system and the stored folders.
[[nodiscard]] std::unique_ptr<AmbientsHolder> createAmbientsHolder(AbstractSoundSystem* system);

} // namespace Ambients
