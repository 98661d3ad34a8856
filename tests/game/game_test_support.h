/*
 * Lets tests run game code without a real application. Calls made through GameOwner land in public
 * fields that a test reads afterwards, while its answers come from fields the test sets
 * beforehand. The factory and profiles pointers are borrowed, so the test must keep those objects
 * alive as long as they can be asked for. Boards come from makeTestCreators, whose creators turn a
 * BoardRequest into a TestBoard.
 */
#pragma once

// Recorders for the game foundation's tests: an owner that records what the application is
// asked to do, and a board that records how it was built.

#include "game/board_creators.h"
#include "game/game_owner.h"
#include "game/level_factory.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class RecordingOwner : public GameOwner {
public:
    void logToFile(const std::string& text) override {
        std::lock_guard<std::mutex> guard(mLock);
        mLog.push_back(text);
    }
    LevelFactory* getLevelFactory() override { return factory; }
    void loadLateData() override { ++lateDataLoads; }
    void switchScreenMode(bool windowed) override { screenModeRequests.push_back(windowed); }
    void setCheatBits(std::uint32_t bits, bool on) override {
        // Changes just the given bits: with the word at 5, switching 4 off leaves 1, and switching
        // 2 on gives 7.
        cheatWord = on ? (cheatWord | bits) : (cheatWord & ~bits);
    }
    bool isDeveloperMode() const override { return developerMode; }
    bool saveInDeveloperMode() const override { return saveInDeveloper; }
    bool isPetFeatureOn() const override { return petFeature; }
    std::string resolveText(const std::string& id) override { return id == "DEFAULT_PLAYER" ? "Player" : id; }
    GameProfiles* getProfiles() override { return profiles; }
    void saveFailed(const std::string& file) override { failedSaves.push_back(file); }

    // Returns a copy made under the lock, so a caller can walk it while another thread still logs.
    [[nodiscard]] std::vector<std::string> log() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mLog;
    }
    [[nodiscard]] int countLog(const std::string& line) const {
        int n = 0;
        // Goes through log() without locking here, because std::mutex is not recursive and a
        // second lock on the same thread would hang.
        for (const std::string& entry : log())
            n += entry == line ? 1 : 0;
        return n;
    }

    LevelFactory* factory = nullptr;
    GameProfiles* profiles = nullptr;
    // Atomic, so it may be raised from another thread; the plain fields around it have no such
    // guard.
    std::atomic<int> lateDataLoads{0};
    std::vector<bool> screenModeRequests;
    std::vector<std::string> failedSaves;
    std::uint32_t cheatWord = 0;
    bool developerMode = false;
    bool saveInDeveloper = false;
    bool petFeature = false;

private:
    mutable std::mutex mLock;
    std::vector<std::string> mLog;
};

class TestBoard : public WidgetBoard {
public:
    TestBoard() = default;
    TestBoard(std::string slot, const BoardRequest& request)
        : slotName(std::move(slot)), levelName(request.record.name), interfaceFile(request.interfaceFile) {}
    void setLevelDescription(const LevelRecord& record) override { describedAs = record.name; }
    std::string levelLoadFailure() const override { return loadFailure; }

    std::string loadFailure;
    std::string slotName;
    std::string levelName;
    std::string interfaceFile;
    // Stays empty until setLevelDescription runs, unlike levelName, which is filled at
    // construction.
    std::string describedAs;
};

// Every slot filled with a creator that makes a TestBoard named after the slot.
inline BoardCreators makeTestCreators() {
    static const char* const kNames[] = {
        "MainMenu",   "ISpy",        "SokobanRooms", "JigSaw",      "Maze",       "WordSeek",
        "SwapPuzzle", "PhotoRobot",  "Match3Juicer", "MovePuzzle",  "FindSingle", "Movie",
        "FinalMovie", "TamaFeeding", "PreExit",      "ISpyNewTest", "Match3",     "Match3Many"};
    // Checks the number of names, not their order: the index is cast to the slot, so "ISpy" at 1
    // serves slot value 1.
    static_assert(std::size(kNames) == static_cast<std::size_t>(BoardSlot::Count));
    BoardCreators creators;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        std::string name = kNames[i];
        // Captures the name by value, since the loop's string is gone when the creator runs.
        creators.set(static_cast<BoardSlot>(i), [name](const BoardRequest& request) {
            return std::make_unique<TestBoard>(name, request);
        });
    }
    return creators;
}
