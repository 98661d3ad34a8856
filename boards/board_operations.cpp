#include "boards/board_operations.h"

#include "boards/hint_effects.h"
#include "game/xml_document.h"

void GameBoardOperations::applySettings(const GlobalsConfig&, const GameConfig&) {
    loadHintBlinkSettings("ShowObjectAnimHint", XmlDocument("./globals.xml"));
}
