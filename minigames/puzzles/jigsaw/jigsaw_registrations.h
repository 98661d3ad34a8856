#pragma once

// The jigsaw's registration: app/'s wiring calls it once at start-up, in its fixed order.

class BoardCreators;

namespace GameJigSaw {

// Fills BoardSlot::JigSaw ("C2JigSaw" levels) with the jigsaw board, built by the mini-game
// pattern (hidden_object/minigame_board_creator.h).
void registerJigSaw(BoardCreators& boards);

} // namespace GameJigSaw
