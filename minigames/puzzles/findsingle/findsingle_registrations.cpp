/*
 * Makes the puzzle reachable in two ways, as a level board through its board slot and as a
 * sublocation through its class key; both registries are filled in one call.
 */
#include "minigames/puzzles/findsingle/findsingle_registrations.h"

#include "boards/board_app.h"
#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "minigames/puzzles/findsingle/find_single_sublocation.h"

namespace GameFindSingle {

void registerFindSingle(BoardCreators& boards, ClassRegistry& classes) {
    boards.set(BoardSlot::FindSingle, createMinigameBoard<FindSinglePuzzle>);
    classes.registerCreator("FindSingle", findSingleSublocationCreator());
}

} // namespace GameFindSingle
