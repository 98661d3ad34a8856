#pragma once

// The creator slots through which the level factory builds the boards of the feature
// libraries (menus, hidden-object scenes, mini-games, movies, the pet). game/ includes nothing
// above it: each library that owns a board fills its slot through app/'s wiring before the
// application object is built. An empty slot gives no board, as a board that fails to build.

#include "game/board_interface.h"
#include "game/level_record.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// One slot per board the factory knows, in the order it tests the level type.
enum class BoardSlot : std::size_t {
    MainMenu,     // type starts with "MainMenu"
    ISpy,         // type contains "C2ISpy"
    SokobanRooms, // type contains "SokobanRooms"
    JigSaw,       // "C2JigSaw": the widget is the jigsaw's board part
    Maze,         // "Maze"
    WordSeek,     // "TBWordSeek"
    SwapPuzzle,   // "C2SwapPuzzle"
    PhotoRobot,   // "C2PhotoRobot"
    Match3Juicer, // "Match3" in the game's factory
    MovePuzzle,   // "MovePuzzle"
    FindSingle,   // "FindSingle"
    Movie,        // "Movie"
    FinalMovie,   // "FinalMovie"
    TamaFeeding,  // type contains "TbTama", with the pet feature on
    PreExit,      // type contains "PreExitScreen"
    ISpyNewTest,  // "ISpy_New_Test" in the base factory
    Match3,       // "Match3" in the base factory
    Match3Many,   // "Match3Many" in the base factory
    Count
};

// What a slot is given: the level's record and the interface file its row names ("" where
// the board takes none). The slot builds the board with the record's fields and runs its
// level loading; it may throw, which the factory turns into no board.
struct BoardRequest {
    const LevelRecord& record;
    std::string interfaceFile;
};

using BoardCreator = std::function<std::unique_ptr<BoardInterface>(const BoardRequest& request)>;

class BoardCreators {
public:
    void set(BoardSlot slot, BoardCreator creator) {
        mSlots[static_cast<std::size_t>(slot)] = std::move(creator);
    }
    [[nodiscard]] const BoardCreator& get(BoardSlot slot) const {
        return mSlots[static_cast<std::size_t>(slot)];
    }
    [[nodiscard]] bool isFilled(BoardSlot slot) const { return static_cast<bool>(get(slot)); }
    // The slot's board, or null when the slot is empty.
    [[nodiscard]] std::unique_ptr<BoardInterface> create(BoardSlot slot, const LevelRecord& record,
                                                         std::string interfaceFile = {}) const;

private:
    std::array<BoardCreator, static_cast<std::size_t>(BoardSlot::Count)> mSlots;
};

// The process-wide slots that app/'s wiring fills at start-up; the application's factory
// uses them.
[[nodiscard]] BoardCreators& getBoardCreators();
