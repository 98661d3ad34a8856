#pragma once

// LevelFactory reads "./levels.xml", answers questions about the story chain and builds the
// board of a named level. It is called from the main thread and from the level-loading thread;
// two board constructions may overlap (a replaced load still building), so the one field both
// write, lastCreatedLevel, is locked. The records are read once; afterwards only a level's
// option byte changes (setLevelOption, main thread), and a board is built from a copy of its
// record taken under the same lock.
//
// Names compare exactly (case-sensitive, whole string).

#include "game/board_creators.h"
#include "game/level_record.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GameOwner;

class LevelFactory {
public:
    // Reads the file; when it does not load the list is empty. Boards come from `creators`.
    LevelFactory(GameOwner* owner, const std::string& levelsFile,
                 const BoardCreators& creators = getBoardCreators());
    virtual ~LevelFactory() = default;
    LevelFactory(const LevelFactory&) = delete;
    LevelFactory& operator=(const LevelFactory&) = delete;

    // A new board for the level, or null: an unknown name (logged), a type nobody builds, a
    // board whose construction or loading throws (not logged), or a board that reports its
    // level files missing or damaged (logged, and kept as the level's loadFailure).
    [[nodiscard]] std::unique_ptr<BoardInterface> createLevel(const std::string& name);
    // Why the last build of the level was refused ("<file> is missing or damaged"), or "" when
    // it was not (or was built since).
    [[nodiscard]] std::string loadFailure(const std::string& name) const;
    [[nodiscard]] virtual std::unique_ptr<BoardInterface> createFirstLevel();
    // The board slot and interface file a level type is built with by the factory's own rows,
    // in the order createBoard tests them; none for a type only the class registry (or
    // nothing) builds. No board is built and nothing is read.
    struct SlotRow {
        BoardSlot slot;
        std::string interfaceFile;
    };
    [[nodiscard]] virtual std::optional<SlotRow> slotOf(const std::string& type) const;

    [[nodiscard]] const LevelRecord* findLevel(const std::string& name) const;
    [[nodiscard]] bool hasLevelAfter(const std::string& name) const;
    [[nodiscard]] std::string getLevelAfter(const std::string& name) const;
    [[nodiscard]] bool hasNextPart(const std::string& name) const;
    [[nodiscard]] std::string getNextPart(const std::string& name) const;
    // The level's music, or getDefaultMusic when it names none; "" for an unknown name.
    [[nodiscard]] std::string getLevelMusic(const std::string& name) const;
    [[nodiscard]] virtual std::string getDefaultMusic() const { return mDefaultMusic; }
    // `to` is `from`'s next part or its level after.
    [[nodiscard]] bool isSuccessor(const std::string& from, const std::string& to) const;
    [[nodiscard]] bool isOnStoryChain(const std::string& name) const;
    // Clears `list`, then, when `name` is on the chain, appends the chain's levels before it.
    void collectLevelsBefore(const std::string& name, std::vector<std::string>& list) const;

    // Stores the level-option byte in the level's record (main thread).
    void setLevelOption(const std::string& name, std::uint8_t option);
    [[nodiscard]] const std::vector<LevelRecord>& records() const { return mRecords; }
    [[nodiscard]] std::vector<LevelRecord>& records() { return mRecords; }
    // The level last shown by the application (main thread only).
    std::string currentLevel;
    [[nodiscard]] std::string lastCreatedLevel() const;
    // The level list's file, as given.
    [[nodiscard]] const std::string& levelsFile() const { return mLevelsFile; }

protected:
    // Builds the board of a record: the class registry first, then the built-in types.
    [[nodiscard]] virtual std::unique_ptr<BoardInterface> createBoard(const LevelRecord& record);

    GameOwner* mOwner;
    const BoardCreators& mCreators;
    std::string mDefaultMusic = "sounds/orvelaine_main_theme.ogg";

private:
    std::string mLevelsFile;
    std::vector<LevelRecord> mRecords;
    mutable std::mutex mLastCreatedLock;
    // Guards the option bytes against the copies a loading thread takes.
    std::mutex mOptionLock;
    std::string mLastCreatedLevel;
    // Both threads build boards: the refusals are locked.
    mutable std::mutex mFailureLock;
    std::map<std::string, std::string> mLoadFailures;
};
