#pragma once

// The level factory's pattern for a mini-game board, written once for every mini-game slot:
// the board built on the game's application with the record's story file as its dialog and
// tutorial document, the record given to it, then its level loaded from the record's level
// file with the slot's interface file under the kind "minigame".

#include "boards/board_app.h"
#include "game/board_creators.h"
#include "game/level_record.h"

#include <memory>

template <class Board>
[[nodiscard]] std::unique_ptr<BoardInterface> createMinigameBoard(const BoardRequest& request) {
    auto board =
        std::make_unique<Board>(boards::gameApp(), request.record.story_path, request.record.story_path);
    board->setLevelDescription(request.record);
    board->loadLevel(request.record.xml_cfg_path, request.interfaceFile, "minigame");
    return board;
}
