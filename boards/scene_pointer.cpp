/*
 * Looks up the current scene's board and pointer, giving null at the first missing link, so
 * callers need a single check.
 */
#include "boards/scene_pointer.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "scene/game_interface_hooks.h"
#include "scene/level.h"
#include "scene/scene_interface.h"

namespace boards {

BaseBoard* currentSceneBoard() {
    BaseApp* app = gameApp();
    auto* board = app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
    // A board without a level does not count as a scene board.
    return board != nullptr && board->getLevel() != nullptr ? board : nullptr;
}

PointerHost* scenePointerOf(ispy::Level* level) {
    return level != nullptr ? dynamic_cast<PointerHost*>(level->getSceneInterface()) : nullptr;
}

PointerHost* scenePointerOf(BaseBoard* board) {
    return board != nullptr ? scenePointerOf(board->getLevel()) : nullptr;
}

} // namespace boards
