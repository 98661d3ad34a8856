#include "boards/game_menu_seam.h"

#include "boards/board_app.h"
#include "boards/common_menu_widget.h"

namespace {

CommonMenuWidget* gOpenGameMenu = nullptr;

} // namespace

CommonMenuWidget* openGameMenu() {
    return gOpenGameMenu;
}

void setOpenGameMenu(CommonMenuWidget* menu) {
    gOpenGameMenu = menu;
}

void closeOpenGameMenu() {
    CommonMenuWidget* menu = gOpenGameMenu;
    if (menu == nullptr) return;
    if (menu->mParent != nullptr) menu->mParent->RemoveWidget(menu);
    // Cleared before the delete: without an application the menu goes at once.
    gOpenGameMenu = nullptr;
    boards::deleteWidgetLater(menu);
}
