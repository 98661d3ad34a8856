#include "minigames/puzzles/jigsaw/jigsaw_registrations.h"

#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"

namespace GameJigSaw {

void registerJigSaw(BoardCreators& boards) {
    boards.set(BoardSlot::JigSaw, createMinigameBoard<JigSawIspy>);
    jigsaw::registerJigSawLayer();
}

} // namespace GameJigSaw
