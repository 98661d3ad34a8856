#pragma once

// GameBoardOperations: what the boards answer the application through the wiring table. The
// operations that need the in-game interface keep the table's plain answers until the
// interface exists; the start-up settings are applied here.

#include "game/app_wiring.h"

class GameBoardOperations : public BoardOperations {
public:
    // The show-object hint's blink settings from the "ShowObjectAnimHint" element of
    // "./globals.xml" (read again here: the reader takes the document, not the record), and the
    // cell phone's caller-picture fade time of "./cfg.xml".
    void applySettings(const GlobalsConfig& globals, const GameConfig& config) override;
};
