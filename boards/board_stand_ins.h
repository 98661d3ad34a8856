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
// which the story library brings, and the game menu, the confirmation box and the shop, which
// the menus library fills).
void registerBoardStandIns(BoardSeamCreators& creators);

// The rectangle editor: removes itself at the first key or click.
class StandInRectEditor : public Kit::Widget {
public:
    StandInRectEditor();

    void KeyDown(int key) override;
    using Kit::Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

private:
    void close();
    bool mClosed = false;
};

// The general hint: no graphic and no particles.
class StandInGeneralHint : public GeneralHintInterface {
public:
    void update(float seconds) override {}
    [[nodiscard]] float graphicAlpha() const override { return 0.0f; }
    void drawGraphic(Kit::Graphics* g) override {}
    void drawParticles(Kit::Graphics* g) override {}
};
