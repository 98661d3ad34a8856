#pragma once

// Working stand-ins for the board's seams (board_seams.h) whose real classes are not built yet,
// so that a level runs its whole course. app/ registers
// them with registerBoardStandIns; a feature library that brings the real class registers its
// creator in the same slot instead.

#include "boards/board_seam_creators.h"
#include "boards/board_seams.h"
#include "boards/common_menu_widget.h"

#include <string>
#include <vector>

// Fills the slots of the table that have a stand-in (all but the dialog and tutorial players,
// which the story library brings, and the game menu, the confirmation box, the shop and the
// rectangle editor, which the menus library fills).
void registerBoardStandIns(BoardSeamCreators& creators);

// The general hint: no graphic and no particles.
class StandInGeneralHint : public GeneralHintInterface {
public:
    void update(float seconds) override {}
    [[nodiscard]] float graphicAlpha() const override { return 0.0f; }
    void drawGraphic(Kit::Graphics* g) override {}
    void drawParticles(Kit::Graphics* g) override {}
};
