#include "minigames/puzzles/movepuzzle/movepuzzle_registrations.h"

#include "boards/board_app.h"
#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"

#include <memory>

namespace GameMovePuzzle {

void registerMovePuzzle(BoardCreators& boards, ClassRegistry& classes) {
    boards.set(BoardSlot::MovePuzzle, createMinigameBoard<MovePuzzle>);
    classes.registerCreator("TrafficJam", [] {
        return std::unique_ptr<im::FactoryObject>(std::make_unique<MovePuzzle>(boards::gameApp(), "", ""));
    });
}

} // namespace GameMovePuzzle
