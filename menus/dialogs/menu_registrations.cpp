/*
 * Fills two tables of creation functions, so that code holding only a table can open the menus
 * without including their classes. The lambdas capture nothing and do their work when called, each
 * building its object from the arguments of that call. Results come back as base-class pointers.
 */
#include "menus/dialogs/menu_registrations.h"

#include "boards/board_seam_creators.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/loading_board.h"
#include "menus/dialogs/menu_board.h"
#include "menus/dialogs/rect_editor.h"
#include "menus/dialogs/shop_dialog.h"
#include "menus/dialogs/survey_board.h"

// The creators hand out plain pointers to newly made objects; the caller has to take charge of
// them and put them on the screen.
void registerMenuDialogs(BoardSeamCreators& creators) {
    creators.createConfirmDialog = [](BaseApp* app, const std::string& path, CommonMenuWidget* owner,
                                      bool okOnly) -> CommonMenuWidget* {
        return new ConfirmDialog(app, path, owner, okOnly);
    };
    creators.createGameMenu = [](BaseApp* app, const std::string& path) -> CommonMenuWidget* {
        return new GameMenuBoard(app, path);
    };
    creators.createShopDialog = [](BaseApp* app, ShopBoardInterface* board,
                                   const std::string& path) -> ShopDialogBase* {
        return new ShopDialog(app, board, path);
    };
    creators.createRectEditor = [](BaseApp* app) -> Kit::Widget* { return new RectEditor(app); };
}

void fillMenuWiring(AppWiring& wiring) {
    wiring.showMessageDialog = [](BaseApp& app, const std::string& text, const std::string& dialogPath) {
        showMessageDialog(app, text, dialogPath);
    };
    wiring.createLoadingBoard = [](BaseApp& app, bool cameFromMovie) {
        // Kept as a LoadingBoard until the flag is set, since blackBackground cannot be reached
        // through the Kit::Widget pointer that is returned.
        auto screen = std::make_unique<LoadingBoard>(&app);
        screen->blackBackground = cameFromMovie;
        return std::unique_ptr<Kit::Widget>(std::move(screen));
    };
    wiring.createSurveyBoard = [](BaseApp& app) {
        return std::unique_ptr<Kit::Widget>(new SurveyBoard(&app));
    };
    wiring.createLevelMenuBoard = [](BaseApp& app) {
        return std::unique_ptr<Kit::Widget>(new MenuBoard(&app, "levels.xml"));
    };
}
