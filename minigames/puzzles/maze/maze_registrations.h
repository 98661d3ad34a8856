#pragma once

// The maze's registration: app/'s wiring calls it once at start-up, in its fixed order.

class BoardCreators;

namespace GameMaze {

// Fills BoardSlot::Maze ("Maze" levels) with the maze board, built by the mini-game pattern
// (hidden_object/minigame_board_creator.h).
void registerMaze(BoardCreators& boards);

} // namespace GameMaze
