#include "minigames/puzzles/jigsaw/jigsaw_registrations.h"

#include "game/board_creators.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"

namespace GameJigSaw {

void registerJigSaw(BoardCreators& boards, ClassRegistry& classes) {
    boards.set(BoardSlot::JigSaw, createMinigameBoard<JigSawIspy>);
    // A level's "SubLocation" of type "C2JigSaw" is a whole jigsaw board opened over its scene.
    classes.registerCreator("C2JigSaw", jigSawSublocationCreator());
    jigsaw::registerJigSawLayer();
}

} // namespace GameJigSaw
