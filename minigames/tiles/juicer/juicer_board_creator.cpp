/*
 * Builds the juicer board for a request by handing it to the shared mini-game creation template.
 */
#include "minigames/tiles/juicer/juicer_board_creator.h"

#include "hidden_object/minigame_board_creator.h"
#include "minigames/tiles/juicer/juicer_board.h"

namespace GameMatch3Juicer {

std::unique_ptr<BoardInterface> createJuicerBoard(const BoardRequest& request) {
    return createMinigameBoard<Match3>(request);
}

} // namespace GameMatch3Juicer
