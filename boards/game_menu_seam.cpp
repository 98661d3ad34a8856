#include "boards/game_menu_seam.h"

#include "boards/board_app.h"
#include "boards/common_menu_widget.h"
#include "game/base_app.h"

namespace {

CommonMenuWidget* gOpenGameMenu = nullptr;
// The current widget when the menu opened; null when unknown (no application).
const Kit::Widget* gOpenGameMenuBoard = nullptr;

} // namespace

CommonMenuWidget* openGameMenu() {
    return gOpenGameMenu;
}

void setOpenGameMenu(CommonMenuWidget* menu) {
    gOpenGameMenu = menu;
    BaseApp* app = menu != nullptr ? boards::gameApp() : nullptr;
    gOpenGameMenuBoard = app != nullptr ? app->getCurrentWidget() : nullptr;
}

void closeOpenGameMenu() {
    CommonMenuWidget* menu = gOpenGameMenu;
    if (menu == nullptr) return;
    if (menu->mParent != nullptr) menu->mParent->RemoveWidget(menu);
    // Cleared before the delete: without an application the menu goes at once.
    gOpenGameMenu = nullptr;
    gOpenGameMenuBoard = nullptr;
    boards::deleteWidgetLater(menu);
}

void closeOpenGameMenuOver(const Kit::Widget* board) {
    if (gOpenGameMenuBoard != nullptr && gOpenGameMenuBoard != board) return;
    closeOpenGameMenu();
}
