#pragma once

// The list of player profiles and the active one. Profiles live in "<data folder>/profiles/"
// as "<position>.profile", position 0 being the most recently selected or added profile.
// Between two saves of the whole list the positions move (select, add, delete) while the
// files stay: each profile remembers its own file, so saving one player never writes over
// another's.
//
// Saving the whole list never leaves the folder without a complete copy of every profile:
// the new files are written beside the old ones as "<n>.profile.new", a commit mark is
// written, the new files replace the old ones one by one, stale numbers are removed, and the
// mark goes. A run that stops before the mark leaves the old files (the ".new" ones are
// dropped at the next load); a run that stops after it is completed at the next load. Files
// that do not load are kept aside as "<name>.bad", never deleted.

#include "game/game_profile.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class GameOwner;

class GameProfiles {
public:
    static constexpr int kMaxProfiles = 8;
    // Load problems, a bit set: any bit set turns saveActive off for the run.
    static constexpr int kProblemNameless = 1;
    static constexpr int kProblemDuplicate = 2;
    static constexpr int kProblemNotLoaded = 4;
    static constexpr int kProblemBeforeGood = 8;
    // The cheat-word bit that the tester's profile sets.
    static constexpr std::uint32_t kTesterCheatBit = 0x2;

    GameProfiles() = default;
    // Saves every profile.
    virtual ~GameProfiles();
    GameProfiles(const GameProfiles&) = delete;
    GameProfiles& operator=(const GameProfiles&) = delete;

    [[nodiscard]] virtual std::unique_ptr<GameProfile> newProfile();
    // Prepares the folder, loads every profile, adds a nameless one on first start (and asks
    // the owner for full screen), activates the front one. True when that is the tester's.
    virtual bool init(GameOwner* owner);
    virtual void loadAll();
    // Nothing in developer mode; otherwise writes every profile under its position.
    virtual bool saveAll();
    // Nothing after any load problem; otherwise writes the active profile into the file it was
    // loaded from or last saved to (a profile that has none takes the first number no other
    // profile holds). Its position is not used: after a select, add or delete, that position's
    // file may hold another player, and saving the whole list instead would write nothing in
    // developer mode with "-save".
    virtual bool saveActive();
    // Removes the profiles named with the default player text, then saves the list.
    virtual void fixDefaultName();

    void selectByIndex(int position);
    void selectByName(const std::string& name);
    [[nodiscard]] int indexOf(const std::string& name) const;
    void setActive(GameProfile* profile);
    // Puts a new profile with that name at the front, without activating it.
    GameProfile* addProfile(const std::string& name);
    void deleteProfile(int position);

    [[nodiscard]] std::string getFolder() const { return mFolder; }
    [[nodiscard]] GameProfile* getActive() const { return mActive; }
    [[nodiscard]] int getLoadProblems() const { return mLoadProblems; }
    [[nodiscard]] int count() const { return static_cast<int>(mProfiles.size()); }
    [[nodiscard]] GameProfile* at(int position) const;
    // The file of a position: folder + "<position>.profile".
    [[nodiscard]] std::string fileName(int position) const;
    // The file saveActive writes the profile into (see there).
    [[nodiscard]] std::string fileOf(const GameProfile* profile) const;

    // The player name whose activation sets the tester's cheat bit: the settings value
    // "TesterName", "qmwplanor47" when it is not set.
    [[nodiscard]] static std::string testerName();

protected:
    // Sets the folder without touching the disk (init chooses it).
    void setFolder(std::string folder) { mFolder = std::move(folder); }

private:
    void activate(GameProfile* profile);
    // Activates the front profile; an empty list first gets a fresh nameless one.
    void activateFront();
    void recoverInterruptedSave();
    [[nodiscard]] std::string commitMarkName() const;
    // Removes the saved level states under the name, unless a listed profile holds the name.
    void removeStatesOf(const std::string& name);
    // Takes the profile at `it` out of the list, with the file it held and its saved level
    // states.
    std::deque<std::unique_ptr<GameProfile>>::iterator
    erase(std::deque<std::unique_ptr<GameProfile>>::iterator it);

    std::deque<std::unique_ptr<GameProfile>> mProfiles;
    std::string mFolder;
    int mLoadProblems = 0;
    GameProfile* mActive = nullptr;
    GameOwner* mOwner = nullptr;
    bool mTester = false;
    // The file each profile was loaded from or last saved to; a profile added since has none.
    std::map<const GameProfile*, std::string> mFiles;
};

// The active profile of the owner's list; null without an owner, a list or an active profile.
[[nodiscard]] GameProfile* activeProfileOf(GameOwner* owner);
