#pragma once

// GameBoardOperations: what the boards answer the application through the wiring table: the
// in-game interface of a board (its level entry and its extra page) and the start-up settings.
// The interface shows no inner board, so innerBoard keeps the table's answer (none).

#include "game/app_wiring.h"

class GameBoardOperations : public BoardOperations {
public:
    // The show-object hint's blink settings from the "ShowObjectAnimHint" element of
    // "./globals.xml" (read again here: the reader takes the document, not the record), and the
    // cell phone's caller-picture fade time and pickup-reminder period of "./cfg.xml".
    void applySettings(const GlobalsConfig& globals, const GameConfig& config) override;
    // A board that carries an in-game interface.
    [[nodiscard]] bool hasInGameInterface(Kit::Widget* widget) override;
    // The interface starts the pet level and the phone's pet view (startPetLevel).
    void enterLevel(Kit::Widget* widget, const std::string& levelName) override;
    // BaseBoard::reportStatisticsNow.
    void reportStatistics(Kit::Widget* widget) override;
    // The interface's extra page leaves the widget manager and is deleted later.
    void dropInterfaceExtraChild(Kit::Widget* widget) override;
};
