#pragma once

// The jigsaw's registration: app/'s wiring calls it once at start-up, in its fixed order.

class BoardCreators;

namespace GameJigSaw {

// Fills BoardSlot::JigSaw ("C2JigSaw" levels) with the jigsaw board, built by the mini-game
// pattern (hidden_object/minigame_board_creator.h), and adds the scene's jigsaw layer with its
// working areas and effects to the class registry ("jigsaw", "area_rect", "area_circle",
// "jigsaw_fx_particle", "jigsaw_hint").
void registerJigSaw(BoardCreators& boards);

} // namespace GameJigSaw
