#pragma once

// Working stand-ins for the board's seams (board_seams.h) whose real classes are not built yet,
// so that a level runs its whole course: the shop hands the board's values back. app/ registers
// them with registerBoardStandIns; a feature library that brings the real class registers its
// creator in the same slot instead.

#include "boards/board_seam_creators.h"
#include "boards/board_seams.h"
#include "boards/common_menu_widget.h"

#include <string>
#include <vector>

// Fills the slots of the table that have a stand-in (all but the dialog and tutorial players,
// which the story library brings, the game menu and the confirmation box, which the menus
// library fills, and the general hint, which the word-seek library brings).
void registerBoardStandIns(BoardSeamCreators& creators);

// The shop: asks the board for its five start values and, at the first click, hands them back
// unchanged, resumes the board and removes itself.
class StandInShopDialog : public ShopDialogBase {
public:
    static constexpr int kValueCount = 5;

    StandInShopDialog(BaseApp* app, ShopBoardInterface* board);

    using ShopDialogBase::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    [[nodiscard]] int value(int index) const { return mValues[static_cast<std::size_t>(index)]; }

private:
    ShopBoardInterface* mBoard;
    std::vector<int> mValues;
    bool mClosed = false;
};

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
