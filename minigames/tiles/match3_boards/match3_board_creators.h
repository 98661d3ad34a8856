#pragma once

// The level factory's creators of the match-3 boards, which app/'s wiring puts into the slots
// BoardSlot::Match3 (the key-piece board) and BoardSlot::Match3Many (the board with end places).
// Each builds its board on the game's application with the record's "xml_cfg_path" and the
// slot's interface file, and gives it the record.

#include "game/board_creators.h"

#include <memory>

namespace GameMatch3 {

[[nodiscard]] std::unique_ptr<BoardInterface> createMatch3Board(const BoardRequest& request);
[[nodiscard]] std::unique_ptr<BoardInterface> createMatch3ManyBoard(const BoardRequest& request);

} // namespace GameMatch3
