#pragma once

// The table of creators through which a board makes the objects of board_seams.h. app/ fills it
// at start-up, before any board is built, with the feature libraries' real classes; boards/ only
// reads it. An empty slot makes nothing:
// the board then goes on without that object.
//
// The dialog-player, tutorial-player and general-hint creators run on the level-loading thread
// (board constructors); the menu and dialog creators on the main thread. The table is written
// only before the first board is built, so reading it needs no lock.

#include "boards/board_seams.h"

#include <functional>
#include <memory>
#include <string>

class BaseApp;
class CommonMenuWidget;
namespace Kit {
class Widget;
}

struct BoardSeamCreators {
    // The character-dialog player of a board.
    std::function<std::unique_ptr<DialogSequenceInterface>()> createDialogSequence;
    // A tutorial or help player of a board.
    std::function<std::unique_ptr<TutorialSequenceInterface>()> createTutorialSequence;
    // The general hint, with the board's listener (not owned) and its time.
    std::function<std::unique_ptr<GeneralHintInterface>(GeneralHintListener* listener, float time)>
        createGeneralHint;

    // The widgets below are handed to the widget manager by the caller; they remove themselves
    // and go through the application's safe delete when they close, so the caller keeps no
    // pointer to them.

    // The game menu on the file ("interface/game_menu.xml"). It sets the open-menu pointer
    // (game_menu_seam.h) while it is in the widget manager.
    std::function<CommonMenuWidget*(BaseApp* app, const std::string& path)> createGameMenu;
    // The shop on the file ("interface/shop.xml") for the board (not owned).
    std::function<ShopDialogBase*(BaseApp* app, ShopBoardInterface* board, const std::string& path)>
        createShopDialog;
    // A confirmation box on the file; it calls the owner's onDialogYes or onDialogNo (owner not
    // owned, may be null). An OK-only box has no cancel button.
    std::function<CommonMenuWidget*(BaseApp* app, const std::string& path, CommonMenuWidget* owner,
                                    bool okOnly)>
        createConfirmDialog;
    // The developer's rectangle editor.
    std::function<Kit::Widget*(BaseApp* app)> createRectEditor;
};

// The one table of the process.
[[nodiscard]] BoardSeamCreators& boardSeamCreators();
