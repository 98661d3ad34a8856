#pragma once

// The swap puzzle's registration: app/'s wiring calls it once at start-up, in its fixed order.

class BoardCreators;

namespace swap_puzzle {

// Fills BoardSlot::SwapPuzzle ("C2SwapPuzzle" levels) with the swap board, built by the
// mini-game pattern (hidden_object/minigame_board_creator.h).
void registerSwapPuzzle(BoardCreators& boards);

} // namespace swap_puzzle
