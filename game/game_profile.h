#pragma once

// One player's profile and its XML file: name, settings, progress through the story chain,
// score, hint stock, journal state and play time.

#include <cstdint>
#include <map>
#include <string>

class XmlDocument;

class GameProfile {
public:
    GameProfile() = default;
    virtual ~GameProfile() = default;
    GameProfile(const GameProfile&) = delete;
    GameProfile& operator=(const GameProfile&) = delete;

    // Writes the profile to the file (through a temporary file, so a failure leaves the old
    // file as it was). Skipped in developer mode unless saving there was asked for, which
    // counts as success. False when the write failed; the failure is logged.
    virtual bool save(const std::string& fileName);
    // Appends the profile's elements; also moves the whole seconds played since the last count
    // into timePassed (only while the profile is being played).
    virtual void write(XmlDocument& document);
    // False when the file does not load as XML.
    virtual bool load(const std::string& fileName);
    // Reads every element; missing ones read as 0, false or "". Always true. A profile read
    // from its file is not being played until it is activated.
    virtual bool read(const XmlDocument& document);
    // Marks the story-chain levels before `levelName` completed and everything else not;
    // false when the level is on the chain, true (and only the clearing) when it is not.
    virtual bool rebuildLevelState(const std::string& levelName);

    // Looks the level up with the map's insert-or-find access, as the stored files expect:
    // asking about a level adds it, not completed. Both take a lock: a level loader building the
    // main menu asks while another loader (a preload that a level change left running) asks too.
    [[nodiscard]] bool isLevelCompleted(const std::string& name);
    void setLevelCompleted(const std::string& name, bool completed);
    [[nodiscard]] bool isHelpSeen(const std::string& id) const;
    void setHelpSeen(const std::string& id, bool seen) { helpSeen[id] = seen; }

    std::map<std::string, bool> levelCompleted;
    std::map<std::string, bool> helpSeen;
    int score = 0;
    std::string playerName;
    int lastPageIndex = 0;
    int hintObject = 1;
    int hintRegion = 3;
    int hintWand = 2;
    int hintDiamonds = 0;
    int lastSeenDivM = 0;
    bool relaxed = false;
    bool disableEyeCandies = false;
    bool disableTips = false;
    float journalValue = 0.0f;
    float journalShowValue = -1.0f;
    int journalPage = 0;
    // Play time. Only the profile being played counts time: the list starts the count when it
    // activates a profile and stops it when another one takes over, so a player who did not
    // play gains nothing, however often every profile is saved. The counts take the tick
    // count (ms); differences are unsigned, so the counter's wrap is harmless.
    // Starts the count; nothing changes for a profile already being played.
    void startPlaying(std::uint32_t nowTicks);
    // Moves the time played so far into timePassed and stops counting.
    void stopPlaying(std::uint32_t nowTicks);
    // Moves the whole seconds played since the last count into timePassed; the part of a
    // second left over stays counted from activeSinceTicks.
    void countPlayTime(std::uint32_t nowTicks);
    [[nodiscard]] bool isPlaying() const { return mPlaying; }
    // timePassed with the seconds of the current play added.
    [[nodiscard]] int playedSeconds(std::uint32_t nowTicks) const;

    std::uint32_t activeSinceTicks = 0; // tick count (ms) from which the current play is counted
    int timePassed = 0;                 // seconds
    float hintProgress = 0.0f;

    // Whose the saved level states under the player's name are: a random key made with the
    // profile and kept in its file ("LevelStates" owner). A state names the key it was kept for
    // and is refused for any other, so it never reaches another profile (a later player of the
    // same name, after this one was deleted, set aside as damaged or renamed). A profile file
    // without a key (written before keys were kept) gets a new one.
    std::string stateKey = newStateKey();
    // Whether the key is in the profile's file (read from it, or the profile saved since it was
    // made): a state kept for a key the file lacks would be refused at the next start.
    bool stateKeyStored = false;
    // 16 hexadecimal digits from the system's random source.
    [[nodiscard]] static std::string newStateKey();

private:
    bool mPlaying = false;
};
