#pragma once

// The find-single puzzle's registration: app/'s wiring calls it once at start-up, in its fixed
// order.

#include "game/creator_registry.h"

class BoardCreators;

namespace GameFindSingle {

// Fills BoardSlot::FindSingle ("FindSingle" levels) with the find-single board, built by the
// mini-game pattern (hidden_object/minigame_board_creator.h), and gives the class key
// "FindSingle" the find-single sublocation, which a scene's "SubLocation" of that type makes.
void registerFindSingle(BoardCreators& boards, ClassRegistry& classes);

} // namespace GameFindSingle
