#pragma once

// The move puzzle's registration: app/'s wiring calls it once at start-up, in its fixed order.

#include "game/creator_registry.h"

class BoardCreators;

namespace GameMovePuzzle {

// Fills BoardSlot::MovePuzzle ("MovePuzzle" levels) with the move-puzzle board, built by the
// mini-game pattern (hidden_object/minigame_board_creator.h), and gives the class key
// "TrafficJam" the traffic-jam sublocation, which a scene's "SubLocation" of that type makes.
void registerMovePuzzle(BoardCreators& boards, ClassRegistry& classes);

} // namespace GameMovePuzzle
