#include "minigames/tiles/juicer/juicer_board_creator.h"

#include "boards/board_app.h"
#include "minigames/tiles/juicer/juicer_board.h"

namespace GameMatch3Juicer {

std::unique_ptr<BoardInterface> createJuicerBoard(const BoardRequest& request) {
    auto board = std::make_unique<Match3>(boards::gameApp(), request.record.story_path, request.record.story_path);
    board->setLevelDescription(request.record);
    board->loadLevel(request.record.xml_cfg_path, request.interfaceFile, "minigame");
    return board;
}

} // namespace GameMatch3Juicer
