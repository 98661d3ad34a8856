/*
 * Puts a creator for MazeBoard, made from the shared createMinigameBoard template, into the maze
 * slot of the board table.
 */
#include "minigames/puzzles/maze/maze_registrations.h"

#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/maze/maze_board.h"

namespace GameMaze {

void registerMaze(BoardCreators& boards) {
    boards.set(BoardSlot::Maze, createMinigameBoard<MazeBoard>);
}

} // namespace GameMaze
