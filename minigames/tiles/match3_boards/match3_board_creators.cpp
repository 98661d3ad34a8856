/*
 * Builds a match-3 board on the application from boards::gameApp() and hands it to the caller, who
 * then owns it. The record is set only after construction, so no board constructor can rely on the
 * level description.
 */
#include "minigames/tiles/match3_boards/match3_board_creators.h"

#include "boards/board_app.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"

namespace GameMatch3 {

std::unique_ptr<BoardInterface> createMatch3Board(const BoardRequest& request) {
    auto board =
        std::make_unique<Match3Board>(boards::gameApp(), request.record.xml_cfg_path, request.interfaceFile);
    board->setLevelDescription(request.record);
    return board;
}

std::unique_ptr<BoardInterface> createMatch3ManyBoard(const BoardRequest& request) {
    auto board = std::make_unique<Match3ManyBoard>(boards::gameApp(), request.record.xml_cfg_path,
                                                   request.interfaceFile);
    board->setLevelDescription(request.record);
    return board;
}

} // namespace GameMatch3
