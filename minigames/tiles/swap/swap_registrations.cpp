/*
 * Hands the board table the creator function for C2SwapBoard; no board is built here.
 */
#include "minigames/tiles/swap/swap_registrations.h"

#include "hidden_object/minigame_board_creator.h"
#include "minigames/tiles/swap/c2_swap_board.h"

namespace swap_puzzle {

void registerSwapPuzzle(BoardCreators& boards) {
    boards.set(BoardSlot::SwapPuzzle, createMinigameBoard<C2SwapBoard>);
}

} // namespace swap_puzzle
