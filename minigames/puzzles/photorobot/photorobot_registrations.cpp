/*
 * Hands the board table a factory made for C2PhotoRobotBoard; no board is built at this point.
 */
#include "minigames/puzzles/photorobot/photorobot_registrations.h"

#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"

namespace GamePhotoRobot {

void registerPhotoRobot(BoardCreators& boards) {
    boards.set(BoardSlot::PhotoRobot, createMinigameBoard<C2PhotoRobotBoard>);
}

} // namespace GamePhotoRobot
