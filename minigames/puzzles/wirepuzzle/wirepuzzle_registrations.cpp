#include "minigames/puzzles/wirepuzzle/wirepuzzle_registrations.h"

#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"

namespace GameWirePuzzle {

void registerWirePuzzle(ClassRegistry& classes) {
    classes.registerCreator("Level5Sirene", gameWirePuzzleCreator());
    classes.registerCreator("wire_puzzle_subloc", plainWirePuzzleCreator());
}

} // namespace GameWirePuzzle
