#include "minigames/puzzles/movepuzzle/movepuzzle_registrations.h"

#include "boards/board_app.h"
#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "minigames/puzzles/movepuzzle/traffic_jam_sublocation.h"

#include <memory>

namespace GameMovePuzzle {

void registerMovePuzzle(BoardCreators& boards, ClassRegistry& classes) {
    boards.set(BoardSlot::MovePuzzle, createMinigameBoard<MovePuzzle>);
    // A level's "SubLocation" of type "TrafficJam" is the puzzle as a room of its scene.
    classes.registerCreator("TrafficJam", trafficJamSubLocationCreator());
}

} // namespace GameMovePuzzle
