#pragma once

// What the menus' tests share: boxes a test leaves in the widget manager are taken out and deleted
// at its end, as the application's safe delete would once they had closed (the shown board stays
// the application's).

#include "boards/common_menu_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"

#include <vector>

namespace menu_test {

inline void dropOpenBoxes(BaseApp& app) {
    Kit::WidgetManager* manager = app.GetWidgetManager();
    if (manager == nullptr) return;
    std::vector<Kit::Widget*> boxes;
    for (Kit::Widget* widget : manager->mWidgets)
        if (dynamic_cast<CommonMenuWidget*>(widget) != nullptr && widget != app.getCurrentWidget())
            boxes.push_back(widget);
    for (Kit::Widget* box : boxes) {
        manager->RemoveWidget(box);
        app.SafeDeleteWidget(box);
    }
    app.DeleteQueuedWidgets();
}

} // namespace menu_test
