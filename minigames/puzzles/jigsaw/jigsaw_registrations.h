#pragma once

// The jigsaw's registration: app/'s wiring calls it once at start-up, in its fixed order.

#include "game/creator_registry.h"

class BoardCreators;

namespace GameJigSaw {

// Fills BoardSlot::JigSaw ("C2JigSaw" levels) with the jigsaw board, built by the mini-game
// pattern (hidden_object/minigame_board_creator.h), gives the class key "C2JigSaw" the jigsaw
// sublocation, which a scene's "SubLocation" of that type makes, and adds the scene's jigsaw
// layer with its working areas and effects to the class registry ("jigsaw", "area_rect",
// "area_circle", "jigsaw_fx_particle", "jigsaw_hint").
void registerJigSaw(BoardCreators& boards, ClassRegistry& classes);

} // namespace GameJigSaw
