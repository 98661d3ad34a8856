#pragma once

// The level factory's creator of the juicer, which app/'s wiring puts into BoardSlot::Match3Juicer
// (the game's "Match3" levels): the mini-game pattern, the board built on the game's application
// with the record's "story_path" as dialog and tutorial file, then loaded from the record's
// "xml_cfg_path" with the slot's interface file and the kind "minigame".

#include "game/board_creators.h"

#include <memory>

namespace GameMatch3Juicer {

[[nodiscard]] std::unique_ptr<BoardInterface> createJuicerBoard(const BoardRequest& request);

} // namespace GameMatch3Juicer
