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
    // Appends the profile's elements; also moves the play time of this activation into
    // timePassed.
    virtual void write(XmlDocument& document);
    // False when the file does not load as XML.
    virtual bool load(const std::string& fileName);
    // Reads every element; missing ones read as 0, false or "". Always true.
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
    std::uint32_t activeSinceTicks = 0; // tick count (ms) when the profile became active
    int timePassed = 0;                 // seconds
    float hintProgress = 0.0f;
};
