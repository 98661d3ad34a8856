#pragma once

// The scene interface's pointer as the interface widgets and penalties reach it: through the
// scene level of the current board (a hidden-object board is a board that shows one) or of an
// object, and the interface's optional PointerHost side.

class BaseBoard;
class PointerHost;
namespace ispy {
class Level;
}

namespace boards {

// The application's current board when it is a hidden-object board, or null.
[[nodiscard]] BaseBoard* currentSceneBoard();
// The pointer side of the level's scene interface, or null (no level, no interface, or an
// interface that is not the game's).
[[nodiscard]] PointerHost* scenePointerOf(ispy::Level* level);
[[nodiscard]] PointerHost* scenePointerOf(BaseBoard* board);

} // namespace boards
