#include "boards/board_operations.h"

#include "boards/cell_phone.h"
#include "boards/hint_effects.h"
#include "game/game_config.h"
#include "game/xml_document.h"

void GameBoardOperations::applySettings(const GlobalsConfig&, const GameConfig& config) {
    loadHintBlinkSettings("ShowObjectAnimHint", XmlDocument("./globals.xml"));
    CellPhone::setCallerImageFadeTime(config.callerImgFadeDuration);
}
