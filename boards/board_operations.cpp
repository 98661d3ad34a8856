/*
 * Answers the application's calls about boards by casting the plain widget it hands over and
 * forwarding to the board or its in-game interface. Start-up settings are passed on without any
 * board.
 */
#include "boards/board_operations.h"

#include "boards/base_board.h"
#include "boards/cell_phone.h"
#include "boards/hint_effects.h"
#include "game/game_config.h"
#include "game/xml_document.h"

void GameBoardOperations::applySettings(const GlobalsConfig&, const GameConfig& config) {
    loadHintBlinkSettings("ShowObjectAnimHint", XmlDocument("./globals.xml"));
    CellPhone::setCallerImageFadeTime(config.callerImgFadeDuration);
    CellPhone::setPickupMessagePeriod(config.pickupMsgPeriod);
}

namespace {
// Null for a null widget, for one that is no BaseBoard and for a board without an interface, so
// callers test a single result.
InGameInterface* interfaceOf(Kit::Widget* widget) {
    auto* board = dynamic_cast<BaseBoard*>(widget);
    return board != nullptr ? board->inGameInterface() : nullptr;
}
} // namespace

bool GameBoardOperations::hasInGameInterface(Kit::Widget* widget) {
    return interfaceOf(widget) != nullptr;
}

void GameBoardOperations::enterLevel(Kit::Widget* widget, const std::string& levelName) {
    if (InGameInterface* in = interfaceOf(widget)) in->enterLevel(levelName);
}

void GameBoardOperations::reportStatistics(Kit::Widget* widget) {
    // Needs the board alone, so a board without an in-game interface still reports.
    if (auto* board = dynamic_cast<BaseBoard*>(widget)) board->reportStatisticsNow();
}

void GameBoardOperations::dropInterfaceExtraChild(Kit::Widget* widget) {
    if (InGameInterface* in = interfaceOf(widget)) in->dropExtraPage();
}
