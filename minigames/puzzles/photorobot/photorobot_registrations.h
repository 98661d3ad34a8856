#pragma once

// The photo robot's registration: app/'s wiring calls it once at start-up, in its fixed order.

class BoardCreators;

namespace GamePhotoRobot {

// Fills BoardSlot::PhotoRobot ("C2PhotoRobot" levels) with the photo-robot board, built by the
// mini-game pattern (hidden_object/minigame_board_creator.h).
void registerPhotoRobot(BoardCreators& boards);

} // namespace GamePhotoRobot
